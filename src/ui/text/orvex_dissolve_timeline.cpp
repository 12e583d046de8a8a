/*
 * Maps the time since a clear began to the progress of the text and the strength of the glow.
 * OrvexDissolveTiming only forwards to these functions, so C++ and QML get the same figures.
 */
#include "ui/text/orvex_dissolve_timeline.h"

#include "common/qml_singleton.h"
#include "ui/motion/orvex_page_motion.h"

#include <algorithm>
#include <cmath>

namespace OrvexDissolveTimeline {

double textProgress(double elapsedMs)
{
    // std::clamp would pass NaN through, so it is caught here and counts as not started.
    if (std::isnan(elapsedMs))
        return 0;
    const double linear = std::clamp(elapsedMs / kTextMotionMs, 0.0, 1.0);
    static const QEasingCurve curve = OrvexPageMotion::pageCurve();
    return curve.valueForProgress(linear);
}

double glowStrength(double elapsedMs, bool running)
{
    if (!running || std::isnan(elapsedMs) || elapsedMs <= kGlowStartMs)
        return 0;
    const double v = std::clamp((elapsedMs - kGlowStartMs) / (kDurationMs - kGlowStartMs), 0.0, 1.0);
    constexpr double kPeak = 0.15;
    // Rises linearly to 1 at v = 0.15, then falls linearly to 0. At 275 ms v is 225 / 450 = 0.5,
    // which gives 1 - 0.35 / 0.85, about 0.59.
    return v < kPeak ? v / kPeak : 1 - (v - kPeak) / (1 - kPeak);
}

} // namespace OrvexDissolveTimeline

OrvexDissolveTiming::OrvexDissolveTiming(QObject *parent) : QObject(parent) {}

OrvexDissolveTiming *OrvexDissolveTiming::instance()
{
    static auto *timing = new OrvexDissolveTiming();
    return timing;
}

OrvexDissolveTiming *OrvexDissolveTiming::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}
