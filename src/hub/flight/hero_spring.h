#pragma once

// A damped spring moving a value from `from` to `to`, starting at rest: the motion of
// the hub's moves into and out of workbenches and experiences. Closed form, so a frame
// reads the value at any time without stepping.
class HeroSpring {
public:
    static constexpr double kMass = 1.0;
    static constexpr double kStiffness = 200.0;
    static constexpr double kDamping = 26.0;
    // Within this distance of the target and this slow, the motion has ended.
    static constexpr double kTolerance = 0.001;

    HeroSpring(double from, double to, double mass = kMass, double stiffness = kStiffness, double damping = kDamping);

    double from() const { return from_; }
    double to() const { return to_; }
    double valueAt(double seconds) const;
    double velocityAt(double seconds) const;
    bool isDoneAt(double seconds) const;

private:
    double from_;
    double to_;
    // Offset from the target: x(t) = to + offset(t).
    double decay_;      // damping / (2 mass)
    double natural_;    // sqrt(stiffness / mass)
    double c1_ = 0;
    double c2_ = 0;
    double r1_ = 0;     // roots when critically or over-damped
    double r2_ = 0;
    double damped_ = 0; // oscillation frequency when under-damped
    enum class Kind { Under, Critical, Over } kind_;
};
