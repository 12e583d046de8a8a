#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

// The progress bar's value rules. A value that is absent or not a number means
// "no fraction known" (indeterminate): a division by a zero total must not draw a
// broken bar or read out garbage.
namespace OrvexProgressMath {

// The fraction drawn, 0..1, or none when indeterminate.
std::optional<double> clampedValue(std::optional<double> value);
// "进行中" when indeterminate, else the whole percentage (halves away from zero) and "%".
QString valueText(std::optional<double> value);

} // namespace OrvexProgressMath

// The same rules for the bar's view; a null or undefined value is indeterminate.
class OrvexProgressValue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static OrvexProgressValue *instance();
    static OrvexProgressValue *create(QQmlEngine *, QJSEngine *);

    // The clamped fraction, or -1 when indeterminate.
    Q_INVOKABLE double fractionOf(const QVariant &value) const;
    Q_INVOKABLE QString valueText(const QVariant &value) const;

private:
    explicit OrvexProgressValue(QObject *parent = nullptr);
};
