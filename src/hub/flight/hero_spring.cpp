/*
 * Solves the damped spring equation once in the constructor and evaluates the result at any time.
 * The sign of the discriminant picks one of three solution forms, and valueAt() and velocityAt()
 * must branch on the same form, since the constants mean different things in each. The mass must
 * be positive, as it is a divisor.
 */
#include "hub/flight/hero_spring.h"

#include <cmath>

HeroSpring::HeroSpring(double from, double to, double mass, double stiffness, double damping)
    : from_(from), to_(to), decay_(damping / (2 * mass)), natural_(std::sqrt(stiffness / mass))
{
    const double start = from - to;
    const double discriminant = damping * damping - 4 * mass * stiffness;
    // Near zero the two roots almost coincide, and the over-damped form would divide by their tiny
    // difference.
    if (std::abs(discriminant) < 1e-9) {
        kind_ = Kind::Critical;
        r1_ = -decay_;
        c1_ = start;
        c2_ = -r1_ * start; // zero initial velocity
    } else if (discriminant > 0) {
        kind_ = Kind::Over;
        const double root = std::sqrt(discriminant) / (2 * mass);
        r1_ = -decay_ - root;
        r2_ = -decay_ + root;
        c2_ = -r1_ * start / (r2_ - r1_);
        c1_ = start - c2_;
    } else {
        kind_ = Kind::Under;
        // The defaults land here: 26 * 26 - 4 * 200 = -124, so decay is 13 and the frequency about
        // 5.57.
        damped_ = std::sqrt(4 * mass * stiffness - damping * damping) / (2 * mass);
        c1_ = start;
        c2_ = decay_ * start / damped_;
    }
}

double HeroSpring::valueAt(double t) const
{
    switch (kind_) {
    case Kind::Critical: return to_ + (c1_ + c2_ * t) * std::exp(r1_ * t);
    case Kind::Over: return to_ + c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
    case Kind::Under: break;
    }
    return to_ + std::exp(-decay_ * t) * (c1_ * std::cos(damped_ * t) + c2_ * std::sin(damped_ * t));
}

double HeroSpring::velocityAt(double t) const
{
    switch (kind_) {
    case Kind::Critical: {
        const double e = std::exp(r1_ * t);
        return (c2_ + r1_ * (c1_ + c2_ * t)) * e;
    }
    case Kind::Over: return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    case Kind::Under: break;
    }
    const double e = std::exp(-decay_ * t);
    const double cosine = std::cos(damped_ * t);
    const double sine = std::sin(damped_ * t);
    return e * ((c2_ * damped_ - decay_ * c1_) * cosine - (c1_ * damped_ + decay_ * c2_) * sine);
}

bool HeroSpring::isDoneAt(double t) const
{
    // Both tests are needed: the speed is zero at the start, and an under-damped spring passes the
    // target while still moving.
    return std::abs(valueAt(t) - to_) < kTolerance && std::abs(velocityAt(t)) < kTolerance;
}
