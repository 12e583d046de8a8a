/*
 * Relays the platform settings' change signal as its own, so QML bindings read the colour getters
 * again; these recompute from the current system brightness, and no colour is stored here.
 */
#include "mobile/mobile_theme_singleton.h"

#include "common/qml_singleton.h"
#include "ui/platform/orvex_platform_settings.h"

MobileTheme::MobileTheme(QObject *parent) : QObject(parent)
{
    connect(OrvexPlatformSettings::instance(), &OrvexPlatformSettings::changed, this, &MobileTheme::changed);
}

MobileTheme *MobileTheme::instance()
{
    static auto *theme = new MobileTheme();
    return theme;
}

MobileTheme *MobileTheme::create(QQmlEngine *, QJSEngine *) { return shareSingletonWithQml(instance()); }

bool MobileTheme::dark() const { return OrvexPlatformSettings::instance()->systemDark(); }
