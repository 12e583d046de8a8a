#include "ui/controls/orvex_slider_math.h"

#include "common/qml_singleton.h"

#include <algorithm>
#include <cmath>

namespace OrvexSliderMath {

double clampValue(double value, double min, double max)
{
    if (std::isnan(value))
        return min;
    return std::max(min, std::min(value, max));
}

double step(double min, double max) { return (max - min) / kStepsPerRange; }

double valueForPosition(double x, double width, double min, double max)
{
    const double track = std::max(width - 2 * kPointerInset, 1.0);
    const double share = std::clamp((x - kPointerInset) / track, 0.0, 1.0);
    return min + (max - min) * share;
}

double stepBy(double shown, int direction, double min, double max)
{
    return clampValue(shown + step(min, max) * direction, min, max);
}

double fraction(double value, double min, double max)
{
    if (max == min || std::isnan(value))
        return 0;
    return std::clamp((value - min) / (max - min), 0.0, 1.0);
}

QString valueText(double shown)
{
    if (!std::isfinite(shown))
        return QString();
    return QString::number(static_cast<long long>(std::llround(shown)));
}

} // namespace OrvexSliderMath

OrvexSliderMapping::OrvexSliderMapping(QObject *parent) : QObject(parent) {}

OrvexSliderMapping *OrvexSliderMapping::instance()
{
    static auto *mapping = new OrvexSliderMapping();
    return mapping;
}

OrvexSliderMapping *OrvexSliderMapping::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

double OrvexSliderMapping::clampValue(double value, double min, double max) const
{
    return OrvexSliderMath::clampValue(value, min, max);
}

double OrvexSliderMapping::valueForPosition(double x, double width, double min, double max) const
{
    return OrvexSliderMath::valueForPosition(x, width, min, max);
}

double OrvexSliderMapping::stepBy(double shown, int direction, double min, double max) const
{
    return OrvexSliderMath::stepBy(shown, direction, min, max);
}

double OrvexSliderMapping::fraction(double value, double min, double max) const
{
    return OrvexSliderMath::fraction(value, min, max);
}

QString OrvexSliderMapping::valueText(double shown) const { return OrvexSliderMath::valueText(shown); }
