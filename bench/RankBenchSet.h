#pragma once
// The palette ranking benchmark's set made in code: palettes laid out as
// game palettes are (ramps of one hue from dark to light), their look-alikes
// (shuffled, shifted by one entry and by a ramp, darkened, grey) and pictures
// drawn in them (gradients, tiles, outlined shapes shaded along a ramp).

#include "Format_BPX.h"
#include "StructuredArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rankset {

constexpr int Ramps = 16, Shades = 16; // index = ramp * 16 + shade, shade 0 darkest

inline TPaletteEntry rgb(double r, double g, double b) {
    auto byte = [](double v) { return std::uint8_t(std::clamp(v, 0.0, 255.0) + 0.5); };
    TPaletteEntry e;
    e.Red = byte(r);
    e.Green = byte(g);
    e.Blue = byte(b);
    return e;
}

// Ramps of random hue and saturation, each from near black to near white.
inline TPalette rampPalette(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    TPalette palette{};
    for (int ramp = 0; ramp < Ramps; ++ramp) {
        const double hue = unit(random) * 6, saturation = ramp == 0 ? 0 : 0.3 + 0.7 * unit(random);
        const double top = 0.7 + 0.3 * unit(random);
        for (int shade = 0; shade < Shades; ++shade) {
            const double light = top * (shade + 1) / Shades;
            // HSV to RGB
            const double c = light * saturation, x = c * (1 - std::fabs(std::fmod(hue, 2) - 1));
            const double m = light - c;
            double r = 0, g = 0, b = 0;
            switch (int(hue)) {
            case 0:
                r = c, g = x;
                break;
            case 1:
                r = x, g = c;
                break;
            case 2:
                g = c, b = x;
                break;
            case 3:
                g = x, b = c;
                break;
            case 4:
                r = x, b = c;
                break;
            default:
                r = c, b = x;
                break;
            }
            palette[std::size_t(ramp * Shades + shade)] =
                rgb((r + m) * 255, (g + m) * 255, (b + m) * 255);
        }
    }
    return palette;
}

inline TPalette shuffled(TPalette palette, unsigned seed) {
    std::mt19937 random(seed);
    std::shuffle(palette.begin(), palette.end(), random);
    return palette;
}

inline TPalette shifted(const TPalette& palette, std::size_t by) {
    TPalette out;
    for (std::size_t i = 0; i < 256; ++i)
        out[i] = palette[(i + by) % 256];
    return out;
}

inline TPalette darkened(TPalette palette) {
    for (TPaletteEntry& e : palette)
        e = rgb(e.Red * 0.3, e.Green * 0.3, e.Blue * 0.3);
    return palette;
}

inline TPalette greyed(TPalette palette) {
    for (TPaletteEntry& e : palette) {
        const double y = 0.3 * e.Red + 0.59 * e.Green + 0.11 * e.Blue;
        e = rgb(y, y, y);
    }
    return palette;
}

struct Picture {
    std::string name;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> indices;
    std::size_t palette = 0; // the set's palette it was drawn in
};

inline std::uint8_t index(int ramp, int shade) {
    return std::uint8_t(ramp * Shades + std::clamp(shade, 0, Shades - 1));
}

// Bands of gradients, each along a ramp, with ordered dithering between shades.
inline Picture gradients(unsigned seed, std::uint32_t side) {
    Picture p{"gradients", side, side, std::vector<std::uint8_t>(std::size_t(side) * side)};
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const int band = int(y * 6 / side), ramp = int((seed + unsigned(band) * 5) % Ramps);
            const int level = int(x * (Shades - 1) * 16 / side);
            const int shade = level / 16 + (level % 16 > bayer[y % 4][x % 4] ? 1 : 0);
            p.indices[std::size_t(y) * side + x] = index(ramp, shade);
        }
    return p;
}

inline Picture tiles(unsigned seed, std::uint32_t side) {
    Picture p{"tiles", side, side, std::vector<std::uint8_t>(std::size_t(side) * side)};
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            p.indices[std::size_t(y) * side + x] = structuredArtPixel(x + seed * 64, y);
    return p;
}

// Balls on a dithered ground, each shaded along its ramp by a light from the
// top left and outlined in the darkest shade of ramp 0.
inline Picture outlinedShapes(unsigned seed, std::uint32_t side) {
    Picture p{"shapes", side, side, std::vector<std::uint8_t>(std::size_t(side) * side)};
    std::mt19937 random(seed);
    const int ground = int(1 + seed % (Ramps - 1));
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            p.indices[std::size_t(y) * side + x] = index(ground, 5 + int((x + y) % 2));
    for (int ball = 0; ball < 12; ++ball) {
        const double cx = random() % side, cy = random() % side, r = 8 + random() % (side / 6);
        const int ramp = int(1 + random() % (Ramps - 1));
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) {
                const double dx = (x - cx) / r, dy = (y - cy) / r, d2 = dx * dx + dy * dy;
                if (d2 > 1)
                    continue;
                std::uint8_t& pixel = p.indices[std::size_t(y) * side + x];
                if (d2 > 0.85) {
                    pixel = index(0, 0);
                    continue;
                }
                const double dz = std::sqrt(1 - d2), light = (-dx - dy + dz) / std::sqrt(3.0);
                pixel = index(ramp, int(2 + std::max(0.0, light) * 13));
            }
    }
    return p;
}

} // namespace rankset
