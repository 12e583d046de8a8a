/*
 * Loads a small QML component bound to the theme, accessibility and product identity objects, then
 * reads its properties back from C++. This covers what C++ tests cannot: names that must resolve
 * in QML and bindings that must update after a change. The fixture creates a new engine and probe
 * for each test, and later changes go through the shared settings and theme controller.
 */
#include "theme_test_support.h"

#include "ui/theme/orvex_theme_colors.h"

#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

namespace {

// Views reach the theme only through QML: check that the nested value types
// (data.textTheme.<style>.font, palette fields) resolve there and follow changes.
const char *const kProbe = R"(
import QtQuick
import OrvexDeck

Text {
    text: "设备"
    font: OrvexTheme.data.textTheme.bodyMedium.font
    color: OrvexTheme.data.textTheme.bodyMedium.color
    lineHeightMode: Text.FixedHeight
    lineHeight: OrvexTheme.data.textTheme.bodyMedium.lineHeight

    property bool dark: OrvexTheme.dark
    property color accent: OrvexTheme.colors.accent
    property color fill: OrvexTheme.palette.fill
    property color border: OrvexTheme.palette.border
    property color primaryText: OrvexTheme.colors.textPrimary
    property real dialogRadius: OrvexTheme.data.dialog.radius
    property int tooltipWait: OrvexTheme.data.tooltip.waitDuration
    property bool blur: OrvexAccessibility.glassBlurEnabled
    property bool reduceMotion: OrvexAccessibility.reduceNonEssentialMotion
    property string productName: OrvexProductIdentity.displayName
    property string appcast: OrvexProductIdentity.appcastUrl
}
)";

class ThemeFromQmlTest : public ThemeStateTest {
protected:
    void SetUp() override
    {
        ThemeStateTest::SetUp();
        // The import path lets "import OrvexDeck" find a module stored in the application's
        // resources.
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        component.setData(kProbe, QUrl(QStringLiteral("qrc:/theme_probe.qml")));
        // create() hands ownership to the caller, so probe_ holds the object; the component itself
        // may go when SetUp() returns.
        probe_.reset(component.create());
        // A fatal failure here makes GoogleTest skip the test body, so read() is not called on a
        // null probe. The error string names the QML line that failed.
        ASSERT_TRUE(probe_) << component.errorString().toStdString();
    }

    void TearDown() override
    {
        // Destroying the probe first removes its bindings before the base fixture's teardown runs.
        probe_.reset();
        ThemeStateTest::TearDown();
    }

    QVariant read(const char *name) const { return probe_->property(name); }

    QQmlEngine engine_;
    // Declared after engine_, so it is also destroyed before the engine it depends on.
    std::unique_ptr<QObject> probe_;
};

TEST_F(ThemeFromQmlTest, ViewsReadTokensPaletteTypographyAndIdentity)
{
    EXPECT_FALSE(read("dark").toBool());
    EXPECT_EQ(read("accent").value<QColor>().rgba(), 0xFFF89232u);
    EXPECT_EQ(read("fill").value<QColor>().rgba(), 0xFFF5F5F5u);
    EXPECT_EQ(read("color").value<QColor>(), OrvexThemeColors::light().textSecondary);
    // The fixed line height is size times factor: 13.5 × 1.45 = 19.575 pixels.
    EXPECT_DOUBLE_EQ(read("lineHeight").toDouble(), 13.5 * 1.45);
    EXPECT_EQ(read("font").value<QFont>().weight(), QFont::Normal);
    EXPECT_EQ(read("dialogRadius").toDouble(), 10);
    EXPECT_EQ(read("tooltipWait").toInt(), 300);
    EXPECT_EQ(read("productName").toString(), "OrvexDeck");
    EXPECT_EQ(read("appcast").toString(), "https://updates.orvexdeck.example/orvexdeck/releases/appcast.json");
}

TEST_F(ThemeFromQmlTest, BindingsFollowTheModeAndTheAccessibilitySettings)
{
    auto *settings = OrvexPlatformSettings::instance();
    // The probe already exists at this point, so the new values below can only come from bindings
    // being evaluated again.
    settings->setDisableAnimations(true);
    EXPECT_TRUE(read("reduceMotion").toBool());

    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::Dark));
    EXPECT_TRUE(read("dark").toBool());
    EXPECT_EQ(read("color").value<QColor>().rgba(), 0xFFAEAEB2u);

    // Turning animations off reduces motion but leaves blur on; high contrast is what removes it.
    EXPECT_TRUE(read("blur").toBool());
    settings->setHighContrast(true);
    EXPECT_FALSE(read("blur").toBool());
    EXPECT_EQ(read("border").value<QColor>(), read("primaryText").value<QColor>());
}

} // namespace
