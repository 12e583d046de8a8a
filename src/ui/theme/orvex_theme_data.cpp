/*
 * Turns colour tokens, a brightness and a platform into a finished OrvexThemeData, and turns
 * single text styles into QFont objects. orvexTheme() picks the tokens for the brightness and
 * hands them to fromTokens(), which fills the colour scheme, typography and control looks. Font
 * families are chosen once per build and copied into each text style. Sizes stay in logical pixels
 * in the theme; font() converts them to points when it is called. The result holds copies, so a
 * changed token takes effect only in a newly built theme.
 */
#include "ui/theme/orvex_theme_data.h"

#include "ui/theme/orvex_color_math.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

using OrvexColorMath::withAlpha;

struct FontFamilies {
    QString primary;
    QStringList fallback;
};

FontFamilies fontFamiliesFor(OrvexTargetPlatform platform)
{
    // Windows alone gets a named primary family. Elsewhere primary stays empty, which font()
    // resolves to the application's default family, and the names below serve only as fallbacks.
    if (platform == OrvexTargetPlatform::Windows)
        return {QStringLiteral("PingFang SC"), {QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Segoe UI")}};
    FontFamilies families{QString(),
                          {QStringLiteral("PingFang SC"), QStringLiteral("SF Pro Text"), QStringLiteral("Segoe UI")}};
    // None of the families above ships with Linux distributions; without a named
    // Simplified Chinese face the system fallback may pick Japanese or Korean glyph
    // shapes for shared Han characters. fonts-noto-cjk provides this one.
    if (platform == OrvexTargetPlatform::Linux)
        families.fallback.append(QStringLiteral("Noto Sans CJK SC"));
    return families;
}

// Logical pixels per typographic point on the primary screen.
qreal pixelsPerPoint()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, or with a DPI of zero or less, 96 is assumed, so font() never divides by
    // zero. At 96 DPI the ratio is 96 / 72 = 1.33, at 72 DPI it is 1.
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return (dpi > 0 ? dpi : 96.0) / 72.0;
}

} // namespace

