// Which palette a picture was drawn in: the neighbours counted from its
// indices (whole or sampled), and the palettes ranked by how the picture
// looks in each.

#include "PaletteRanking.h"
#include "DrawnArt.h"
#include "MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace palette_ranking_test {

using Indices = Bytes;

TPaletteEntry colour(int red, int green, int blue) {
    TPaletteEntry entry;
    entry.Red = std::uint8_t(red);
    entry.Green = std::uint8_t(green);
    entry.Blue = std::uint8_t(blue);
    return entry;
}

// The ramp colours as a palette.
TPalette rampPalette() {
    const Colours colours = rampColours();
    TPalette palette{};
    for (std::size_t i = 0; i < 256; ++i)
        palette[i] = colour(colours[i].red, colours[i].green, colours[i].blue);
    return palette;
}

Indices drawnArt(std::uint16_t side) {
    return drawnArtPixels(side);
}

NeighbourCounts countsOf(const Indices& pixels, std::uint32_t width) {
    NeighbourCounter counter;
    counter.AddBand(pixels, width);
    return counter.Finish();
}

Indices bpxFile(std::uint16_t width, std::uint16_t height, const Indices& pixels) {
    Indices file = {std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height),
                    std::uint8_t(height >> 8)};
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

TEST(NeighbourCounts, CountEachIndexAndEachTouchingPairOnce) {
    // 1 2 2
    // 1 1 3
    const NeighbourCounts counts = countsOf({1, 2, 2, 1, 1, 3}, 3);
    EXPECT_EQ(counts.pixels, 6u);
    EXPECT_EQ(counts.indexCounts[1], 3u);
    EXPECT_EQ(counts.indexCounts[2], 2u);
    EXPECT_EQ(counts.indexCounts[3], 1u);
    // 1-2: side by side once, one above the other once; 1-3 side by side,
    // 2-3 one above the other; 1-1 and 2-2 are no pairs.
    struct Expected {
        int low, high;
        std::uint64_t count;
    };
    const Expected expected[] = {{1, 2, 2}, {1, 3, 1}, {2, 3, 1}};
    ASSERT_EQ(counts.pairs.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(counts.pairs[i].low, expected[i].low) << i;
        EXPECT_EQ(counts.pairs[i].high, expected[i].high) << i;
        EXPECT_EQ(counts.pairs[i].count, expected[i].count) << i;
    }
}

TEST(NeighbourCounts, ReadFromABpxStreamAsFromMemory) {
    const Indices pixels = drawnArt(120);
    TMemoryStream stream;
    const Indices file = bpxFile(120, 120, pixels);
    stream.WriteBuffer(file.data(), file.size());
    stream.SetPosition(0);
    NeighbourCounts counts;
    ASSERT_TRUE(CountNeighbours(stream, counts));
    const NeighbourCounts expected = countsOf(pixels, 120);
    EXPECT_EQ(counts.indexCounts, expected.indexCounts);
    ASSERT_EQ(counts.pairs.size(), expected.pairs.size());
    for (std::size_t i = 0; i < counts.pairs.size(); ++i)
        EXPECT_EQ(counts.pairs[i].count, expected.pairs[i].count) << i;
}

