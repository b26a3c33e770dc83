#pragma once
// How true-colour art is mapped into a fixed palette: what "nearest" means,
// whether and how strongly the error is spread over neighbouring pixels, what
// becomes of soft edges, and which entries may be written at all. Part of the
// engine's settings: bpxconv fills it from its options, the window from its
// dialog, and both get the same bytes.

#include <bitset>
#include <cstdint>
#include <optional>

// How near a palette entry is to a colour.
enum class ColourDistance {
    Rgb,      // the squared difference of the 8-bit red, green and blue values
    OkLab,    // Euclidean distance in OKLab
    Ciede2000 // the CIEDE2000 difference of the CIELAB colours (sRGB, D65 white)
};

enum class DitherKind {
    None,          // every pixel its nearest entry
    Ordered,       // a mix of entries chosen by an 8 x 8 threshold matrix
    FloydSteinberg // error diffusion on serpentine rows
};

struct MatteColour {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const MatteColour&) const = default;
};

// Palette entries that may be written, by index.
using AllowedIndices = std::bitset<256>;

struct ColourMapping {
    ColourDistance distance = ColourDistance::Rgb;
    DitherKind dither = DitherKind::None;
    int ditherStrength = 100; // percent of the error spread, 1 to 100
    // Pixels of alpha below this are transparent, the others opaque; none:
    // only alpha 0 is transparent, and partial alpha is a fault.
    std::optional<std::uint8_t> alphaThreshold;
    // An opaque pixel of partial alpha is blended over this colour first;
    // none: its colour is taken as it is.
    std::optional<MatteColour> matte;
    // The entries that may be written (a transparent index aside); all of
    // them when none is set.
    AllowedIndices allowed = AllowedIndices().set();

    bool operator==(const ColourMapping&) const = default;

    // Whether this is the plain rule: least RGB difference among all entries,
    // no dither, partial alpha a fault.
    bool IsPlain() const { return *this == ColourMapping{}; }
};
