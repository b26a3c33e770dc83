/*
 * Converts sRGB bytes to OKLab and back, and builds gradients and hue turns on that pair. The way
 * in makes each channel linear, mixes the three, takes cube roots and mixes again; the way back
 * undoes these steps in reverse order. Results outside the sRGB range are cut channel by channel
 * in channelOf, the last step.
 */
#include "OkLab.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double linearOf(std::uint8_t channel) {
    const double c = channel / 255.0;
    // The sRGB curve is a straight line near black and a power above. Channel 10 is 0.0392 and is
    // divided by 12.92; channel 11 is 0.0431 and takes the power.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t channelOf(double linear) {
    // Mixed colours can fall below 0 or above 1 here and are cut to the ends. A linear 0.5 becomes
    // about 0.735 and so 188.
    const double l = std::clamp(linear, 0.0, 1.0);
    const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

} // namespace

OkLab ToOkLab(const TPaletteEntry& colour) {
    const double r = linearOf(colour.Red), g = linearOf(colour.Green), b = linearOf(colour.Blue);
    // Each row's weights add up to 1, so a grey gives three equal roots; the a and b rows below
    // add up to about 0, which leaves a grey without colour.
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

TPaletteEntry FromOkLab(const OkLab& colour) {
    // The whole-number exponent keeps the sign of a negative sum, where a fractional one would
    // give NaN.
    const double l = std::pow(colour.L + 0.3963377774 * colour.a + 0.2158037573 * colour.b, 3);
    const double m = std::pow(colour.L - 0.1055613458 * colour.a - 0.0638541728 * colour.b, 3);
    const double s = std::pow(colour.L - 0.0894841775 * colour.a - 1.2914855480 * colour.b, 3);
    TPaletteEntry entry;
    entry.Red = channelOf(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s);
    entry.Green = channelOf(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s);
    entry.Blue = channelOf(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s);
    return entry;
}

std::vector<TPaletteEntry> OkLabGradient(const TPaletteEntry& first, const TPaletteEntry& last,
                                         std::size_t count) {
    const OkLab from = ToOkLab(first), to = ToOkLab(last);
    std::vector<TPaletteEntry> steps;
    steps.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A count of 1 would divide by zero, so t stays 0 and gives `first`. A count of 3 gives t
        // = 0, 0.5 and 1.
        const double t = count > 1 ? double(i) / double(count - 1) : 0.0;
        steps.push_back(FromOkLab({from.L + (to.L - from.L) * t, from.a + (to.a - from.a) * t,
                                   from.b + (to.b - from.b) * t}));
    }
    return steps;
}

TPaletteEntry AdjustedInOkLch(const TPaletteEntry& colour, double hueDegrees, double chromaScale,
                              double lightnessScale) {
    const OkLab lab = ToOkLab(colour);
    const double chroma = std::hypot(lab.a, lab.b) * chromaScale;
    // The angle needs no wrapping, since cosine and sine repeat. A grey has almost no chroma, so
    // turning its hue barely changes it.
    const double hue = std::atan2(lab.b, lab.a) + hueDegrees * std::numbers::pi / 180;
    return FromOkLab({std::clamp(lab.L * lightnessScale, 0.0, 1.0), chroma * std::cos(hue),
                      chroma * std::sin(hue)});
}
