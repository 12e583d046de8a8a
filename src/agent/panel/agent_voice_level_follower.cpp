/*
 * Follows a voice level frame by frame and computes the numbers that shape the strands. The
 * follower's setters store input and announce it; the envelope itself moves in step(), which
 * tickAt() calls with the time since the previous frame. Starting or stopping listening, and the
 * start of a transition, switch ticking on through syncTicker(), and step() switches it off once
 * nothing is left to animate. The shape functions keep no state and depend on their arguments
 * alone.
 */
#include "agent/panel/agent_voice_level_follower.h"

#include <algorithm>
#include <cmath>

namespace {

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// One cubic Bézier segment from (0,0) to (1,1) scaled into a piece of the curve.
double cubicY(double x, double x1, double y1, double x2, double y2)
{
    // Solve for the parameter by bisection; the curve's x is monotonic.
    double lo = 0, hi = 1, t = x;
    // Forty halvings narrow the interval to 2^-40, about 1e-12.
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        const double u = 1 - t;
        const double bx = 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t;
        (bx < x ? lo : hi) = t;
    }
    const double u = 1 - t;
    return 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t;
}

} // namespace

AgentVoiceLevelFollower::AgentVoiceLevelFollower(QObject *parent) : QObject(parent)
{
    syncTicker();
}

void AgentVoiceLevelFollower::setListening(bool listening)
{
    if (listening == listening_)
        return;
    listening_ = listening;
    if (listening_) {
        // Counts down to 0: samples are ignored down to 0.6 and measured below it. A noise_ of 0
        // means no sample was taken yet.
        calibration_ = 0.9;
        noise_ = 0;
    }
    Q_EMIT listeningChanged();
    syncTicker();
}

void AgentVoiceLevelFollower::setLevel(double level)
{
    if (level == level_)
        return;
    level_ = level;
    Q_EMIT levelChanged();
}

void AgentVoiceLevelFollower::setTransitionMoving(bool moving)
{
    if (moving == transitionMoving_)
        return;
    transitionMoving_ = moving;
    Q_EMIT transitionMovingChanged();
    // Only the start of a movement needs to wake the ticker; its end is noticed by step(), which
    // may then stop.
    if (moving)
        syncTicker();
}

void AgentVoiceLevelFollower::syncTicker()
{
    if (ticking_)
        return;
    lastElapsed_ = 0;
    setTicking(true);
}

void AgentVoiceLevelFollower::setTicking(bool ticking)
{
    if (ticking == ticking_)
        return;
    ticking_ = ticking;
    Q_EMIT tickingChanged();
}

void AgentVoiceLevelFollower::tickAt(double elapsedSeconds)
{
    // Zero marks the first frame after a restart, which has no predecessor, so one frame of 16 ms
    // is assumed.
    const double dt = lastElapsed_ == 0 ? 0.016 : elapsedSeconds - lastElapsed_;
    lastElapsed_ = elapsedSeconds;
    step(dt);
}

void AgentVoiceLevelFollower::step(double dt)
{
    const double level = listening_ ? level_ : 0.0;
    if (listening_ && calibration_ > 0) {
        calibration_ = std::clamp(calibration_ - dt, 0.0, 1.0);
        if (calibration_ < 0.6 && level > 0.02)
            noise_ = noise_ == 0 ? level : noise_ + (level - noise_) * clamp01(5 * dt);
        // If nothing louder than 0.02 was heard, the current level becomes the floor.
        if (calibration_ == 0)
            floor_ = noise_ > 0 ? noise_ : level;
    } else if (listening_) {
        // The floor drops at once to a quieter level but climbs only 0.05 a second, so speech
        // hardly lifts it.
        floor_ = level < floor_ ? level : clamp01(floor_ + 0.05 * dt);
    } else {
        floor_ = 1;
    }
    const bool calibrating = calibration_ > 0;
    // With a floor of 0.1, drive passes 0.12 once the level exceeds 0.1 + 0.05 + 0.12 * 0.35 =
    // 0.192.
    const double drive = (!listening_ || calibrating) ? 0.0 : clamp01((level - floor_ - 0.05) / 0.35);
    const double target = drive > 0.12 ? 1.0 : 0.0;
    const double rate = target > speaking_ ? 14.0 : 5.0;
    speaking_ += (target - speaking_) * clamp01(dt * rate);
    // The decay only approaches 0, so below 0.004 it is cut to 0 and the frames can end.
    if (!listening_ && !transitionMoving_ && speaking_ < 0.004) {
        speaking_ = 0;
        setTicking(false);
    }
    Q_EMIT ticked();
}

QVariantList AgentStrandsShapes::preset(double sizeFactor, double energy, double spread, double ring)
{
    return {0.5, 1.0, 1.9, 0.8, 2.6, 3.0, 1.0, 0.0, 0.6, 1.5, 1.0, sizeFactor, energy, spread, ring, 10.0, 3.0, 0.0, 0.0};
}

QVariantList AgentStrandsShapes::voice(double t, double s, double sizeFactor, double energy, double spread)
{
    // a falls to 0 over the first half of t and b rises from 0 over the second. Both are 0 at t =
    // 0.5, so shape[1] is 0 just where shape[0] changes from 0.5 to 2.6.
    const double a = clamp01(1 - 2 * t);
    const double b = clamp01(2 * t - 1);
    QVariantList shape = preset(sizeFactor, energy, spread, 0);
    shape[0] = b > 0 ? 2.6 : 0.5;
    shape[1] = a * a + (1.55 * s + 0.14) * b * b;
    shape[2] = lerp(1.9, 3.8, b);
    shape[3] = lerp(0.8, 0.72, t);
    shape[4] = lerp(2.6, 1.55, b);
    shape[5] = lerp(3, 0.55, b);
    shape[6] = lerp(1, 0.25, b);
    shape[8] = lerp(0.6, 0.72, t) + 0.3 * s * b;
    return shape;
}

double AgentStrandsShapes::emphasized(double t)
{
    // Two cubic pieces meeting at (0.166666, 0.4).
    t = clamp01(t);
    constexpr double mx = 0.166666, my = 0.4;
    // Each piece is rescaled to the unit square for cubicY(): at t = mx the first reaches 0.4 and
    // the second starts there.
    if (t < mx)
        return my * cubicY(t / mx, 0.05 / mx, 0.0, 0.133333 / mx, 0.06 / my);
    return my + (1 - my) * cubicY((t - mx) / (1 - mx), (0.208333 - mx) / (1 - mx), (0.82 - my) / (1 - my),
                                  (0.25 - mx) / (1 - mx), (1 - my) / (1 - my));
}