TEST(NeighbourCounts, ALargePictureIsSampledWithinTheBudget) {
    const std::uint16_t width = 4096, height = 4096; // 16 M pixels, 4 × the budget
    Indices pixels(std::size_t(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t((i / width) % 7 == 0 ? 9 : 4); // every 7th row of index 9
    TMemoryStream stream;
    const Indices file = bpxFile(width, height, pixels);
    stream.WriteBuffer(file.data(), file.size());
    stream.SetPosition(0);
    NeighbourCounts counts;
    ASSERT_TRUE(CountNeighbours(stream, counts));
    EXPECT_LE(counts.pixels, MaxCountedPixels);
    EXPECT_GE(counts.pixels, MaxCountedPixels / 2);
    // Bands spread over the height meet both indices and their borders.
    EXPECT_GT(counts.indexCounts[9], 0u);
    EXPECT_GT(counts.indexCounts[4], counts.indexCounts[9]);
    ASSERT_EQ(counts.pairs.size(), 1u);
    EXPECT_EQ(counts.pairs[0].low, 4);
    EXPECT_EQ(counts.pairs[0].high, 9);
}

TEST(NeighbourCounts, AStreamThatIsNoBpxImageIsRefused) {
    for (const Indices& file : {Indices{1, 0}, Indices{2, 0, 2, 0, 1, 2, 3}}) {
        TMemoryStream stream;
        stream.WriteBuffer(file.data(), file.size());
        stream.SetPosition(0);
        NeighbourCounts counts;
        counts.pixels = 77;
        EXPECT_FALSE(CountNeighbours(stream, counts));
        EXPECT_EQ(counts.pixels, 77u); // untouched
    }
}

struct LookAlike {
    const char* name;
    TPalette (*make)(const TPalette&);
};

TPalette shuffled(const TPalette& palette) {
    TPalette out = palette;
    std::mt19937 random(7);
    std::shuffle(out.begin(), out.end(), random);
    return out;
}
TPalette shiftedByOne(const TPalette& palette) {
    TPalette out;
    for (std::size_t i = 0; i < 256; ++i)
        out[i] = palette[(i + 1) % 256];
    return out;
}
TPalette unrelated(const TPalette&) {
    TPalette out;
    std::mt19937 random(11);
    for (TPaletteEntry& entry : out)
        entry = colour(int(random() % 256), int(random() % 256), int(random() % 256));
    return out;
}
TPalette darkened(const TPalette& palette) {
    TPalette out = palette;
    for (std::size_t i = 0; i < 256; ++i)
        out[i] = colour(palette[i].Red / 4, palette[i].Green / 4, palette[i].Blue / 4);
    return out;
}
TPalette greyRamp(const TPalette&) {
    TPalette out;
    for (std::size_t i = 0; i < 256; ++i)
        out[i] = colour(int(i), int(i), int(i));
    return out;
}
TPalette allBlack(const TPalette&) {
    return TPalette{};
}
// A palette file of 64 colours: every later index black.
TPalette firstQuarterOnly(const TPalette& palette) {
    TPalette out{};
    std::copy_n(palette.begin(), 64, out.begin());
    return out;
}
// The picture's colours sorted by brightness: any index runs smoothly into
// the next, as in a palette made by reducing a photograph.
TPalette sortedByBrightness(const TPalette& palette) {
    TPalette out = palette;
    std::stable_sort(out.begin(), out.end(), [](const TPaletteEntry& a, const TPaletteEntry& b) {
        return 3 * a.Red + 6 * a.Green + a.Blue < 3 * b.Red + 6 * b.Green + b.Blue;
    });
    return out;
}

class PaletteRank : public ::testing::TestWithParam<LookAlike> {};

TEST_P(PaletteRank, ThePictureBeatsItsLookAlikeInItsOwnPalette) {
    const NeighbourCounts counts = countsOf(drawnArt(120), 120);
    const TPalette own = rampPalette();
    const TPalette other = GetParam().make(own);
    EXPECT_LT(ScorePalette(counts, own), ScorePalette(counts, other));
    const std::vector<TPalette> list = {other, own};
    const std::vector<RankedPalette> ranked = RankPalettes(counts, list);
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].palette, 1u);
    EXPECT_EQ(ranked[1].palette, 0u);
    EXPECT_LE(ranked[0].score, ranked[1].score);
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, PaletteRank,
    ::testing::Values(LookAlike{"shuffled", shuffled}, LookAlike{"shifted", shiftedByOne},
                      LookAlike{"unrelated", unrelated}, LookAlike{"darkened", darkened},
                      LookAlike{"greyRamp", greyRamp}, LookAlike{"allBlack", allBlack},
                      LookAlike{"firstQuarterOnly", firstQuarterOnly},
                      LookAlike{"sortedByBrightness", sortedByBrightness}),
    [](const auto& info) { return std::string(info.param.name); });

// Tiles of every ramp, each a dark frame, a middle body and a light diamond:
// contrasts the art chose, which no palette shows as near colours.
Indices framedTiles(std::uint16_t side) {
    Indices pixels(std::size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int tx = x % 16, ty = y % 16, ramp = (x / 16 * 5 + y / 16 * 3) % 16;
            const int shade = tx == 0 || ty == 0                        ? 2
                              : std::abs(tx - 8) + std::abs(ty - 8) < 5 ? 15
                                                                        : 9;
            pixels[std::size_t(y) * side + std::size_t(x)] = std::uint8_t(ramp * 16 + shade);
        }
    return pixels;
}

