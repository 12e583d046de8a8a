#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Every animation duration passes through durationOf: zero while the platform asks
// to disable animations. Accessible navigation alone does not shorten durations.
class OrvexPageMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled NOTIFY changed)
    Q_PROPERTY(QVariantList pageCurve READ pageCurveControlPoints CONSTANT)

public:
    static constexpr int kPageDurationMs = 250;

    static OrvexPageMotion *instance();
    static OrvexPageMotion *create(QQmlEngine *, QJSEngine *);

    static int durationOf(int durationMs = kPageDurationMs);
    Q_INVOKABLE int duration(int durationMs = kPageDurationMs) const { return durationOf(durationMs); }

    // The page curve: cubic Bezier with control points (0.22, 1.0) and (0.36, 1.0).
    static QEasingCurve pageCurve();
    // The same curve as QML's Easing.Bezier control-point list.
    static QVariantList pageCurveControlPoints();

    bool animationsDisabled() const;

Q_SIGNALS:
    void changed();

private:
    explicit OrvexPageMotion(QObject *parent = nullptr);
};
