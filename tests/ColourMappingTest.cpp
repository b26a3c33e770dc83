// The colour mapping engine on its own: CIEDE2000 against Sharma, Wu and
// Dalal's published pairs, the nearest entry against a search of every entry
// by each distance, the least spread mix of entries for a colour, the lists
// of indices, and a whole picture mapped for the window (cancelled, refused,
// its rows as they come).

#include "Ciede2000.h"
#include "ColourSpaces.h"
#include "IndexList.h"
#include "LeastSpreadMix.h"
#include "PaletteSearch.h"
#include "PictureMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace colour_mapping_test {

// ---- CIEDE2000 ----

struct Ciede2000Pair {
    Lab first, second;
    double difference; // as published, 4 decimals
};

// Sharma, Wu and Dalal, "The CIEDE2000 color-difference formula:
// implementation notes, supplementary test data, and mathematical
// observations" (2005), table 1: the pairs that test the hue angles, their
// means and differences near the turns of the circle, neutral colours and
// the weights.
const Ciede2000Pair kSharmaPairs[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(Ciede2000, GivesThePublishedDifferenceOfEveryTestPairBothWays) {
    for (std::size_t i = 0; i < std::size(kSharmaPairs); ++i) {
        const Ciede2000Pair& pair = kSharmaPairs[i];
        EXPECT_NEAR(Ciede2000(pair.first, pair.second), pair.difference, 0.5e-4)
            << "pair " << i + 1;
        EXPECT_NEAR(Ciede2000(pair.second, pair.first), pair.difference, 0.5e-4)
            << "pair " << i + 1 << " reversed";
    }
}

TEST(ColourSpaces, WhiteAndBlackAreTheEndsOfLightness) {
    const LinearRgb white = LinearOf(0xFFFFFFu), black = LinearOf(0x000000u);
    EXPECT_NEAR(CieLabOf(white).L, 100, 1e-3);
    EXPECT_NEAR(CieLabOf(white).a, 0, 1e-3);
    EXPECT_NEAR(CieLabOf(white).b, 0, 1e-3);
    EXPECT_NEAR(CieLabOf(black).L, 0, 1e-9);
    EXPECT_NEAR(OkLabOf(white).L, 1, 1e-4);
    EXPECT_NEAR(OkLabOf(white).a, 0, 1e-4);
    EXPECT_NEAR(OkLabOf(white).b, 0, 1e-4);
}

// Every byte comes back from linear light as itself, and a linear value
// goes to the byte whose encoding is nearest.
TEST(ColourSpaces, BytesComeBackFromLinearLight) {
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(SrgbByteOf(LinearOf(std::uint8_t(v))), v) << v;
    for (int step = 0; step <= 1000; ++step) {
        double linear = step / 1000.0;
        double encoded =
            linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        double exact = encoded * 255;
        int got = SrgbByteOf(float(linear));
        EXPECT_LE(std::fabs(got - exact), 0.5 + 1e-3) << linear;
    }
    EXPECT_EQ(SrgbByteOf(-0.5f), 0);
    EXPECT_EQ(SrgbByteOf(1.5f), 255);
}

// ---- the nearest entry ----

// Palettes drawn at random, some with repeated colours and a lightness range
// cut short, for the search's ties and its pruning.
TPalette randomPalette(std::mt19937& random, bool repeats) {
    TPalette palette{};
    std::uniform_int_distribution<int> byte(0, 255);
    for (TPaletteEntry& e : palette)
        e = {std::uint8_t(byte(random)), std::uint8_t(byte(random)), std::uint8_t(byte(random)), 0};
    if (repeats)
        for (int i = 0; i < 256; i += 7)
            palette[std::size_t(i)] = palette[std::size_t(255 - i)];
    return palette;
}

std::uint32_t rgbOf(const TPaletteEntry& e) {
    return std::uint32_t(e.Red) << 16 | std::uint32_t(e.Green) << 8 | e.Blue;
}

// Colours that change a little from one to the next, as along a picture's
// rows, with a jump now and then: a search that starts from the entry it
// found last is tried from near starts as well as far ones.
std::vector<std::uint32_t> walkOf(std::mt19937& random, int count) {
    std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
    std::uniform_int_distribution<int> step(-12, 12), channel(0, 2);
    std::vector<std::uint32_t> colours;
    std::uint32_t rgb = 0;
    for (int i = 0; i < count; ++i) {
        if (i % 40 == 0) {
            rgb = colour(random);
        } else {
            const int shift = channel(random) * 8;
            const int value = std::clamp(int((rgb >> shift) & 0xFF) + step(random), 0, 255);
            rgb = (rgb & ~(0xFFu << shift)) | std::uint32_t(value) << shift;
        }
        colours.push_back(rgb);
    }
    return colours;
}

// The distance as defined, computed for one pair.
double distanceOf(ColourDistance distance, std::uint32_t colour, const TPaletteEntry& entry) {
    const LinearRgb x = LinearOf(colour), y = LinearOf(rgbOf(entry));
    switch (distance) {
    case ColourDistance::Rgb: {
        double dr = double(colour >> 16) - entry.Red,
               dg = double((colour >> 8) & 0xFF) - entry.Green,
               db = double(colour & 0xFF) - entry.Blue;
        return dr * dr + dg * dg + db * db;
    }
    case ColourDistance::OkLab: {
        Lab p = OkLabOf(x), q = OkLabOf(y);
        return (p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
    }
    case ColourDistance::Ciede2000:
        return Ciede2000(CieLabOf(x), CieLabOf(y));
    }
    return 0;
}

struct SearchCase {
    const char* name;
    ColourDistance distance;
    const char* indices; // the allowed entries
    bool repeats;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class NearestEntry : public ::testing::TestWithParam<SearchCase> {};

// Every entry's distance worked out: the search's choice is the least, and
// of the least the lowest allowed index; a colour of an allowed entry gets
// the lowest allowed index of that colour.
TEST_P(NearestEntry, IsTheLeastOfAllAllowedEntriesLowestIndexFirst) {
    const SearchCase& c = GetParam();
    std::mt19937 random(12345);
    const AllowedIndices allowed = *ParseIndexList(c.indices);
    for (int round = 0; round < 4; ++round) {
        const TPalette palette = randomPalette(random, c.repeats);
        PaletteSearch search(palette, c.distance, allowed);
        std::vector<std::uint32_t> colours;
        std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
        for (int i = 0; i < 300; ++i)
            colours.push_back(colour(random));
        for (int i = 0; i < 256; i += 5)
            colours.push_back(rgbOf(palette[std::size_t(i)]));
        for (std::uint32_t rgb : walkOf(random, 2000))
            colours.push_back(rgb);
        for (std::uint32_t rgb : colours) {
            int best = -1;
            double bestDistance = 0;
            for (int i = 0; i < 256; ++i) {
                if (!allowed[std::size_t(i)])
                    continue;
                double d = distanceOf(c.distance, rgb, palette[std::size_t(i)]);
                if (best < 0 || d < bestDistance) {
                    best = i;
                    bestDistance = d;
                }
            }
            ASSERT_EQ(search.Find(rgb), best) << std::hex << "colour " << rgb << " round " << round;
            ASSERT_EQ(search.Nearest(rgb), best) << std::hex << "colour " << rgb;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Distances, NearestEntry,
    ::testing::Values(
        SearchCase{"rgb", ColourDistance::Rgb, "0-255", true},
        SearchCase{"rgb_some_entries", ColourDistance::Rgb, "16-31,48-200", true},
        SearchCase{"oklab", ColourDistance::OkLab, "0-255", true},
        SearchCase{"oklab_some_entries", ColourDistance::OkLab, "1-223", false},
        SearchCase{"ciede2000", ColourDistance::Ciede2000, "0-255", true},
        SearchCase{"ciede2000_distinct", ColourDistance::Ciede2000, "0-255", false},
        SearchCase{"ciede2000_some_entries", ColourDistance::Ciede2000, "0,7,100-140,250", true},
        SearchCase{"ciede2000_few_entries", ColourDistance::Ciede2000, "3,40,90,171,200", false},
        SearchCase{"ciede2000_one_entry", ColourDistance::Ciede2000, "77", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Without nearest colours asked for, a colour that is no allowed entry has
// no index, even when an entry not allowed has it exactly.
TEST(NearestEntry, WithoutNearestOnlyAllowedExactColoursAreFound) {
    TPalette palette{};
    palette[3] = palette[9] = TPaletteEntry{.Blue = 30, .Green = 20, .Red = 10};
    palette[12] = TPaletteEntry{.Red = 200};
    PaletteSearch exactOnly(palette, ColourDistance::Rgb, *ParseIndexList("4-255"), false);
    EXPECT_EQ(exactOnly.Find(0x0A141E), 9);
    EXPECT_EQ(exactOnly.Find(0xC80000), 12);
    EXPECT_EQ(exactOnly.Find(0xC80001), -1);
}

// ---- lists of indices ----

// ---- the least spread mix ----

struct MixCase {
    const char* name;
    std::vector<LinearRgb> entries;
    LinearRgb goal;
    std::vector<std::size_t> used; // the entries that may have weight
    bool reachable;                // whether a mix gives the goal exactly
};

void PrintTo(const MixCase& c, std::ostream* os) {
    *os << c.name;
}

class LeastSpread : public ::testing::TestWithParam<MixCase> {};

// Costs are the squared distances from the goal, as the dither gives them.
TEST_P(LeastSpread, GivesTheGoalFromTheNearestEntriesThatCan) {
    const MixCase& c = GetParam();
    std::vector<MixCandidate> candidates;
    for (const LinearRgb& e : c.entries) {
        const double r = e.red - c.goal.red, g = e.green - c.goal.green, b = e.blue - c.goal.blue;
        candidates.push_back({e, r * r + g * g + b * b});
    }
    // The search starts from the nearest entry, as the dither starts it.
    std::size_t start = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i)
        if (candidates[i].cost < candidates[start].cost)
            start = i;
    const std::vector<double> weights = LeastSpreadMix(candidates, c.goal, start);
    ASSERT_EQ(weights.size(), c.entries.size());
    double total = 0;
    LinearRgb mean;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        EXPECT_GE(weights[i], 0) << i;
        if (std::find(c.used.begin(), c.used.end(), i) == c.used.end())
            EXPECT_LT(weights[i], 1e-9) << "entry " << i << " has weight";
        total += weights[i];
        mean.red += float(weights[i]) * c.entries[i].red;
        mean.green += float(weights[i]) * c.entries[i].green;
        mean.blue += float(weights[i]) * c.entries[i].blue;
    }
    EXPECT_NEAR(total, 1, 1e-9);
    if (c.reachable) {
        EXPECT_NEAR(mean.red, c.goal.red, 1e-6);
        EXPECT_NEAR(mean.green, c.goal.green, 1e-6);
        EXPECT_NEAR(mean.blue, c.goal.blue, 1e-6);
    }
}

const LinearRgb kBlack{0, 0, 0}, kWhite{1, 1, 1}, kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};
LinearRgb grey(float v) {
    return {v, v, v};
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, LeastSpread,
    ::testing::Values(
        MixCase{"half_way_from_black_to_white", {kBlack, kWhite}, grey(0.5f), {0, 1}, true},
        MixCase{"an_entry_itself", {kBlack, grey(0.3f), kWhite}, grey(0.3f), {1}, true},
        // Black and white give 0.5 too, but the greys beside it spread less.
        MixCase{"the_nearest_greys_not_the_ends",
                {kBlack, grey(0.25f), grey(0.75f), kWhite},
                grey(0.5f),
                {1, 2},
                true},
        MixCase{"a_colour_inside_the_primaries",
                {kBlack, kRed, kGreen, kBlue, kWhite},
                {0.2f, 0.3f, 0.1f},
                {0, 1, 2, 3, 4},
                true},
        // Out of the greys' reach: the weights still make a mix.
        MixCase{"red_from_greys_only", {kBlack, grey(0.5f), kWhite}, kRed, {0, 1, 2}, false},
        // Many entries in one plane, as a regular palette has: no cycling.
        MixCase{"a_flat_grid",
                {grey(0), {0.5f, 0, 0}, {0, 0.5f, 0}, {0.5f, 0.5f, 0}, {1, 0, 0}, {0, 1, 0},
                 {1, 0.5f, 0}, {0.5f, 1, 0}, {1, 1, 0}},
                {0.6f, 0.7f, 0},
                {3, 6, 7, 8},
                true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ListCase {
    const char* text;
    std::vector<std::pair<int, int>> ranges; // empty: refused
};

TEST(IndexList, ReadsIndicesAndRangesAndRefusesTheRest) {
    const ListCase cases[] = {
        {"1-223", {{1, 223}}},
        {"16-31,48-255", {{16, 31}, {48, 255}}},
        {"0", {{0, 0}}},
        {"255", {{255, 255}}},
        {" 5 - 7 , 9", {{5, 7}, {9, 9}}},
        {"7-7", {{7, 7}}},
        {"3,1-2", {{1, 3}}},
        {"", {}},
        {"9-3", {}},
        {"0-256", {}},
        {"256", {}},
        {"1,,2", {}},
        {"1,", {}},
        {"-5", {}},
        {"5-", {}},
        {"a", {}},
        {"1-2-3", {}},
        {"+1", {}},
        {"0x10", {}},
    };
    for (const ListCase& c : cases) {
        std::optional<AllowedIndices> parsed = ParseIndexList(c.text);
        if (c.ranges.empty()) {
            EXPECT_FALSE(parsed) << "'" << c.text << "'";
            continue;
        }
        ASSERT_TRUE(parsed) << "'" << c.text << "'";
        AllowedIndices expected;
        for (auto [low, high] : c.ranges)
            for (int i = low; i <= high; ++i)
                expected.set(std::size_t(i));
        EXPECT_EQ(*parsed, expected) << "'" << c.text << "'";
        EXPECT_EQ(ParseIndexList(IndexListText(*parsed)), parsed) << IndexListText(*parsed);
    }
    EXPECT_EQ(IndexListText(*ParseIndexList("16-31,48-255")), "16-31,48-255");
    EXPECT_EQ(IndexListText(*ParseIndexList("0-255")), "0-255");
}

// ---- a whole picture, as the window maps it ----

std::vector<std::uint8_t> gradient(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height),
                                     std::uint8_t((x + y) % 256), 255});
    return rgba;
}

TPalette greyRamp() {
    TPalette palette{};
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    return palette;
}

TEST(MapPicture, MapsTheSameEveryTimeAndStopsWhenAsked) {
    const std::vector<std::uint8_t> rgba = gradient(64, 48);
    const TPalette palette = greyRamp();
    for (DitherKind dither : {DitherKind::None, DitherKind::Ordered, DitherKind::FloydSteinberg}) {
        ColourMapping mapping;
        mapping.distance = ColourDistance::Ciede2000;
        mapping.dither = dither;
        MappedPicture first = MapPicture(rgba.data(), 64, 48, palette, mapping, std::nullopt);
        MappedPicture second = MapPicture(rgba.data(), 64, 48, palette, mapping, std::nullopt);
        ASSERT_EQ(first.status, MappedPicture::Status::Mapped);
        EXPECT_EQ(first.indices.size(), 64u * 48);
        EXPECT_EQ(first.indices, second.indices);

        std::atomic<bool> stop{true};
        MappedPicture stopped =
            MapPicture(rgba.data(), 64, 48, palette, mapping, std::nullopt, &stop);
        EXPECT_EQ(stopped.status, MappedPicture::Status::Cancelled);
        EXPECT_TRUE(stopped.indices.empty());
    }
}

// Rows shown while the work goes on: the count goes up to the height, and
// every row counted as done, read on another thread while later rows are
// still being mapped, is already the row of the whole result, which is
// bpxconv's, row by row.
TEST(MapPicture, RowsCountedAsDoneAreFinal) {
    constexpr std::uint32_t width = 96, height = 160;
    const std::vector<std::uint8_t> rgba = gradient(width, height);
    std::mt19937 random(11);
    const TPalette palette = randomPalette(random, false);
    for (DitherKind dither : {DitherKind::None, DitherKind::Ordered, DitherKind::FloydSteinberg}) {
        SCOPED_TRACE(int(dither));
        ColourMapping mapping;
        mapping.distance = ColourDistance::Ciede2000;
        mapping.dither = dither;
        MappedPicture whole;
        whole.indices.resize(std::size_t(width) * height);
        PictureMapper rows(palette, mapping, true, std::nullopt, width);
        for (std::uint32_t y = 0; y < height; ++y)
            ASSERT_FALSE(rows.MapRow(rgba.data() + std::size_t(y) * width * 4,
                                     whole.indices.data() + std::size_t(y) * width, y));

        std::vector<std::uint8_t> indices(std::size_t(width) * height);
        std::atomic<std::uint32_t> rowsDone{0};
        MappedPicture progressive;
        std::thread work([&] {
            progressive = MapPictureInto(indices.data(), rgba.data(), width, height, palette,
                                         mapping, std::nullopt, nullptr, &rowsDone);
        });
        // Rows as this thread saw them when they were counted done, at
        // several points on the way.
        std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> seen;
        std::uint32_t last = 0;
        for (std::uint32_t wanted : {1u, height / 3, height / 2, height}) {
            std::uint32_t done;
            while ((done = rowsDone.load(std::memory_order_acquire)) < wanted)
                std::this_thread::yield();
            EXPECT_GE(done, last);
            last = done;
            seen.emplace_back(
                done, std::vector<std::uint8_t>(indices.begin(),
                                                indices.begin() + std::ptrdiff_t(done) * width));
        }
        work.join();
        EXPECT_EQ(progressive.status, MappedPicture::Status::Mapped);
        EXPECT_TRUE(progressive.indices.empty());
        EXPECT_EQ(rowsDone.load(), height);
        EXPECT_EQ(indices, whole.indices);
        for (const auto& [done, rows] : seen)
            EXPECT_TRUE(std::equal(rows.begin(), rows.end(), whole.indices.begin()))
                << "the first " << done << " rows changed after they were counted done";
    }
}

// A refused picture counts the rows before the one at fault.
TEST(MapPicture, CountsTheRowsBeforeAFault) {
    std::vector<std::uint8_t> rgba = gradient(8, 6);
    rgba[(4 * 8 + 1) * 4 + 3] = 90; // partial alpha at x 1, y 4
    std::vector<std::uint8_t> indices(8 * 6);
    std::atomic<std::uint32_t> rowsDone{0};
    const MappedPicture refused = MapPictureInto(indices.data(), rgba.data(), 8, 6, greyRamp(), {},
                                                 std::nullopt, nullptr, &rowsDone);
    EXPECT_EQ(refused.status, MappedPicture::Status::Refused);
    EXPECT_EQ(refused.faultRow, 4u);
    EXPECT_EQ(rowsDone.load(), 4u);
}

TEST(MapPicture, NamesThePixelItCannotMap) {
    std::vector<std::uint8_t> rgba = gradient(8, 4);
    rgba[(2 * 8 + 5) * 4 + 3] = 77; // partial alpha at x 5, y 2
    ColourMapping mapping;
    MappedPicture refused = MapPicture(rgba.data(), 8, 4, greyRamp(), mapping, std::nullopt);
    EXPECT_EQ(refused.status, MappedPicture::Status::Refused);
    EXPECT_EQ(refused.fault.kind, PixelFault::Kind::PartlyTransparent);
    EXPECT_EQ(refused.fault.x, 5u);
    EXPECT_EQ(refused.fault.alpha, 77);
    EXPECT_EQ(refused.faultRow, 2u);

    mapping.alphaThreshold = 100; // below it: transparent, and no index for it
    refused = MapPicture(rgba.data(), 8, 4, greyRamp(), mapping, std::nullopt);
    EXPECT_EQ(refused.fault.kind, PixelFault::Kind::TransparentWithoutIndex);
    MappedPicture mapped = MapPicture(rgba.data(), 8, 4, greyRamp(), mapping, 3);
    ASSERT_EQ(mapped.status, MappedPicture::Status::Mapped);
    EXPECT_EQ(mapped.indices[2 * 8 + 5], 3);
}

} // namespace colour_mapping_test
