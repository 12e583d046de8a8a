/*
 * Defines the dark and light values of every colour token and mixes two sets for a transition. The
 * functions fill a default-constructed set token by token. A token left out of one of them would
 * stay an invalid QColor, which reads as opaque black, and nothing would report it.
 */
#include "ui/theme/orvex_theme_colors.h"

namespace {

// The top byte is the alpha: 0x2EF89232 is F89232 at 46/255. QColor::fromRgb would ignore that
// byte and make every overlay opaque.
QColor argb(quint32 value) { return QColor::fromRgba(value); }

// Colour and alpha are mixed separately, without premultiplying. Half-way between the dark hover
// 12FFFFFF and the light hover 0A000000 lies a mid grey at about alpha 0E. With t in 0..1 each
// component stays between its two ends, within the range fromRgbF accepts.
QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

} // namespace

OrvexThemeColors OrvexThemeColors::dark()
{
    OrvexThemeColors c;
    c.accent = argb(0xFFF89232);
    c.onAccent = argb(0xFFFFFFFF);
    c.success = argb(0xFF32D74B);
    c.warning = argb(0xFFFFD60A);
    c.danger = argb(0xFFFF453A);
    c.windowBackground = argb(0xFF1C1C1E);
    c.backgroundRaised = argb(0xFF242426);
    c.sidebarBackground = argb(0xFF222224);
    // Equal to windowBackground here, but a separate shade in the light theme, so the two tokens
    // are not interchangeable.
    c.backgroundMuted = argb(0xFF1C1C1E);
    c.background = argb(0xFF161618);
    c.surface = argb(0xFF2C2C2E);
    c.selectedFill = argb(0xFF48484A);
    // The accent's own RGB at about 18 percent; a new accent has to be repeated here and in
    // focusRing.
    c.accentSoft = argb(0x2EF89232);
    // Translucent white lightens whatever lies beneath, so one value works on every dark
    // background.
    c.hover = argb(0x12FFFFFF);
    c.separator = argb(0x14FFFFFF);
    c.fill = argb(0x12FFFFFF);
    // Twice the alpha of fill, a ratio the light theme keeps with 0A and 14.
    c.fillStrong = argb(0x24FFFFFF);
    c.border = argb(0x14FFFFFF);
    c.textPrimary = argb(0xFFF5F5F7);
    c.textSecondary = argb(0xFFAEAEB2);
    c.textTertiary = argb(0xFF8E8E93);
    c.glassBackground = argb(0xFF1C1C1E);
    c.glassHighlight = argb(0x24FFFFFF);
    c.glassFill = argb(0x1FFFFFFF);
    c.glassBorder = argb(0x3DFFFFFF);
    c.shadow = argb(0x5C000000);
    // The RGB of sidebarBackground at about 72 percent.
    c.glassPanel = argb(0xB8222224);
    c.glassStroke = argb(0x2EFFFFFF);
    c.focusRing = argb(0xFFF89232);
    c.strokeStrong = argb(0x32FFFFFF);
    // textPrimary at 40 percent alpha; the light theme starts from textTertiary instead.
    c.placeholder = argb(0x66F5F5F7);
    c.contentBackground = argb(0xFF161618);
    c.elevatedSurface = argb(0xFF2C2C2E);
    return c;
}

