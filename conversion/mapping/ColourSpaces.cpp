/*
 * Turns sRGB bytes into linear light and back, and linear light into OKLab and CIELAB. Both byte
 * directions rest on one decoding curve: it fills the table of linear values and the bounds
 * between neighbouring bytes, so that encoding only looks up bounds and works out no power per
 * call. The bounds are built at the first encoding that needs them.
 */
#include "ColourSpaces.h"

#include <algorithm>
#include <cmath>

namespace {

double decoded(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// The linear values halfway between consecutive bytes: byte b covers
// [Bounds[b], Bounds[b + 1]), Bounds[0] below 0 and Bounds[256] above 1.
struct ByteBounds {
    std::array<float, 257> at;
    // The lowest byte a linear value of each 1/1024 step may have.
    std::array<std::uint8_t, 1025> start;
    ByteBounds() {
        at[0] = -1;
        for (int b = 1; b < 256; ++b)
            at[std::size_t(b)] = float(decoded((b - 0.5) / 255.0));
        at[256] = 2;
        // b carries over from step to step, as the bounds only rise; each start is thus never too
        // high for a value within its step.
        std::size_t b = 0;
        for (std::size_t step = 0; step <= 1024; ++step) {
            float value = float(step) / 1024;
            while (b < 255 && value >= at[b + 1])
                ++b;
            start[step] = std::uint8_t(b);
        }
    }
};

const ByteBounds& byteBounds() {
    static const ByteBounds bounds;
    return bounds;
}

} // namespace

const std::array<float, 256> LinearOfByte = [] {
    std::array<float, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = float(decoded(v / 255.0));
    return table;
}();

LinearRgb LinearOf(std::uint32_t rgb) {
    return {LinearOf(std::uint8_t(rgb >> 16)), LinearOf(std::uint8_t(rgb >> 8)),
            LinearOf(std::uint8_t(rgb))};
}

std::uint8_t SrgbByteOf(float linear) {
    if (!(linear > 0)) // NaN too
        return 0;
    if (linear >= 1)
        return 255;
    const ByteBounds& bounds = byteBounds();
    // Below 1 the step is at most 1023. For 0.0005 it is 0, starting at byte 0; the bounds
    // 0.000152 and 0.000455 are passed, 0.000759 is not, so the result is 2.
    std::size_t b = bounds.start[std::size_t(linear * 1024)];
    while (b < 255 && linear >= bounds.at[b + 1])
        ++b;
    return std::uint8_t(b);
}

std::uint32_t RgbOf(const LinearRgb& c) {
    return std::uint32_t(SrgbByteOf(c.red)) << 16 | std::uint32_t(SrgbByteOf(c.green)) << 8 |
           SrgbByteOf(c.blue);
}

Lab OkLabOf(const LinearRgb& c) {
    const double r = c.red, g = c.green, b = c.blue;
    double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

namespace {

// The branches meet at delta cubed, both giving 6/29. At 0 the straight one gives 4/29, so that
// black's L is 116 * 4/29 - 16 = 0.
double labF(double t) {
    constexpr double delta = 6.0 / 29;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29;
}

} // namespace

Lab CieLabOf(const LinearRgb& c) {
    const double r = c.red, g = c.green, b = c.blue;
    // sRGB's primaries to XYZ, each over the D65 white's.
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    // Not divided, as the white's Y is 1.
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}
