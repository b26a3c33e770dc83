#pragma once
// Colours in OKLab and OKLCh (Björn Ottosson's perceptual space): even steps
// between two colours, and a turn of hue with chroma and lightness scaled,
// for editing a palette so that the eye sees what the numbers say.

#include "Format_BPX.h"

#include <vector>

struct OkLab {
    double L = 0; // lightness, 0 to 1
    double a = 0; // green to red
    double b = 0; // blue to yellow
};

// An sRGB colour (its Red, Green, Blue) in OKLab, and back, each channel
// rounded to the nearest of 0 to 255 after clamping; Reserved becomes 0.
OkLab ToOkLab(const TPaletteEntry& colour);
TPaletteEntry FromOkLab(const OkLab& colour);

// `count` colours in even steps in OKLab from `first` to `last`, both
// included (one: `first`).
std::vector<TPaletteEntry> OkLabGradient(const TPaletteEntry& first, const TPaletteEntry& last,
                                         std::size_t count);

// The colour in OKLCh with its hue turned by `hueDegrees`, its chroma times
// `chromaScale` and its lightness times `lightnessScale` (clamped to 0 to 1).
TPaletteEntry AdjustedInOkLch(const TPaletteEntry& colour, double hueDegrees, double chromaScale,
                              double lightnessScale);
