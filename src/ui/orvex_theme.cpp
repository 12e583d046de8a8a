#include "ui/orvex_theme.h"

#include "ui/orvex_platform_settings.h"
#include "ui/orvex_theme_controller.h"

#include <QQmlEngine>

OrvexTheme::OrvexTheme(QObject *parent) : QObject(parent)
{
    connect(OrvexThemeController::instance(), &OrvexThemeController::modeChanged, this, &OrvexTheme::changed);
    connect(OrvexPlatformSettings::instance(), &OrvexPlatformSettings::changed, this, &OrvexTheme::changed);
}

OrvexTheme *OrvexTheme::instance()
{
    static auto *theme = new OrvexTheme();
    return theme;
}

OrvexTheme *OrvexTheme::create(QQmlEngine *, QJSEngine *)
{
    auto *theme = instance();
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

bool OrvexTheme::dark() const
{
    switch (OrvexThemeController::instance()->mode()) {
    case OrvexThemeController::Mode::Dark:
        return true;
    case OrvexThemeController::Mode::Light:
        return false;
    case OrvexThemeController::Mode::System:
        break;
    }
    return OrvexPlatformSettings::instance()->systemDark();
}

OrvexThemeColors OrvexTheme::colors() const { return OrvexThemeColors::forDark(dark()); }
