/*
 * Turns the platform settings into answers about motion and see-through materials, and signals
 * when an answer changes. The static getters read the settings on each call; the two stored
 * members serve only to compare.
 */
#include "ui/theme/orvex_accessibility.h"

#include "common/qml_singleton.h"

#include "ui/platform/orvex_platform_settings.h"

#include <QQmlEngine>

OrvexAccessibility::OrvexAccessibility(QObject *parent)
    : QObject(parent), reduceMotion_(reduceNonEssentialMotion()), opaque_(prefersOpaqueMaterials())
{
    // The settings signal covers more than these answers, so refresh filters it.
    connect(OrvexPlatformSettings::instance(), &OrvexPlatformSettings::changed, this, &OrvexAccessibility::refresh);
}

OrvexAccessibility *OrvexAccessibility::instance()
{
    static auto *accessibility = new OrvexAccessibility();
    return accessibility;
}

OrvexAccessibility *OrvexAccessibility::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

bool OrvexAccessibility::reduceNonEssentialMotion()
{
    const auto *settings = OrvexPlatformSettings::instance();
    return settings->disableAnimations() || settings->accessibleNavigation();
}

bool OrvexAccessibility::prefersOpaqueMaterials()
{
    const auto *settings = OrvexPlatformSettings::instance();
    return settings->highContrast() || settings->accessibleNavigation();
}

bool OrvexAccessibility::glassBlurEnabled() { return !prefersOpaqueMaterials(); }

void OrvexAccessibility::refresh()
{
    const bool reduceMotion = reduceNonEssentialMotion();
    const bool opaque = prefersOpaqueMaterials();
    // Two values are enough, since glassBlurEnabled is the negation of opaque. Turning on
    // accessible navigation under high contrast changes only reduceMotion, yet still signals.
    if (reduceMotion == reduceMotion_ && opaque == opaque_)
        return;
    reduceMotion_ = reduceMotion;
    opaque_ = opaque;
    Q_EMIT changed();
}
