// Phone mode on Linux: ORVEXDECK_PHONE_LAYOUT picks the platform the root, the theme and
// the views all read, and in phone mode the app's theme follows the system's brightness
// whatever mode is stored.
#include "ui/platform/orvex_platform.h"
#include "ui/platform/orvex_platform_settings.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets the variable (or unsets it) for one scope.
class PhoneLayoutVariable {
public:
    explicit PhoneLayoutVariable(std::optional<QByteArray> value)
    {
        if (value)
            qputenv(kPhoneLayoutVariable, *value);
        else
            qunsetenv(kPhoneLayoutVariable);
    }
    ~PhoneLayoutVariable() { qunsetenv(kPhoneLayoutVariable); }
};

TEST(MobilePhoneMode, TheVariablePicksThePhoneLayoutAndItsLook)
{
    struct Case {
        std::optional<QByteArray> value;
        OrvexTargetPlatform platform;
    };
    const std::vector<Case> cases{
        {std::nullopt, OrvexTargetPlatform::Linux},
        {QByteArray("ios"), OrvexTargetPlatform::IOS},
        {QByteArray("android"), OrvexTargetPlatform::Android},
        {QByteArray(" android\n"), OrvexTargetPlatform::Android},
        {QByteArray(""), OrvexTargetPlatform::Linux},
        {QByteArray("IOS"), OrvexTargetPlatform::Linux},
        {QByteArray("phone"), OrvexTargetPlatform::Linux},
        {QByteArray("macos"), OrvexTargetPlatform::Linux},
    };
    for (const Case &c : cases) {
        PhoneLayoutVariable variable(c.value);
        EXPECT_EQ(runningTargetPlatform(), c.platform) << c.value.value_or("(unset)").toStdString();
        EXPECT_EQ(isDesktopTargetPlatform(runningTargetPlatform()), c.platform == OrvexTargetPlatform::Linux);
    }
}

TEST(MobilePhoneMode, TheAppThemeFollowsTheSystemBrightnessInPhoneModeOnly)
{
    OrvexThemeController *controller = OrvexThemeController::instance();
    OrvexPlatformSettings *platform = OrvexPlatformSettings::instance();
    OrvexTheme *theme = OrvexTheme::instance();
    controller->setMode(OrvexThemeController::Mode::Light);
    platform->setSystemDark(false);
    {
        PhoneLayoutVariable variable(QByteArray("android"));
        platform->setSystemDark(true);
        EXPECT_TRUE(theme->dark());
        platform->setSystemDark(false);
        EXPECT_FALSE(theme->dark());
        platform->setSystemDark(true);
        EXPECT_TRUE(theme->dark());
        EXPECT_EQ(controller->mode(), OrvexThemeController::Mode::Light);
    }
    // The desktop keeps the stored light mode with the system dark.
    controller->setMode(OrvexThemeController::Mode::Light);
    platform->setSystemDark(false);
    platform->setSystemDark(true);
    EXPECT_FALSE(theme->dark());
    platform->setSystemDark(false);
    controller->resetForTests();
}

} // namespace
