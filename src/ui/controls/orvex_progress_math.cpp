#include "ui/controls/orvex_progress_math.h"

#include "common/qml_singleton.h"

#include <algorithm>
#include <cmath>

namespace OrvexProgressMath {

std::optional<double> clampedValue(std::optional<double> value)
{
    if (!value || std::isnan(*value))
        return std::nullopt;
    return std::clamp(*value, 0.0, 1.0);
}

QString valueText(std::optional<double> value)
{
    const std::optional<double> fraction = clampedValue(value);
    if (!fraction)
        return QStringLiteral("进行中");
    return QString::number(std::lround(100 * *fraction)) + QLatin1Char('%');
}

} // namespace OrvexProgressMath

namespace {

std::optional<double> fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

OrvexProgressValue::OrvexProgressValue(QObject *parent) : QObject(parent) {}

OrvexProgressValue *OrvexProgressValue::instance()
{
    static auto *progress = new OrvexProgressValue();
    return progress;
}

OrvexProgressValue *OrvexProgressValue::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

double OrvexProgressValue::fractionOf(const QVariant &value) const
{
    return OrvexProgressMath::clampedValue(fromVariant(value)).value_or(-1);
}

QString OrvexProgressValue::valueText(const QVariant &value) const
{
    return OrvexProgressMath::valueText(fromVariant(value));
}
