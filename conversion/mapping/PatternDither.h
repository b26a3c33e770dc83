#pragma once
// Ordered dithering into an arbitrary palette by patterns, as Knoll and
// Yliluoma publish it: for each colour, a short list of entries whose mix
// gives the colour (each the nearest entry, by the distance asked for, to
// the colour plus half the error the ones before it left, in linear light),
// sorted by luminance; an 8 x 8 threshold matrix then picks one of them at
// each pixel, each entry of the list taking 4 of its 64 thresholds. A
// pattern is made once for each colour met and kept. Adding the matrix's
// offset to the colour before one search, as ffmpeg's "bayer" does, cannot
// reach the mixes of an irregular palette; these patterns can.

#include "PaletteSearch.h"

#include <array>
#include <cstdint>
#include <vector>

class PatternDither {
public:
    // How many entries make a pattern: each covers 64 / Candidates of the
    // matrix's thresholds.
    static constexpr int Candidates = 16;

    // The share of the error so far that each choice makes up for (times the
    // strength). All of it sends the choices far out from the colour and
    // back, and a mix of far colours leaves a coarse pattern that shows; half
    // keeps them near it while the mix still comes out close to the colour.
    static constexpr float CarriedShare = 0.5f;

    // `strength`, 0 to 1: how much of CarriedShare is carried into the next
    // choice (0: every entry of a pattern the colour's nearest).
    PatternDither(PaletteSearch& search, float strength) : search_(search), strength_(strength) {}

    // The entry for the colour at (x, y).
    std::uint8_t At(std::uint32_t rgb, std::uint32_t x, std::uint32_t y) {
        return PatternOf(rgb)[Threshold(x, y) * Candidates / 64];
    }

    // The matrix's threshold at (x, y): 0 to 63, each once in every 8 x 8
    // square, neighbours far apart in order.
    static int Threshold(std::uint32_t x, std::uint32_t y);

private:
    using Pattern = std::array<std::uint8_t, Candidates>;
    const Pattern& PatternOf(std::uint32_t rgb);
    Pattern MakePattern(std::uint32_t rgb) const;
    void Grow();

    // The patterns made so far, by colour, in one open-addressed table (a
    // colour and its pattern side by side: one look in memory per pixel).
    struct Slot {
        std::uint32_t key = 0; // colour + 1; 0 = empty
        Pattern pattern{};
    };
    static std::size_t SlotOf(std::uint32_t rgb, std::size_t mask) {
        return std::size_t((rgb * 2654435761u) ^ (rgb >> 13)) & mask;
    }

    PaletteSearch& search_;
    float strength_;
    std::vector<Slot> slots_ = std::vector<Slot>(1 << 12); // a power of two
    std::size_t used_ = 0;
};
