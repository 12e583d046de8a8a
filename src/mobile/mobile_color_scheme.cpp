/*
 * Builds a complete light or dark scheme from one seed colour. The seed becomes a set of palettes,
 * each with a fixed hue and chroma, and each role is one palette read at a fixed tone from 0
 * (black) to 100 (white). The two branches use the same palettes and differ only in the tones.
 */
#include "mobile/mobile_color_scheme.h"

#include "mobile/mobile_material_color.h"

namespace {

QColor mobileTone(const MobileMaterialColor::TonalPalette &palette, int tone)
{
    // tone() returns 0xAARRGGBB, and fromRgba keeps its alpha byte, which is 0xFF for each palette
    // colour.
    return QColor::fromRgba(palette.tone(tone));
}

} // namespace

MobileColorScheme MobileColorScheme::fromSeed(quint32 seed, bool dark)
{
    const MobileMaterialColor::CorePalette core(seed);
    const auto tone = mobileTone;
    MobileColorScheme s;
    s.dark = dark;
    // Contrast comes from the distance between tones: an accent at 80 carries content at 20, and
    // its container at 30 carries content at 90.
    if (dark) {
        s.primary = tone(core.a1, 80);
        s.onPrimary = tone(core.a1, 20);
        s.primaryContainer = tone(core.a1, 30);
        s.onPrimaryContainer = tone(core.a1, 90);
        s.secondary = tone(core.a2, 80);
        s.onSecondary = tone(core.a2, 20);
        s.secondaryContainer = tone(core.a2, 30);
        s.onSecondaryContainer = tone(core.a2, 90);
        s.tertiary = tone(core.a3, 80);
        s.onTertiary = tone(core.a3, 20);
        s.tertiaryContainer = tone(core.a3, 30);
        s.onTertiaryContainer = tone(core.a3, 90);
        s.error = tone(core.error, 80);
        s.onError = tone(core.error, 20);
        s.errorContainer = tone(core.error, 30);
        s.onErrorContainer = tone(core.error, 80);
        // Background and surface share palette and tone, so they are the same colour in a seeded
        // scheme.
        s.background = tone(core.n1, 10);
        s.onBackground = tone(core.n1, 90);
        s.surface = tone(core.n1, 10);
        s.onSurface = tone(core.n1, 90);
        s.surfaceVariant = tone(core.n2, 30);
        s.onSurfaceVariant = tone(core.n2, 80);
        s.outline = tone(core.n2, 60);
        s.outlineVariant = tone(core.n2, 30);
        // Tone 0 takes the grey path in solve() and gives 0xFF000000 whatever the seed.
        s.shadow = tone(core.n1, 0);
        s.scrim = tone(core.n1, 0);
        s.inverseSurface = tone(core.n1, 90);
        s.inverseOnSurface = tone(core.n1, 20);
        // This is the primary tone of the light branch, and the light branch uses 80 in return.
        s.inversePrimary = tone(core.a1, 40);
    } else {
        s.primary = tone(core.a1, 40);
        // Tone 100 is plain white for each palette, so the seed does not tint it.
        s.onPrimary = tone(core.a1, 100);
        s.primaryContainer = tone(core.a1, 90);
        s.onPrimaryContainer = tone(core.a1, 10);
        s.secondary = tone(core.a2, 40);
        s.onSecondary = tone(core.a2, 100);
        s.secondaryContainer = tone(core.a2, 90);
        s.onSecondaryContainer = tone(core.a2, 10);
        s.tertiary = tone(core.a3, 40);
        s.onTertiary = tone(core.a3, 100);
        s.tertiaryContainer = tone(core.a3, 90);
        s.onTertiaryContainer = tone(core.a3, 10);
        s.error = tone(core.error, 40);
        s.onError = tone(core.error, 100);
        s.errorContainer = tone(core.error, 90);
        s.onErrorContainer = tone(core.error, 10);
        // At tone 99 a palette with a yellow hue returns the average of its tones 98 and 100.
        s.background = tone(core.n1, 99);
        s.onBackground = tone(core.n1, 10);
        s.surface = tone(core.n1, 99);
        s.onSurface = tone(core.n1, 10);
        s.surfaceVariant = tone(core.n2, 90);
        s.onSurfaceVariant = tone(core.n2, 30);
        s.outline = tone(core.n2, 50);
        s.outlineVariant = tone(core.n2, 80);
        s.shadow = tone(core.n1, 0);
        s.scrim = tone(core.n1, 0);
        s.inverseSurface = tone(core.n1, 20);
        s.inverseOnSurface = tone(core.n1, 95);
        s.inversePrimary = tone(core.a1, 80);
    }
    return s;
}
