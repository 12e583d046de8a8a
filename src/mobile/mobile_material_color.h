#pragma once

#include <QtGlobal>

// The Material colour system's hue-chroma-tone space (CAM16 hue and chroma, L* tone) and
// its tonal palettes, as published with the Material colour utilities: a palette keeps a
// hue and a chroma and gives the sRGB colour of any tone, the closest in-gamut colour
// when the chroma cannot be reached at that tone.
namespace MobileMaterialColor {

struct HueChroma {
    double hue = 0;
    double chroma = 0;
};

// The CAM16 hue (degrees) and chroma of an ARGB colour under the standard viewing
// conditions.
HueChroma hueChromaOf(quint32 argb);

// The opaque ARGB colour of that hue, chroma and L* tone (0..100).
quint32 solve(double hue, double chroma, double tone);

class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
    // Tone 99 of a yellow hue is the mean of tones 98 and 100 (its own solution looks
    // greenish).
    quint32 tone(int tone) const;

private:
    double hue_;
    double chroma_;
};

// The five key palettes and the error palette a seed colour gives.
struct CorePalette {
    explicit CorePalette(quint32 seed);
    explicit CorePalette(HueChroma seed);
    TonalPalette a1;
    TonalPalette a2;
    TonalPalette a3;
    TonalPalette n1;
    TonalPalette n2;
    TonalPalette error;
};

} // namespace MobileMaterialColor
