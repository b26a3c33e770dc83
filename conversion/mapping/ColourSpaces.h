#pragma once
// The colour spaces of the mapping. Pixels are sRGB bytes; light adds up in
// linear light, where blending and spread error are worked out; nearness is
// judged in OKLab or CIELAB (D65 white, the white of sRGB).

#include <array>
#include <cstdint>

struct LinearRgb {
    float red = 0, green = 0, blue = 0;
};

struct Lab {
    double L = 0, a = 0, b = 0;
};

// Each sRGB byte in linear light, 0 to 1.
extern const std::array<float, 256> LinearOfByte;

inline float LinearOf(std::uint8_t value) {
    return LinearOfByte[value];
}

LinearRgb LinearOf(std::uint32_t rgb);

// The sRGB byte whose value is nearest to the linear value once encoded
// (values outside 0 to 1 clamped); rounds as the encoding does.
std::uint8_t SrgbByteOf(float linear);

// 0xRRGGBB of the linear colour, each part by SrgbByteOf.
std::uint32_t RgbOf(const LinearRgb& colour);

// Relative luminance (Y) of the linear colour.
inline float LuminanceOf(const LinearRgb& c) {
    return 0.2126729f * c.red + 0.7151522f * c.green + 0.0721750f * c.blue;
}

// Ottosson's OKLab of a linear sRGB colour.
Lab OkLabOf(const LinearRgb& colour);

// CIELAB of a linear sRGB colour, D65 white.
Lab CieLabOf(const LinearRgb& colour);
