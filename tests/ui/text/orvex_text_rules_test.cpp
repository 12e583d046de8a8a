/*
 * Checks text-related rules that need no window: the timing of the dissolve effect, the placement
 * of search streaks, length limits on input and selection bounds in the editing controller. The
 * first three are plain functions tested with chosen numbers, and the controller is watched
 * through its signal.
 */
#include "ui/text/orvex_dissolve_timeline.h"
#include "ui/text/orvex_search_streaks.h"
#include "ui/text/orvex_text_editing_controller.h"
#include "ui/text/orvex_text_input_rules.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(OrvexDissolveTimeline, TextMovesForTwoHundredMsAndTheGlowRisesThenFades)
{
    using namespace OrvexDissolveTimeline;
    EXPECT_DOUBLE_EQ(textProgress(0), 0);
    EXPECT_DOUBLE_EQ(textProgress(200), 1);
    EXPECT_DOUBLE_EQ(textProgress(400), 1);
    EXPECT_GT(textProgress(50), 0.5) << "the page curve starts fast";
    EXPECT_LT(textProgress(50), 1);

    struct Case {
        double ms;
        bool running;
        double glow;
    };
    // The glow peaks at 117.5 ms. It climbs for 67.5 ms from 50 and falls for 382.5 ms until 500,
    // so the midpoints are 50 + 33.75 = 83.75 and 117.5 + 191.25 = 308.75.
    const Case cases[] = {
        {30, true, 0},            // before 50 ms
        {50, true, 0},            // at 50 ms exactly
        {117.5, true, 1},         // the peak
        {83.75, true, 0.5},       // half way up
        {500, true, 0},           // gone at the end
        {308.75, true, 0.5},      // half way down
        {117.5, false, 0},        // no effect, no glow
    };
    for (const auto &c : cases)
        EXPECT_NEAR(glowStrength(c.ms, c.running), c.glow, 1e-9) << c.ms << " ms";
}

TEST(OrvexSearchStreakGeometry, FourOvalsPerWordStoppingBeforeTheRightEdge)
{
    // A fixed width of 10 per UTF-16 unit stands in for real font metrics, so the expected
    // positions do not depend on installed fonts.
    const auto tenPerCharacter = [](const QString &run) { return 10.0 * run.size(); };
    // "ab cd": two words of width 20 and a space of 10.
    const auto two = OrvexSearchStreakGeometry::ovals(QStringLiteral("ab cd"), tenPerCharacter, 300, 42);
    ASSERT_EQ(two.size(), 8u);
    const double length = std::max(0.45 * 20, 8.0) * 1.5; // 13.5
    // Text starts at x = 38, and the first oval sits on the middle of the word, at 48. The next
    // ones are offset from that centre by fractions of the streak length.
    EXPECT_DOUBLE_EQ(two[0].centre.x(), 38 + 10);
    EXPECT_DOUBLE_EQ(two[0].centre.y(), 42 - 7);
    EXPECT_DOUBLE_EQ(two[0].width, 1.6 * length);
    EXPECT_DOUBLE_EQ(two[1].centre.x(), 48 + 0.45 * length);
    EXPECT_DOUBLE_EQ(two[2].centre.x(), 48 - 0.40 * length);
    EXPECT_DOUBLE_EQ(two[3].weight, 0.14);
    // The second word starts at 38 + 20 + 10 = 68, after the first word and the space, and its
    // centre is 10 further on.
    EXPECT_DOUBLE_EQ(two[4].centre.x(), 38 + 20 + 10 + 10);

    EXPECT_TRUE(OrvexSearchStreakGeometry::ovals(QStringLiteral("    "), tenPerCharacter, 300, 42).empty())
        << "spaces paint no streaks";
    // With no width the stop lies at 0 − 42, left of where the text starts, so even the first word
    // is dropped.
    EXPECT_TRUE(OrvexSearchStreakGeometry::ovals(QStringLiteral("ab"), tenPerCharacter, 0, 42).empty());

    // Words of 100 in a 200 wide box: the second word starts at 148, before the stop
    // at 158, so it is painted; it ends at 248, and the third word is not.
    const auto wide = OrvexSearchStreakGeometry::ovals(QStringLiteral("aaaaaaaaaa bbbbbbbbbb cccccccccc"),
                                                       tenPerCharacter, 200, 42);
    EXPECT_EQ(wide.size(), 8u) << "nothing is painted after the runs reach width − 42";
}

TEST(OrvexTextInputRule, LengthLimitCutsOrRefusesByCharacters)
{
    using OrvexTextInputRule::limitLength;
    // The arguments are the text before the edit, the proposed text and the limit.
    EXPECT_EQ(limitLength("ab", "abc", 3), "abc");
    EXPECT_EQ(limitLength("ab", "abcdef", 3), "abc") << "a paste is cut";
    EXPECT_EQ(limitLength("abc", "abcd", 3), "abc") << "a full field refuses";
    EXPECT_EQ(limitLength("", "anything", -1), "anything") << "no limit";
    // The letter and its combining accent are two UTF-16 units, so counting with QString::size()
    // would give 3 for the next check instead of 2.
    const QString accented = QStringLiteral("e\u0301");
    EXPECT_EQ(OrvexTextInputRule::characterCount(accented + "a"), 2) << "a letter with its accent is one character";
    EXPECT_EQ(limitLength("", accented + accented, 1), accented) << "never cut between a letter and its accent";
}

TEST(OrvexTextEditingController, SelectionStaysInsideTheText)
{
    OrvexPlainTextEditingController controller;
    QSignalSpy texts(&controller, &OrvexTextEditingController::textChanged);
    controller.setText(QStringLiteral("hello"));
    controller.selectAll();
    EXPECT_EQ(controller.selectionEnd(), 5);
    // Shorter text pulls the selection end back from 5 to 2.
    controller.setText(QStringLiteral("hi"));
    EXPECT_EQ(controller.selectionStart(), 0);
    EXPECT_EQ(controller.selectionEnd(), 2);
    // Bounds outside the text are clamped to 0 and the length rather than refused.
    controller.setSelection(-4, 99);
    EXPECT_EQ(controller.selectionStart(), 0);
    EXPECT_EQ(controller.selectionEnd(), 2);
    controller.setText(QStringLiteral("hi"));
    EXPECT_EQ(texts.count(), 2) << "setting the same text notifies nobody";
}

} // namespace
