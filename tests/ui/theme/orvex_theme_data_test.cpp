/*
 * Checks the assembled theme: font families per platform, the fonts built from text styles, and
 * the colours taken from the tokens or fixed per brightness. orvexTheme() builds a theme from a
 * brightness and an optional platform, and the tests inspect the returned value and the QFont its
 * styles produce.
 */
#include "ui/theme/orvex_theme_data.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

TEST(OrvexThemeDataTest, FontFamiliesPerPlatform)
{
    // The fallback list shared by the platforms other than Windows; Linux adds one more family at
    // its end.
    const QStringList elsewhere = {"PingFang SC", "SF Pro Text", "Segoe UI"};
    // An empty primary family means the theme names none itself and leaves the choice to the
    // application's default font.
    const struct {
        const char *name;
        std::optional<OrvexTargetPlatform> platform;
        QString primary;
        QStringList fallback;
    } cases[] = {
        {"windows", OrvexTargetPlatform::Windows, "PingFang SC", {"Microsoft YaHei UI", "Segoe UI"}},
        {"macos", OrvexTargetPlatform::MacOS, QString(), elsewhere},
        {"no platform means macos", std::nullopt, QString(), elsewhere},
        {"linux", OrvexTargetPlatform::Linux, QString(), elsewhere + QStringList{"Noto Sans CJK SC"}},
        {"android", OrvexTargetPlatform::Android, QString(), elsewhere},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Families depend on the platform and not on brightness, so each row must hold in both
        // modes.
        for (const auto brightness : {OrvexBrightness::Light, OrvexBrightness::Dark}) {
            const OrvexThemeData theme = orvexTheme(brightness, c.platform);
            EXPECT_EQ(theme.fontFamily, c.primary);
            EXPECT_EQ(theme.fontFamilyFallback, c.fallback);
            // Every text style carries the same families.
            for (const OrvexTextStyle &style :
                 {theme.textTheme.displayLarge, theme.textTheme.bodyMedium, theme.tooltip.textStyle,
                  theme.dialog.contentStyle}) {
                EXPECT_EQ(style.fontFamily, c.primary);
                EXPECT_EQ(style.fontFamilyFallback, c.fallback);
            }
        }
    }
}

TEST(OrvexThemeDataTest, StyleFontPutsThePrimaryOrDefaultFamilyFirst)
{
    const QFont windows = orvexTheme(OrvexBrightness::Light, OrvexTargetPlatform::Windows).textTheme.bodyLarge.font();
    EXPECT_EQ(windows.families(), (QStringList{"PingFang SC", "Microsoft YaHei UI", "Segoe UI"}));

    const QFont linux = orvexTheme(OrvexBrightness::Light, OrvexTargetPlatform::Linux).textTheme.bodyLarge.font();
    const QStringList families = linux.families();
    // Linux has no primary family, so the default application family comes first, followed by the
    // four fallbacks: 1 + 4 = 5. Windows has a primary, which takes the first place, and the
    // default family is not added.
    ASSERT_EQ(families.size(), 5);
    EXPECT_EQ(families.first(), QGuiApplication::font().family());
    EXPECT_EQ(families.last(), "Noto Sans CJK SC");
}

TEST(OrvexThemeDataTest, TextStylesRenderAtTheirLogicalPixelSize)
{
    const OrvexTextTheme text = orvexTheme(OrvexBrightness::Dark, OrvexTargetPlatform::Linux).textTheme;
    for (const OrvexTextStyle &style : {text.displayLarge, text.bodyMedium, text.bodySmall}) {
        SCOPED_TRACE(style.size);
        // Sizes are logical pixels, not points.
        EXPECT_NEAR(QFontInfo(style.font()).pixelSize(), style.size, 0.5);
        EXPECT_EQ(style.font().weight(), style.weight);
        EXPECT_DOUBLE_EQ(style.lineHeight(), style.size * style.height);
    }
    EXPECT_EQ(text.bodyMedium.size, 13.5);
    EXPECT_EQ(text.titleMedium.weight, QFont::DemiBold);
}

TEST(OrvexThemeDataTest, ColoursFollowTheBrightness)
{
    const struct {
        OrvexBrightness brightness;
        QRgb schemeBackground;
        QRgb onBackground;
        QRgb shadow;
    } cases[] = {
        {OrvexBrightness::Light, 0xFFFFFFFF, 0xFF000000, 0x1F000000},
        {OrvexBrightness::Dark, 0xFF121212, 0xFFFFFFFF, 0x66000000},
    };
    for (const auto &c : cases) {
        const bool dark = c.brightness == OrvexBrightness::Dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        const OrvexThemeColors tokens = OrvexThemeColors::forDark(dark);
        const OrvexThemeData theme = orvexTheme(c.brightness);
        EXPECT_EQ(theme.colors, tokens);
        EXPECT_EQ(theme.colorScheme.dark, dark);
        // The scheme's surface comes from the background token, while the scheme's own background
        // is a separate value, checked against the table.
        EXPECT_EQ(theme.colorScheme.surface, tokens.background);
        EXPECT_EQ(theme.colorScheme.outline, tokens.border);
        // Only the alpha matters here: a fully transparent tint leaves surfaces uncoloured.
        EXPECT_EQ(theme.colorScheme.surfaceTint.alpha(), 0);
        EXPECT_EQ(theme.colorScheme.background.rgba(), c.schemeBackground);
        EXPECT_EQ(theme.colorScheme.onBackground.rgba(), c.onBackground);
        EXPECT_EQ(theme.shadowColor.rgba(), c.shadow);
        EXPECT_EQ(theme.tooltip.shadowColor.rgba(), c.shadow);
        // Accent-derived washes replace the alpha of the opaque accent.
        EXPECT_EQ(theme.focusColor.rgba(), 0x29F89232u);
        EXPECT_EQ(theme.selectionColor.rgba(), 0x47F89232u);
        EXPECT_EQ(theme.textTheme.bodyMedium.color, tokens.textSecondary);
        EXPECT_EQ(theme.textTheme.bodySmall.color, tokens.textTertiary);
        EXPECT_EQ(theme.tooltip.textStyle.color, tokens.textSecondary);
        EXPECT_EQ(theme.dialog.titleStyle.color, tokens.textPrimary);
        EXPECT_FALSE(theme.splashEnabled);
    }
}

} // namespace
