#include "ui/controls/orvex_action_button_style.h"
#include "ui/controls/orvex_focus_highlight.h"
#include "ui/controls/orvex_progress_math.h"
#include "ui/controls/orvex_slider_math.h"
#include "ui/controls/orvex_toast_tone.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PositionCase {
    double x, width, min, max, expected;
};

TEST(OrvexSliderMath, PointerPositionsMapOntoTheRangeInsideTheInset)
{
    const PositionCase cases[] = {
        {10, 228, 0, 100, 0},      // inside the left inset
        {114, 228, 0, 100, 50},    // the middle of the strip
        {214, 228, 0, 100, 100},   // the end of the track
        {500, 228, 0, 100, 100},   // beyond the strip
        {14, 228, -1, 1, -1},
        {64, 128, 10, 20, 15},
        {20, 10, 0, 100, 100},     // strip narrower than the insets: track length 1
        {114, 228, 5, 5, 5},       // empty range
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(OrvexSliderMath::valueForPosition(c.x, c.width, c.min, c.max), c.expected)
            << "x=" << c.x << " width=" << c.width;
}

TEST(OrvexSliderMath, KeyStepsAreATwentiethOfTheRangeAndStayInside)
{
    EXPECT_DOUBLE_EQ(OrvexSliderMath::stepBy(50, +1, 0, 100), 55);
    EXPECT_DOUBLE_EQ(OrvexSliderMath::stepBy(50, -1, 0, 100), 45);
    EXPECT_DOUBLE_EQ(OrvexSliderMath::stepBy(98, +1, 0, 100), 100);
    EXPECT_DOUBLE_EQ(OrvexSliderMath::stepBy(2, -1, 0, 100), 0);
    EXPECT_DOUBLE_EQ(OrvexSliderMath::stepBy(0, +1, -1, 1), 0.1);
    EXPECT_DOUBLE_EQ(OrvexSliderMath::stepBy(7, +1, 7, 7), 7);
}

TEST(OrvexSliderMath, ShownValueFractionAndTextNeverBreakOnOddInput)
{
    EXPECT_DOUBLE_EQ(OrvexSliderMath::clampValue(140, 0, 100), 100);
    EXPECT_DOUBLE_EQ(OrvexSliderMath::clampValue(-3, 0, 100), 0);
    EXPECT_DOUBLE_EQ(OrvexSliderMath::clampValue(kNaN, 0, 100), 0);
    EXPECT_DOUBLE_EQ(OrvexSliderMath::clampValue(5, 10, 0), 10) << "an inverted range gives its minimum";

    EXPECT_DOUBLE_EQ(OrvexSliderMath::fraction(25, 0, 100), 0.25);
    EXPECT_DOUBLE_EQ(OrvexSliderMath::fraction(3, 3, 3), 0) << "equal ends put the thumb at the start";
    EXPECT_DOUBLE_EQ(OrvexSliderMath::fraction(200, 0, 100), 1);

    EXPECT_EQ(OrvexSliderMath::valueText(37.4), "37");
    EXPECT_EQ(OrvexSliderMath::valueText(37.5), "38");
    EXPECT_EQ(OrvexSliderMath::valueText(-2.5), "-3");
    EXPECT_EQ(OrvexSliderMath::valueText(100), "100");
}

TEST(OrvexProgressMath, ValueTextRoundsHalvesAwayFromZeroAfterClamping)
{
    const std::pair<std::optional<double>, QString> cases[] = {
        {std::nullopt, QStringLiteral("进行中")},
        {kNaN, QStringLiteral("进行中")},
        {1.7, QStringLiteral("100%")},
        {-0.2, QStringLiteral("0%")},
        {0.125, QStringLiteral("13%")},
        {0.124, QStringLiteral("12%")},
        {0.005, QStringLiteral("1%")},
        {0.0049, QStringLiteral("0%")},
        {0.5, QStringLiteral("50%")},
        {1.0, QStringLiteral("100%")},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(OrvexProgressMath::valueText(value), text) << (value ? *value : -1);

    EXPECT_EQ(OrvexProgressMath::clampedValue(1.7), 1.0);
    EXPECT_EQ(OrvexProgressMath::clampedValue(-0.2), 0.0);
    EXPECT_EQ(OrvexProgressMath::clampedValue(kNaN), std::nullopt);
}

TEST(OrvexProgressValue, QmlNullAndUndefinedAreIndeterminate)
{
    auto *progress = OrvexProgressValue::instance();
    EXPECT_EQ(progress->valueText(QVariant()), "进行中");
    EXPECT_EQ(progress->valueText(QVariant::fromValue(nullptr)), "进行中");
    EXPECT_EQ(progress->fractionOf(QVariant()), -1);
    EXPECT_EQ(progress->fractionOf(0.42), 0.42);
    EXPECT_EQ(progress->valueText(0.42), "42%");
}

TEST(OrvexKitEnums, TextFormsNameTheEnumAndTheValue)
{
    EXPECT_EQ(OrvexToastTone::toString(OrvexToastTone::Neutral), "OrvexToastTone.neutral");
    EXPECT_EQ(OrvexToastTone::toString(OrvexToastTone::Success), "OrvexToastTone.success");
    EXPECT_EQ(OrvexToastTone::toString(OrvexToastTone::Warning), "OrvexToastTone.warning");
    EXPECT_EQ(OrvexToastTone::toString(OrvexToastTone::Error), "OrvexToastTone.error");
    EXPECT_EQ(OrvexActionRole::toString(OrvexActionRole::Destructive), "OrvexActionRole.destructive");
    EXPECT_EQ(OrvexActionAppearance::toString(OrvexActionAppearance::Outlined), "OrvexActionAppearance.outlined");
    EXPECT_EQ(OrvexButtonIconPosition::toString(OrvexButtonIconPosition::Trailing),
              "OrvexButtonIconPosition.trailing");
}

TEST(OrvexFocusHighlight, FollowsTheKindOfTheLastInput)
{
    auto *mode = OrvexFocusHighlight::instance();
    QObject receiver;
    const QPointF at(5, 5);

    QPointingDevice touchScreen(QStringLiteral("test touch"), 1001, QInputDevice::DeviceType::TouchScreen,
                                QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0);
    QEventPoint point(0, QEventPoint::State::Pressed, at, at);
    QTouchEvent touch(QEvent::TouchBegin, &touchScreen, Qt::NoModifier, {point});
    QCoreApplication::sendEvent(&receiver, &touch);
    EXPECT_FALSE(mode->active()) << "touch leaves the highlight mode";

    QKeyEvent key(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &key);
    EXPECT_TRUE(mode->active()) << "a key returns to it";

    QCoreApplication::sendEvent(&receiver, &touch);
    ASSERT_FALSE(mode->active());
    QMouseEvent mouse(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &mouse);
    EXPECT_TRUE(mode->active()) << "a mouse keeps the desktop's highlight mode";

    QMouseEvent synthesised(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                            &touchScreen);
    QCoreApplication::sendEvent(&receiver, &synthesised);
    EXPECT_FALSE(mode->active()) << "a mouse press made from a touch counts as touch";
}

} // namespace
