#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// How the slider maps pointer positions and keys to values. Pure functions of their
// arguments; clamping never fails, also when max < min (the result is then min) or
// the value is not a number (min).
namespace OrvexSliderMath {

// Space left and right of the track that the pointer cannot reach values in.
inline constexpr double kPointerInset = 14;
// Arrow keys move by this share of the range.
inline constexpr int kStepsPerRange = 20;

double clampValue(double value, double min, double max);
double step(double min, double max);
// The value under a pointer at x in a strip `width` wide: the strip less the inset
// on each side maps linearly onto min..max; every position gives a value.
double valueForPosition(double x, double width, double min, double max);
// The shown value moved by one step in `direction` (-1 or +1), kept within the range.
double stepBy(double shown, int direction, double min, double max);
// Where the value lies in the range, 0..1; 0 when the range is empty.
double fraction(double value, double min, double max);
// The value as accessibility tools read it: rounded, halves away from zero, no decimals.
QString valueText(double shown);

} // namespace OrvexSliderMath

// The same functions for the slider's view.
class OrvexSliderMapping : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static OrvexSliderMapping *instance();
    static OrvexSliderMapping *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE double clampValue(double value, double min, double max) const;
    Q_INVOKABLE double valueForPosition(double x, double width, double min, double max) const;
    Q_INVOKABLE double stepBy(double shown, int direction, double min, double max) const;
    Q_INVOKABLE double fraction(double value, double min, double max) const;
    Q_INVOKABLE QString valueText(double shown) const;

private:
    explicit OrvexSliderMapping(QObject *parent = nullptr);
};
