#include "ui/platform/orvex_platform_settings.h"

#include "common/qml_singleton.h"

#include <QQmlEngine>

OrvexPlatformSettings::OrvexPlatformSettings(QObject *parent) : QObject(parent) {}

OrvexPlatformSettings *OrvexPlatformSettings::instance()
{
    static auto *settings = new OrvexPlatformSettings();
    return settings;
}

OrvexPlatformSettings *OrvexPlatformSettings::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

void OrvexPlatformSettings::assign(bool &field, bool value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void OrvexPlatformSettings::setDisableAnimations(bool value) { assign(disableAnimations_, value); }
void OrvexPlatformSettings::setAccessibleNavigation(bool value) { assign(accessibleNavigation_, value); }
void OrvexPlatformSettings::setHighContrast(bool value) { assign(highContrast_, value); }
void OrvexPlatformSettings::setSystemDark(bool value) { assign(systemDark_, value); }
