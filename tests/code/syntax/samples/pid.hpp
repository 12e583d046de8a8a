#pragma once
#include <algorithm>

// A PID controller for one motor
class Pid {
public:
    double step(double error, double dt)
    {
        integral_ += error * dt;
        const double out = kp_ * error + ki_ * integral_;
        return std::clamp(out, -1.0, 1.0);
    }

private:
    double kp_ = 0.8;
    double ki_ = 0.05;
    double integral_ = 0;
    const char *name_ = "left";
};
