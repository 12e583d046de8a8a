/*
 * Checks how the shared theme object answers a mode change, the system appearance and high
 * contrast. The fixture base puts the shared state back to light with animations on, then a case
 * changes a platform setting or the controller's mode and reads the theme's brightness, colours
 * and palette. Cases that need the end state at once turn animations off first; the colour-change
 * case follows the transition through signals.
 */
#include "theme_test_support.h"

#include "ui/theme/orvex_theme.h"

#include <QSignalSpy>
#include <qcoro/qcorotask.h>

namespace {

using Mode = OrvexThemeController::Mode;

class OrvexThemeTest : public ThemeStateTest {
protected:
    static OrvexTheme *theme() { return OrvexTheme::instance(); }

    static void setMode(Mode mode)
    {
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // Runs the controller's pending work to its end too, so nothing flushed() waits for is
        // left when the fixture deletes the test's folder.
        QCoro::waitFor(OrvexThemeController::instance()->flushed());
    }

    static void expectSettledOn(bool dark)
    {
        EXPECT_EQ(theme()->dark(), dark);
        EXPECT_FALSE(theme()->transitioning());
        EXPECT_EQ(theme()->colors(), OrvexThemeColors::forDark(dark));
        EXPECT_EQ(theme()->palette(), ProductExperiencePalette::of(OrvexThemeColors::forDark(dark), dark, false));
        EXPECT_EQ(theme()->data().dark, dark);
        EXPECT_EQ(theme()->data().colors, OrvexThemeColors::forDark(dark));
    }
};

TEST_F(OrvexThemeTest, WithAnimationsDisabledTheBrightnessChangesAtOnce)
{
    OrvexPlatformSettings::instance()->setDisableAnimations(true);
    expectSettledOn(false);
    setMode(Mode::Dark);
    expectSettledOn(true);
    setMode(Mode::Light);
    expectSettledOn(false);
}

TEST_F(OrvexThemeTest, ABrightnessChangeMovesTheColoursOverTime)
{
    QSignalSpy changed(theme(), &OrvexTheme::changed);
    setMode(Mode::Dark);

    // The brightness has switched, but what is drawn starts from the old colours.
    EXPECT_TRUE(theme()->dark());
    EXPECT_TRUE(theme()->transitioning());
    EXPECT_EQ(theme()->colors(), OrvexThemeColors::light());
    EXPECT_GE(changed.count(), 1);

    // Created after the transition has begun, so the wait ends on the next signal, the one for its
    // end.
    QSignalSpy settled(theme(), &OrvexTheme::transitioningChanged);
    ASSERT_TRUE(settled.wait(5000));
    expectSettledOn(true);
}

TEST_F(OrvexThemeTest, SystemModeFollowsTheSystemAppearance)
{
    auto *settings = OrvexPlatformSettings::instance();
    settings->setDisableAnimations(true);
    // Animations must already be off here, or the check below would meet a running transition.
    settings->setSystemDark(true);
    expectSettledOn(true);

    // An explicit mode wins over the system.
    setMode(Mode::Light);
    expectSettledOn(false);
    setMode(Mode::System);
    expectSettledOn(true);
}

TEST_F(OrvexThemeTest, HighContrastReachesThePaletteWithoutAColourChange)
{
    QSignalSpy changed(theme(), &OrvexTheme::changed);
    OrvexPlatformSettings::instance()->setHighContrast(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(theme()->transitioning());
    EXPECT_EQ(theme()->colors(), OrvexThemeColors::light());
    EXPECT_EQ(theme()->palette().border, OrvexThemeColors::light().textPrimary);
}

} // namespace
