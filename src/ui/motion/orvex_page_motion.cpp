#include "ui/motion/orvex_page_motion.h"

#include "common/qml_singleton.h"

#include "ui/platform/orvex_platform_settings.h"

#include <QPointF>
#include <QQmlEngine>

OrvexPageMotion::OrvexPageMotion(QObject *parent) : QObject(parent)
{
    connect(OrvexPlatformSettings::instance(), &OrvexPlatformSettings::changed, this, &OrvexPageMotion::changed);
}

OrvexPageMotion *OrvexPageMotion::instance()
{
    static auto *motion = new OrvexPageMotion();
    return motion;
}

OrvexPageMotion *OrvexPageMotion::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

int OrvexPageMotion::durationOf(int durationMs)
{
    return OrvexPlatformSettings::instance()->disableAnimations() ? 0 : durationMs;
}

bool OrvexPageMotion::animationsDisabled() const { return OrvexPlatformSettings::instance()->disableAnimations(); }

QEasingCurve OrvexPageMotion::pageCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.22, 1.0), QPointF(0.36, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QVariantList OrvexPageMotion::pageCurveControlPoints() { return {0.22, 1.0, 0.36, 1.0, 1.0, 1.0}; }