OrvexThemeColors OrvexThemeColors::light()
{
    OrvexThemeColors c;
    c.accent = argb(0xFFF89232);
    c.onAccent = argb(0xFFFFFFFF);
    // The status colours are darker than in the dark theme, to stand out on light backgrounds.
    c.success = argb(0xFF248A3D);
    c.warning = argb(0xFF9A6700);
    c.danger = argb(0xFFD70015);
    c.windowBackground = argb(0xFFF2F2F7);
    c.backgroundRaised = argb(0xFFF8F8FA);
    c.sidebarBackground = argb(0xFFF1F1F4);
    c.backgroundMuted = argb(0xFFF5F5F7);
    c.background = argb(0xFFF7F7F9);
    c.surface = argb(0xFFFFFFFF);
    c.selectedFill = argb(0xFFECECF0);
    c.accentSoft = argb(0x14F89232);
    // Overlays are black here, since translucent white would not show on a white surface.
    c.hover = argb(0x0A000000);
    c.separator = argb(0x1A000000);
    c.fill = argb(0x0A000000);
    c.fillStrong = argb(0x14000000);
    c.border = argb(0x1A000000);
    c.textPrimary = argb(0xFF1C1C1E);
    c.textSecondary = argb(0xFF48484A);
    c.textTertiary = argb(0xFF6E6E73);
    c.glassBackground = argb(0xFFF2F2F7);
    // Stays white, unlike the other thin overlays of this theme, so it brightens the glass in both
    // themes.
    c.glassHighlight = argb(0x30FFFFFF);
    c.glassFill = argb(0xCFFFFFFF);
    c.glassBorder = argb(0x24000000);
    // Weaker than the dark theme's shadow: about 26 percent black against 36.
    c.shadow = argb(0x42000000);
    c.glassPanel = argb(0xE0FFFFFF);
    c.glassStroke = argb(0x1A000000);
    c.focusRing = argb(0xFFF89232);
    c.strokeStrong = argb(0x22000000);
    c.placeholder = argb(0x666E6E73);
    c.contentBackground = argb(0xFFF7F7F9);
    c.elevatedSurface = argb(0xFFFFFFFF);
    return c;
}

OrvexThemeColors OrvexThemeColors::lerp(const OrvexThemeColors &other, double t) const
{
    // Starts from invalid colours, so a token missing below would turn black during a transition
    // and jump back only where a theme is shown directly.
    OrvexThemeColors c;
    c.accent = lerpColor(accent, other.accent, t);
    c.onAccent = lerpColor(onAccent, other.onAccent, t);
    c.success = lerpColor(success, other.success, t);
    c.warning = lerpColor(warning, other.warning, t);
    c.danger = lerpColor(danger, other.danger, t);
    c.windowBackground = lerpColor(windowBackground, other.windowBackground, t);
    c.backgroundRaised = lerpColor(backgroundRaised, other.backgroundRaised, t);
    c.sidebarBackground = lerpColor(sidebarBackground, other.sidebarBackground, t);
    c.backgroundMuted = lerpColor(backgroundMuted, other.backgroundMuted, t);
    c.background = lerpColor(background, other.background, t);
    c.surface = lerpColor(surface, other.surface, t);
    c.selectedFill = lerpColor(selectedFill, other.selectedFill, t);
    c.accentSoft = lerpColor(accentSoft, other.accentSoft, t);
    c.hover = lerpColor(hover, other.hover, t);
    c.separator = lerpColor(separator, other.separator, t);
    c.fill = lerpColor(fill, other.fill, t);
    c.fillStrong = lerpColor(fillStrong, other.fillStrong, t);
    c.border = lerpColor(border, other.border, t);
    c.textPrimary = lerpColor(textPrimary, other.textPrimary, t);
    c.textSecondary = lerpColor(textSecondary, other.textSecondary, t);
    c.textTertiary = lerpColor(textTertiary, other.textTertiary, t);
    c.glassBackground = lerpColor(glassBackground, other.glassBackground, t);
    c.glassHighlight = lerpColor(glassHighlight, other.glassHighlight, t);
    c.glassFill = lerpColor(glassFill, other.glassFill, t);
    c.glassBorder = lerpColor(glassBorder, other.glassBorder, t);
    c.shadow = lerpColor(shadow, other.shadow, t);
    c.glassPanel = lerpColor(glassPanel, other.glassPanel, t);
    c.glassStroke = lerpColor(glassStroke, other.glassStroke, t);
    c.focusRing = lerpColor(focusRing, other.focusRing, t);
    c.strokeStrong = lerpColor(strokeStrong, other.strokeStrong, t);
    c.placeholder = lerpColor(placeholder, other.placeholder, t);
    c.contentBackground = lerpColor(contentBackground, other.contentBackground, t);
    c.elevatedSurface = lerpColor(elevatedSurface, other.elevatedSurface, t);
    return c;
}
