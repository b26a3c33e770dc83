/*
 * Computes a palette of ramps, a picture that uses it, and altered copies of a palette. The
 * picture holds indices only, and its ramp * 16 + shade layout must match the one in rampColours.
 * Everything is computed from constants and arguments, without files.
 */
#include "DrawnArt.h"

#include <algorithm>
#include <random>

Colours rampColours() {
    static const int hues[16][3] = {
        {2, 2, 2}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 2, 0}, {0, 2, 2}, {2, 0, 2}, {2, 1, 0},
        {0, 2, 1}, {1, 0, 2}, {2, 0, 1}, {1, 2, 0}, {0, 1, 2}, {2, 2, 1}, {1, 2, 2}, {2, 1, 2}};
    Colours colours{};
    for (int ramp = 0; ramp < 16; ++ramp)
        for (int shade = 0; shade < 16; ++shade) {
            // Runs from 15 at shade 0 to 255 at shade 15; a hue part of 2 takes all of it, 1 half,
            // 0 none.
            const int light = (shade + 1) * 255 / 16;
            const int* hue = hues[ramp];
            colours[std::size_t(ramp * 16 + shade)] = {std::uint8_t(light * hue[0] / 2),
                                                       std::uint8_t(light * hue[1] / 2),
                                                       std::uint8_t(light * hue[2] / 2)};
        }
    return colours;
}

Bytes drawnArtPixels(std::uint16_t side) {
    Bytes pixels(std::size_t(side) * side);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            pixels[y * side + x] = std::uint8_t(2 * 16 + 4 + (x + y) % 2);
    for (std::uint32_t ball = 0; ball < 9; ++ball) {
        // Centres lie at 20, 60 and 100 both ways, so with radius 16 the last ball ends at 116.
        // The balls use ramps 3 to 11, apart from the ground's.
        const double cx = 20 + (ball % 3) * 40, cy = 20 + (ball / 3) * 40, r = 16;
        const int ramp = int(3 + ball);
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) {
                const double dx = (x - cx) / r, dy = (y - cy) / r, d2 = dx * dx + dy * dy;
                if (d2 > 1)
                    continue;
                // Brightest near the middle and lighter to the upper left: dx = dy = -0.5 gives
                // 10, while +0.5 gives 5.
                const int shade = int(15 * (1 - d2) * (1 - (dx + dy) / 3));
                pixels[y * side + x] =
                    std::uint8_t(d2 > 0.8 ? 0 : ramp * 16 + std::clamp(shade, 0, 15));
            }
    }
    return pixels;
}

Colours shuffledColours(Colours colours) {
    // The fixed seed makes the shuffle the same in every run.
    std::mt19937 random(5);
    std::shuffle(colours.begin(), colours.end(), random);
    return colours;
}

Colours shiftedColours(const Colours& colours, std::size_t by) {
    Colours out;
    // With `by` 16, index 0 takes colour 16 and the last sixteen indices wrap round to colours 0
    // to 15.
    for (std::size_t i = 0; i < colours.size(); ++i)
        out[i] = colours[(i + by) % colours.size()];
    return out;
}
