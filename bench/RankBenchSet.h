#pragma once
// The palette ranking benchmark's set made in code: palettes laid out as
// game palettes are (ramps of one hue from dark to light, of several lengths,
// some light first, loose colours between), their look-alikes (shuffled,
// shifted by one entry and by 16, darkened, grey) and pictures drawn in them
// (gradients, tiles, outlined shapes shaded along a ramp).

#include "Format_BPX.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rankset {

inline TPaletteEntry rgb(double r, double g, double b) {
    auto byte = [](double v) { return std::uint8_t(std::clamp(v, 0.0, 255.0) + 0.5); };
    TPaletteEntry e;
    e.Red = byte(r);
    e.Green = byte(g);
    e.Blue = byte(b);
    return e;
}

// A ramp of shades at indices start, start + 1, ... (dark first unless
// `lightFirst`).
struct Ramp {
    int start = 0, length = 16;
    bool lightFirst = false;

    std::uint8_t index(int shade) const {
        shade = std::clamp(shade * length / 16, 0, length - 1); // shade 0 to 15
        return std::uint8_t(start + (lightFirst ? length - 1 - shade : shade));
    }
};

// Game palettes differ in layout: ramps of 8 to 32 shades, some light
// first, a few loose colours between them. Index 0 is black.
struct RampPalette {
    TPalette colours{};
    std::vector<Ramp> ramps;
};

inline void hsvInto(TPaletteEntry& entry, double hue, double saturation, double value) {
    const double c = value * saturation, x = c * (1 - std::fabs(std::fmod(hue, 2) - 1));
    const double m = value - c;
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
    entry = rgb((r + m) * 255, (g + m) * 255, (b + m) * 255);
}

inline RampPalette rampPalette(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    static const int lengths[] = {8, 12, 16, 16, 24, 32};
    RampPalette palette;
    int next = 1;
    while (next < 256) {
        if (unit(random) < 0.15) { // a loose colour
            hsvInto(palette.colours[std::size_t(next++)], unit(random) * 6, unit(random),
                    unit(random));
            continue;
        }
        Ramp ramp{next, std::min(lengths[random() % 6], 256 - next), unit(random) < 0.3};
        if (ramp.length < 4)
            break;
        const double hue = unit(random) * 6,
                     saturation = palette.ramps.empty() ? 0 : 0.3 + 0.7 * unit(random);
        const double top = 0.7 + 0.3 * unit(random);
        for (int shade = 0; shade < ramp.length; ++shade) {
            const int at =
                ramp.lightFirst ? ramp.start + ramp.length - 1 - shade : ramp.start + shade;
            hsvInto(palette.colours[std::size_t(at)], hue, saturation,
                    top * (shade + 1) / ramp.length);
        }
        palette.ramps.push_back(ramp);
        next += ramp.length;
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

// Bands of gradients, each along a ramp, with ordered dithering between shades.
inline Picture gradients(const RampPalette& palette, unsigned seed, std::uint32_t side) {
    Picture p{"gradients", side, side, std::vector<std::uint8_t>(std::size_t(side) * side)};
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const std::size_t ramps = palette.ramps.size();
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const Ramp& ramp = palette.ramps[(seed + y * 6 / side * 5) % ramps];
            const int level = int(x * 15 * 16 / side);
            const int shade = level / 16 + (level % 16 > bayer[y % 4][x % 4] ? 1 : 0);
            p.indices[std::size_t(y) * side + x] = ramp.index(shade);
        }
    return p;
}

// Tiles of 32 pixels, each of a ramp: flat, bricks, noise or a gradient.
inline Picture tiles(const RampPalette& palette, unsigned seed, std::uint32_t side) {
    Picture p{"tiles", side, side, std::vector<std::uint8_t>(std::size_t(side) * side)};
    const std::size_t ramps = palette.ramps.size();
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const std::uint32_t tx = x / 32, ty = y / 32, kind = (tx * 7 + ty * 13 + seed) % 4;
            const Ramp& ramp = palette.ramps[(tx * 3 + ty * 5 + seed) % ramps];
            const std::uint32_t noise = ((x * 2654435761u) ^ (y * 40503u)) >> 30;
            int shade = 8;
            if (kind == 1)
                shade = (y % 8 == 0 || (x + (y / 8 % 2) * 4) % 8 == 0) ? 3 : 10;
            else if (kind == 2)
                shade = 6 + int(noise);
            else if (kind == 3)
                shade = int((x % 32 + y % 32) / 4);
            p.indices[std::size_t(y) * side + x] = ramp.index(shade);
        }
    return p;
}

// Balls on a dithered ground, each shaded along its ramp by a light from the
// top left and outlined in black.
inline Picture outlinedShapes(const RampPalette& palette, unsigned seed, std::uint32_t side) {
    Picture p{"shapes", side, side, std::vector<std::uint8_t>(std::size_t(side) * side)};
    std::mt19937 random(seed);
    const std::size_t ramps = palette.ramps.size();
    const Ramp& ground = palette.ramps[seed % ramps];
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            p.indices[std::size_t(y) * side + x] = ground.index(5 + int((x + y) % 2));
    for (int ball = 0; ball < 12; ++ball) {
        const double cx = random() % side, cy = random() % side, r = 8 + random() % (side / 6);
        const Ramp& ramp = palette.ramps[random() % ramps];
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) {
                const double dx = (x - cx) / r, dy = (y - cy) / r, d2 = dx * dx + dy * dy;
                if (d2 > 1)
                    continue;
                std::uint8_t& pixel = p.indices[std::size_t(y) * side + x];
                if (d2 > 0.85) {
                    pixel = 0;
                    continue;
                }
                const double dz = std::sqrt(1 - d2), light = (-dx - dy + dz) / std::sqrt(3.0);
                pixel = ramp.index(int(2 + std::max(0.0, light) * 13));
            }
    }
    return p;
}

} // namespace rankset