TEST(PaletteRankFramedTiles, APaletteThatBlackensMostIndicesComesLast) {
    // Black for three ramps in four hides their frames, bodies and
    // diamonds: neighbours of different index, one colour.
    const NeighbourCounts counts = countsOf(framedTiles(160), 160);
    const TPalette own = rampPalette();
    const std::vector<TPalette> list = {firstQuarterOnly(own), greyRamp(own), own};
    const std::vector<RankedPalette> ranked = RankPalettes(counts, list);
    EXPECT_EQ(ranked.front().palette, 2u);
    EXPECT_EQ(ranked.back().palette, 0u);
}

// Fits worked out by hand from the rule: for each pair of neighbours, where
// each colour stands among the picture's colours by distance from the other
// (0 the nearest, 1 the farthest, ties in the middle, two indices of one
// colour the farthest), the pair's mean, the pairs' mean doubled; plus the
// share of colours whose nearest colour never touches them; halved, in
// percent. Without the comparison with the picture moved through the palette
// and without the preference for contrast, which the look-alikes above and
// below judge.
double fitAlone(const NeighbourCounts& counts, const TPalette& palette) {
    const NeighbourFit fit = FitNeighbours(counts, palette);
    return 100 * (fit.nearness + fit.apart) / 2;
}
struct HandScore {
    const char* name;
    Indices pixels;
    std::uint32_t width;
    TPalette palette;
    double expected;
};

TPalette blackGreyWhite() {
    TPalette palette{};
    palette[1] = colour(0, 0, 0);
    palette[2] = colour(100, 100, 100);
    palette[3] = colour(255, 255, 255);
    return palette;
}

TPalette blackGreyWhiteAndGrey() {
    TPalette palette = blackGreyWhite();
    palette[4] = colour(100, 100, 110);
    return palette;
}

// 150 indices, each beside every other: pairs enough (over 64 a colour)
// that each colour's distances are sorted once rather than counted for every
// pair.
Indices everyPairOf150() {
    Indices pixels;
    for (std::uint8_t a = 0; a < 150; ++a)
        for (std::uint8_t b = 0; b < 150; ++b)
            if (a != b)
                pixels.insert(pixels.end(), {std::uint8_t(a + 1), std::uint8_t(b + 1)});
    return pixels;
}

TPalette oneGrey() {
    TPalette palette;
    palette.fill(colour(90, 90, 90));
    return palette;
}

class PaletteScoreByHand : public ::testing::TestWithParam<HandScore> {};

TEST_P(PaletteScoreByHand, IsTheRuleWorkedOut) {
    const HandScore& c = GetParam();
    EXPECT_NEAR(fitAlone(countsOf(c.pixels, c.width), c.palette), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteScoreByHand,
    ::testing::Values(
        // 1 2 3 in black, grey, white: 1-2 each the other's nearest (0);
        // 2-3: 3 is grey's farthest (1), grey is white's nearest (0): 0.5.
        // Mean 0.25, doubled 0.5; every nearest colour touches: 0.
        HandScore{"blackGreyWhite", {1, 2, 3}, 3, blackGreyWhite(), 25},
        // One colour for all: every edge hidden, the farthest (1), doubled
        // 2; each colour's nearest touches it: (2 + 0) / 2.
        HandScore{"allTiedSorted", everyPairOf150(), 2, oneGrey(), 100},
        HandScore{"allTiedCounted", {1, 2, 3, 2}, 4, oneGrey(), 100},
        // 2 1 3 4, 4 a grey beside grey 2 (distance 100): 1-2 is black's
        // nearest (0) and grey's second (0.5); 1-3 each the other's farthest
        // (1); 3-4 white's nearest (0), 4's farthest (1). Mean (0.25 + 1 +
        // 0.5) / 3, doubled 7 / 6; 2 and 4, each the other's nearest, never
        // touch: 2 of 4 apart. (7 / 6 + 1 / 2) / 2 = 5 / 6.
        HandScore{"nearestApart", {2, 1, 3, 4}, 4, blackGreyWhiteAndGrey(), 250.0 / 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RankPalettesOrder, EqualScoresKeepTheListsOrder) {
    const NeighbourCounts counts = countsOf(Indices(64, 5), 8); // one index: nothing to judge
    const std::vector<TPalette> list(3, rampPalette());
    const std::vector<RankedPalette> ranked = RankPalettes(counts, list);
    ASSERT_EQ(ranked.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ranked[i].palette, i);
        EXPECT_EQ(ranked[i].score, 100);
    }
}

} // namespace palette_ranking_test
