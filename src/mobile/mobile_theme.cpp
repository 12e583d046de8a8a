/*
 * Resolves the phone layout's colours for one brightness. The Android look starts from a dynamic
 * or seeded scheme, pins a few roles, fills the unset containers, and then derives each page, bar,
 * card and input colour from that finished scheme. The iOS and glass colours are fixed tables
 * chosen by brightness alone. Nothing is cached, so each call builds a new value.
 */
#include "mobile/mobile_theme.h"

namespace {

// The test is QColor's validity, not its value: a default-constructed colour gives way to the
// fallback, while an explicit black or a fully transparent colour is kept.
QColor mobileOr(const QColor &color, const QColor &fallback) { return color.isValid() ? color : fallback; }

// Replaces the alpha instead of scaling the existing one: white at 0.24 gets an alpha of about 61
// of 255. The colour is taken by value, so the caller's stays unchanged.
QColor mobileWithAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

MobileMaterialTheme orvexMobileMaterialTheme(OrvexBrightness brightness, std::optional<MobileColorScheme> dynamicScheme)
{
    const bool dark = brightness == OrvexBrightness::Dark;
    MobileMaterialTheme theme;
    MobileColorScheme scheme = dynamicScheme ? *dynamicScheme : MobileColorScheme::fromSeed(kMobileBrandColor, dark);
    // A dynamic scheme arrives with its own flag; the requested brightness wins, so the flag
    // agrees with the surface chosen below.
    scheme.dark = dark;
    scheme.primary = QColor::fromRgba(kMobileBrandColor);
    scheme.onPrimary = QColor(Qt::white);
    // Must be set before the container roles, which fall back to it.
    scheme.surface = QColor::fromRgba(dark ? 0xFF121316 : 0xFFF8F9FC);
    // A seeded scheme has no container roles; views that read them from the scheme get
    // the surface, as the theme's own colours below do, never an unset (black) colour.
    scheme.surfaceContainer = mobileOr(scheme.surfaceContainer, scheme.surface);
    scheme.surfaceContainerLow = mobileOr(scheme.surfaceContainerLow, scheme.surface);
    scheme.surfaceContainerHighest = mobileOr(scheme.surfaceContainerHighest, scheme.surface);
    theme.scheme = scheme;
    theme.tokens = OrvexThemeColors::forDark(dark);
    theme.fontFamilies = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Roboto"), QStringLiteral("PingFang SC")};
    theme.pageBackground = scheme.surface;
    theme.appBarBackground = scheme.surface;
    theme.appBarForeground = scheme.onSurface;
    theme.navigationBarBackground = scheme.surfaceContainer;
    // Primary was pinned above, so this fallback is a valid colour even for a scheme without
    // containers.
    theme.navigationIndicator = mobileOr(scheme.primaryContainer, scheme.primary);
    theme.navigationLabel = mobileOr(scheme.onSurfaceVariant, scheme.onSurface);
    theme.navigationSelectedLabel = scheme.onSurface;
    theme.cardColor = scheme.surfaceContainerLow;
    theme.cardBorder = mobileWithAlpha(scheme.outlineVariant, 0.7);
    theme.containerHighest = scheme.surfaceContainerHighest;
    theme.errorFill = mobileOr(scheme.errorContainer, scheme.error);
    // Built from the container colour assigned above, so that assignment has to come first.
    theme.inputFill = mobileWithAlpha(theme.containerHighest, 0.62);
    theme.inputBorder = mobileOr(scheme.outlineVariant, scheme.onBackground);
    theme.inputFocusedBorder = scheme.primary;
    theme.buttonColor = QColor::fromRgba(kMobileBrandColor);
    theme.buttonText = QColor(Qt::white);
    return theme;
}

MobileIosColors MobileIosColors::of(OrvexBrightness brightness)
{
    MobileIosColors c;
    c.tint = QColor::fromRgba(kMobileBrandColor);
    if (brightness == OrvexBrightness::Dark) {
        c.systemBackground = QColor::fromRgba(0xFF000000);
        c.secondarySystemBackground = QColor::fromRgba(0xFF1C1C1E);
        c.label = QColor::fromRgba(0xFFFFFFFF);
        // The leading byte is alpha, which fromRgba keeps and fromRgb would drop: 0x99 is 153 of
        // 255, or 60% opaque.
        c.secondaryLabel = QColor::fromRgba(0x99EBEBF5);
        c.tertiaryLabel = QColor::fromRgba(0x4DEBEBF5);
        c.systemFill = QColor::fromRgba(0x5C787880);
        c.tertiarySystemFill = QColor::fromRgba(0x3D767680);
        c.separator = QColor::fromRgba(0x99545458);
        c.systemRed = QColor::fromRgba(0xFFFF453A);
        c.systemGreen = QColor::fromRgba(0xFF30D158);
        c.systemBlue = QColor::fromRgba(0xFF0A84FF);
    } else {
        c.systemBackground = QColor::fromRgba(0xFFFFFFFF);
        c.secondarySystemBackground = QColor::fromRgba(0xFFF2F2F7);
        c.label = QColor::fromRgba(0xFF000000);
        c.secondaryLabel = QColor::fromRgba(0x993C3C43);
        c.tertiaryLabel = QColor::fromRgba(0x4D3C3C43);
        c.systemFill = QColor::fromRgba(0x33787880);
        c.tertiarySystemFill = QColor::fromRgba(0x1F767680);
        c.separator = QColor::fromRgba(0x4A3C3C43);
        c.systemRed = QColor::fromRgba(0xFFFF3B30);
        c.systemGreen = QColor::fromRgba(0xFF34C759);
        c.systemBlue = QColor::fromRgba(0xFF007AFF);
    }
    return c;
}

MobileGlassColors MobileGlassColors::of(OrvexBrightness brightness)
{
    // The values follow the member order, fill and then border. The border is white in both cases
    // and only its alpha differs.
    if (brightness == OrvexBrightness::Dark)
        return {QColor::fromRgba(0xB31D1D20), mobileWithAlpha(QColor(Qt::white), 0.24)};
    return {QColor::fromRgba(0xB8FFFFFF), mobileWithAlpha(QColor(Qt::white), 0.54)};
}