QFont OrvexTextStyle::font() const
{
    QFont f;
    QStringList families = fontFamilyFallback;
    // The primary family must come first because Qt tries the list in order. f is still untouched
    // here, so f.family() gives the application's default family.
    families.prepend(fontFamily.isEmpty() ? f.family() : fontFamily);
    f.setFamilies(families);
    // QFont takes points while size is in pixels: a size of 12 at 96 DPI becomes 12 / 1.33 = 9
    // points. The DPI is read on each call, so a font made earlier keeps its old point size.
    f.setPointSizeF(size / pixelsPerPoint());
    f.setWeight(QFont::Weight(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

OrvexThemeData OrvexThemeData::fromTokens(const OrvexThemeColors &t, OrvexBrightness brightness,
                                          OrvexTargetPlatform platform)
{
    const bool dark = brightness == OrvexBrightness::Dark;
    const FontFamilies families = fontFamiliesFor(platform);

    // Builds every text style below, so that they share the families and zero letter spacing. The
    // height is a multiple of the size: 24 with 1.15 gives a line of 27.6 pixels.
    auto style = [&](const QColor &color, qreal size, int weight, qreal height) {
        OrvexTextStyle s;
        s.color = color;
        s.size = size;
        s.weight = weight;
        s.height = height;
        s.letterSpacing = 0;
        s.fontFamily = families.primary;
        s.fontFamilyFallback = families.fallback;
        return s;
    };
    constexpr int semibold = QFont::DemiBold; // 600
    constexpr int regular = QFont::Normal;    // 400
    constexpr int medium = QFont::Medium;     // 500

    OrvexThemeData d;
    d.dark = dark;
    d.platform = platform;
    d.colors = t;

    OrvexColorScheme &scheme = d.colorScheme;
    scheme.dark = dark;
    scheme.primary = t.accent;
    scheme.secondary = t.accent;
    scheme.onPrimary = t.onAccent;
    scheme.onSecondary = t.onAccent;
    // There is no separate token for content on the error colour, so a change to onAccent also
    // changes what is drawn on danger.
    scheme.onError = t.onAccent;
    scheme.error = t.danger;
    scheme.surface = t.background;
    scheme.onSurface = t.textPrimary;
    scheme.onSurfaceVariant = t.textSecondary;
    scheme.outline = t.border;
    scheme.outlineVariant = t.border;
    scheme.surfaceTint = QColor(Qt::transparent);
    // This pair is fixed by brightness and ignores the tokens, unlike surface, which takes the
    // background token.
    scheme.background = dark ? QColor::fromRgba(0xFF121212) : QColor(Qt::white);
    scheme.onBackground = dark ? QColor(Qt::white) : QColor(Qt::black);

    OrvexTextTheme &text = d.textTheme;
    text.displayLarge = style(t.textPrimary, 34, semibold, 1.08);
    text.headlineSmall = style(t.textPrimary, 24, semibold, 1.15);
    text.titleLarge = style(t.textPrimary, 19, semibold, 1.2);
    text.titleMedium = style(t.textPrimary, 15, semibold, 1.25);
    text.bodyLarge = style(t.textPrimary, 15, regular, 1.45);
    text.bodyMedium = style(t.textSecondary, 13.5, regular, 1.45);
    text.bodySmall = style(t.textTertiary, 12, regular, 1.35);
    text.labelLarge = style(t.textPrimary, 13, semibold, 1.2);

    d.fontFamily = families.primary;
    d.fontFamilyFallback = families.fallback;

    d.canvasColor = t.background;
    d.pageBackground = t.background;
    d.cardColor = t.surface;
    d.dividerColor = t.border;
    // fromRgba keeps the alpha byte, which the plain QColor(QRgb) constructor would replace with
    // full opacity. 0x66 is 40% black for dark, 0x1F about 12% for light.
    d.shadowColor = QColor::fromRgba(dark ? 0x66000000 : 0x1F000000);
    d.hoverColor = t.hover;
    d.focusColor = withAlpha(t.focusRing, 0.16);
    d.highlightColor = QColor(Qt::transparent);
    d.splashColor = QColor(Qt::transparent);
    d.splashEnabled = false;

    d.filledButtonBackground = t.accent;
    d.filledButtonForeground = t.onAccent;
    d.progressIndicatorColor = t.accent;
    d.cursorColor = t.accent;
    d.selectionColor = withAlpha(t.accent, 0.28);
    d.selectionHandleColor = t.accent;

    OrvexTooltipTheme &tooltip = d.tooltip;
    tooltip.horizontalPadding = 10;
    tooltip.verticalPadding = 6;
    tooltip.background = t.surface;
    tooltip.borderColor = t.border;
    tooltip.borderWidth = 1;
    tooltip.radius = 8;
    // Copies the value set above, so d.shadowColor has to be assigned before this block.
    tooltip.shadowColor = d.shadowColor;
    tooltip.shadowOffsetX = 0;
    tooltip.shadowOffsetY = 4;
    tooltip.shadowBlur = 14;
    tooltip.shadowSpread = 0;
    // A height of 0 makes lineHeight() return 0, which leaves the font's own line spacing in
    // place.
    tooltip.textStyle = style(t.textSecondary, 12, medium, 0);
    tooltip.waitDuration = 300;

    OrvexDialogTheme &dialog = d.dialog;
    dialog.background = t.surface;
    dialog.elevation = 0;
    dialog.radius = 10;
    dialog.borderColor = t.border;
    dialog.borderWidth = 1;
    dialog.titleStyle = style(t.textPrimary, 18, semibold, 0);
    dialog.contentStyle = style(t.textSecondary, 14, regular, 1.5);
    return d;
}

OrvexThemeData orvexTheme(OrvexBrightness brightness, std::optional<OrvexTargetPlatform> targetPlatform)
{
    const bool dark = brightness == OrvexBrightness::Dark;
    // The brightness is needed twice: it selects the tokens here, and inside fromTokens() it sets
    // the dark flags, the fixed background pair and the shadow strength.
    return OrvexThemeData::fromTokens(OrvexThemeColors::forDark(dark), brightness,
                                      targetPlatform.value_or(OrvexTargetPlatform::MacOS));
}
