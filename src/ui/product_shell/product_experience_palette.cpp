#include "ui/product_shell/product_experience_palette.h"

#include "ui/theme/orvex_color_math.h"

using OrvexColorMath::blend;
using OrvexColorMath::withAlpha;

namespace {

QColor black(double opacity) { return withAlpha(QColor(Qt::black), opacity); }
QColor white(double opacity) { return withAlpha(QColor(Qt::white), opacity); }

} // namespace

ProductExperiencePalette ProductExperiencePalette::of(const OrvexThemeColors &t, bool dark, bool highContrast)
{
    auto byMode = [dark](double darkValue, double lightValue) { return dark ? darkValue : lightValue; };

    ProductExperiencePalette p;
    p.accent = t.accent;
    p.onAccent = t.onAccent;
    p.canvas = t.glassBackground;
    p.surface = t.elevatedSurface;
    p.fill = blend(t.fill, t.surface);
    p.fillStrong = blend(t.fillStrong, t.surface);
    p.border = highContrast ? t.textPrimary : t.border;
    p.separator = highContrast ? withAlpha(t.textPrimary, 0.72) : t.separator;
    p.textPrimary = t.textPrimary;
    p.textSecondary = t.textSecondary;
    p.textTertiary = t.textTertiary;
    p.accentSoft = t.accentSoft;

    // Success sits a touch stronger than warning and danger in dark mode.
    p.success = t.success;
    p.successBackground = blend(withAlpha(t.success, byMode(0.15, 0.08)), t.surface);
    p.successBorder = withAlpha(t.success, byMode(0.48, 0.30));
    p.warning = t.warning;
    p.warningBackground = blend(withAlpha(t.warning, byMode(0.14, 0.08)), t.surface);
    p.warningBorder = withAlpha(t.warning, byMode(0.48, 0.30));
    p.danger = t.danger;
    p.dangerBackground = blend(withAlpha(t.danger, byMode(0.14, 0.08)), t.surface);
    p.dangerBorder = withAlpha(t.danger, byMode(0.48, 0.30));

    p.shadow = black(byMode(0.28, 0.08));
    p.shadowSoft = black(byMode(0.22, 0.07));
    p.glassPanel = t.glassPanel;
    p.glassStroke = t.glassStroke;
    p.focusRing = t.focusRing;
    p.placeholder = t.placeholder;

    // Content over pictures and camera video: its background never follows the theme.
    p.mediaScrim = black(0.32);
    p.mediaScrimStrong = black(0.56);
    p.onMedia = white(1.0);
    p.onMediaSecondary = white(0.82);
    p.onMediaFill = white(0.18);
    p.onMediaBorder = white(0.34);
    p.mediaBackground = QColor::fromRgba(0xFF1C1C1E);

    p.segmentTrack = dark ? QColor::fromRgba(0xFF202020) : blend(p.fill, t.elevatedSurface);
    p.segmentThumb = dark ? QColor::fromRgba(0xFF454545) : p.fillStrong;
    return p;
}
