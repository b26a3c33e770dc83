#pragma once
// Ordered dithering into an arbitrary palette by patterns: for each colour, a
// mix of entries in 64ths, sorted by luminance, each entry taking its share of
// an 8 x 8 threshold matrix's 64 thresholds in turn. Adding the matrix's
// offset to the colour before one search, as ffmpeg's "bayer" does, cannot
// reach the mixes of an irregular palette; these patterns can.
//
// Which mix is best depends on the colour. A mix that gives the colour
// exactly may need entries far from it, whose dots show as a coarse pattern;
// one that stays near the colour's nearest entry leaves its colour a little
// off. So each colour gets a few kinds of mix, and the one whose flat tile,
// blurred as the eye blurs it from a distance, comes nearest the colour:
//   - the nearest entry alone;
//   - the least spread mixes (LeastSpreadMix) that go a quarter, half, three
//     quarters and all the way from the nearest entry to the colour;
//   - Knoll's pattern: 16 entries, each the nearest to the colour plus half
//     the error the ones before it left.
// A pattern is made once for each colour and kept until another colour takes
// its slot.
// The least spread mixes cost a few linear programmes per colour: a picture
// of millions of colours takes several times as long as with Knoll's
// patterns alone.

#include "PaletteSearch.h"

#include <array>
#include <cstdint>
#include <vector>

class PatternDither {
public:
    // `strength`, 0 to 1: how far from the colour's nearest entry towards the
    // colour itself the mix aims (0: the nearest entry everywhere).
    PatternDither(PaletteSearch& search, float strength);

    // The entry for the colour at (x, y).
    std::uint8_t At(std::uint32_t rgb, std::uint32_t x, std::uint32_t y) {
        return PatternOf(rgb)[std::size_t(Threshold(x, y))];
    }

    // The matrix's threshold at (x, y): 0 to 63, each once in every 8 x 8
    // square, neighbours far apart in order.
    static int Threshold(std::uint32_t x, std::uint32_t y);

private:
    using Pattern = std::array<std::uint8_t, 64>;          // the entry at each threshold
    using Mix = std::vector<std::pair<std::uint8_t, int>>; // entry, 64ths
    const Pattern& PatternOf(std::uint32_t rgb);
    Pattern MakePattern(std::uint32_t rgb) const;
    std::vector<std::uint8_t> CandidatesFor(const LinearRgb& colour, std::uint8_t nearest) const;
    Mix MixOf(std::vector<std::pair<std::uint8_t, double>> weights) const;
    Mix LeastSpread(const std::vector<std::uint8_t>& candidates, const LinearRgb& goal) const;
    Mix Knoll(const LinearRgb& goal, float share) const;

    // The patterns by colour, one slot for each colour's hash: a colour met
    // again soon is looked up, one that meets another's slot is made again.
    // Bounded, where a picture can have millions of colours.
    struct Slot {
        std::uint32_t key = 0; // colour + 1; 0 = empty
        Pattern pattern{};
    };
    static constexpr int SlotBits = 17;
    static constexpr std::size_t Slots = std::size_t(1) << SlotBits;
    static std::size_t SlotOf(std::uint32_t rgb) {
        return std::size_t((rgb * 2654435761u) >> (32 - SlotBits));
    }

    PaletteSearch& search_;
    float strength_;
    std::vector<Lab> lab_; // CIELAB of each entry, by index
    std::vector<Slot> slots_;
};
