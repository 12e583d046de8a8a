/*
 * Checks how three platform settings turn into answers about motion, opaque surfaces and glass
 * blur, and when a change is announced. The tests write to the shared settings object, then read
 * the answers from the static functions and from the object QML uses.
 */
#include "theme_test_support.h"

#include "ui/motion/orvex_page_motion.h"
#include "ui/theme/orvex_accessibility.h"

#include <QSignalSpy>

namespace {

using AccessibilityTest = ThemeStateTest;

TEST_F(AccessibilityTest, RulesFollowThePlatformSettings)
{
    // Motion is reduced when animations are off or accessible navigation is on; surfaces are
    // opaque when navigation or high contrast is on. Durations drop to zero only when animations
    // are off.
    const struct {
        bool disableAnimations;
        bool accessibleNavigation;
        bool highContrast;
        bool reduceMotion;
        bool opaque;
        bool animationsZeroed;
    } cases[] = {
        {false, false, false, false, false, false},
        {true, false, false, true, false, true},
        // A screen reader asks for both calm and opaque surfaces, but durations stay.
        {false, true, false, true, true, false},
        {false, false, true, false, true, false},
        {true, false, true, true, true, true},
        {true, true, true, true, true, true},
    };
    auto *settings = OrvexPlatformSettings::instance();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "animationsOff=" << c.disableAnimations
                                        << " navigation=" << c.accessibleNavigation << " contrast=" << c.highContrast);
        // Every row sets all three values, because the settings object is shared and would
        // otherwise keep those of the row before.
        settings->setDisableAnimations(c.disableAnimations);
        settings->setAccessibleNavigation(c.accessibleNavigation);
        settings->setHighContrast(c.highContrast);
        EXPECT_EQ(OrvexAccessibility::reduceNonEssentialMotion(), c.reduceMotion);
        EXPECT_EQ(OrvexAccessibility::prefersOpaqueMaterials(), c.opaque);
        EXPECT_EQ(OrvexAccessibility::glassBlurEnabled(), !c.opaque);
        EXPECT_EQ(OrvexPageMotion::durationOf(250), c.animationsZeroed ? 0 : 250);

        // The QML-facing object answers the same.
        auto *accessibility = OrvexAccessibility::instance();
        // These properties are looked up by string, so renaming one breaks the check at run time
        // and not at compile time.
        EXPECT_EQ(accessibility->property("reduceNonEssentialMotion").toBool(), c.reduceMotion);
        EXPECT_EQ(accessibility->property("prefersOpaqueMaterials").toBool(), c.opaque);
        EXPECT_EQ(accessibility->property("glassBlurEnabled").toBool(), !c.opaque);
    }
}

TEST_F(AccessibilityTest, NotifiesOnlyWhenAnAnswerChanges)
{
    auto *settings = OrvexPlatformSettings::instance();
    // The spy's count adds up over the whole test, and the expected numbers rely on all three
    // settings being off at the start.
    QSignalSpy changed(OrvexAccessibility::instance(), &OrvexAccessibility::changed);

    // Dark mode feeds none of the answers, so it must not announce a change.
    settings->setSystemDark(true);
    EXPECT_EQ(changed.count(), 0);

    settings->setHighContrast(true);
    EXPECT_EQ(changed.count(), 1);
    // Accessible navigation on top of high contrast: materials were already opaque,
    // but motion is now reduced.
    settings->setAccessibleNavigation(true);
    EXPECT_EQ(changed.count(), 2);
    // Turning high contrast off changes nothing while navigation keeps both on.
    settings->setHighContrast(false);
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
