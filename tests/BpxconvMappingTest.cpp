// True-colour art mapped into the palette by the real bpxconv: exact colours
// kept under every distance and dither, the dither's mix in linear light,
// alpha threshold and matte, allowed indices, ties, the CIEDE2000 choice
// beside every entry's difference, the same bytes whatever -j, and the
// values refused.

#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "Ciede2000.h"
#include "ColourSpaces.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace bpxconv_mapping_test {

// ---- pictures and palettes ----

struct Pixel {
    std::uint8_t red, green, blue, alpha = 255;
};

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<Pixel> pixels; // rows top first
};

// Writes the picture as an 8-bit RGBA PNG.
void writePicture(const TempDir& dir, const std::string& name, const Picture& picture) {
    PngFileLayout layout;
    layout.colourType = 6;
    for (const Pixel& p : picture.pixels)
        layout.samples.insert(layout.samples.end(), {p.red, p.green, p.blue, p.alpha});
    ASSERT_TRUE(writePng(dir.file(name), picture.width, picture.height, layout));
}

// 256 different colours: a 6 x 6 x 6 cube (index 36 r + 6 g + b, each step
// 51) and 40 greys 5 + 6 k at 216 + k, none of them in the cube.
Colours cubeAndGreys() {
    Colours colours{};
    for (int i = 0; i < 216; ++i)
        colours[std::size_t(i)] = {std::uint8_t(i / 36 * 51), std::uint8_t(i / 6 % 6 * 51),
                                   std::uint8_t(i % 6 * 51)};
    for (int k = 0; k < 40; ++k)
        colours[std::size_t(216 + k)] = {std::uint8_t(5 + 6 * k), std::uint8_t(5 + 6 * k),
                                         std::uint8_t(5 + 6 * k)};
    return colours;
}

Pixel pixelOf(const Rgb& c) {
    return {c.red, c.green, c.blue};
}

// Art as it is painted: the left half palette colours in blocks of 4 x 4
// (the pixel art that must come back unchanged), the right half a smooth
// gradient of colours the palette mostly lacks.
Picture paintedArt(const Colours& palette, std::uint32_t seed) {
    Picture picture{48, 24, {}};
    std::mt19937 random(seed);
    std::vector<std::uint8_t> blocks(12 * 6);
    for (std::uint8_t& b : blocks)
        b = std::uint8_t(random() % 256);
    for (std::uint32_t y = 0; y < picture.height; ++y)
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            if (x < 24) {
                picture.pixels.push_back(pixelOf(palette[blocks[y / 4 * 6 + x / 4]]));
                continue;
            }
            std::uint32_t u = x - 24;
            picture.pixels.push_back({std::uint8_t(30 + u * 8 + seed % 7), std::uint8_t(y * 10 + 7),
                                      std::uint8_t(200 - u * 3 - y * 2)});
        }
    return picture;
}

// The BPX file's indices, after its header.
Bytes indicesOf(const Bytes& bpx) {
    return bpx.size() < 4 ? Bytes() : Bytes(bpx.begin() + 4, bpx.end());
}

// The lowest index of exactly the colour among `allowed`; -1 when none.
int exactIndex(const Colours& palette, const Pixel& p, const std::set<int>& allowed) {
    for (int i : allowed)
        if (palette[std::size_t(i)].red == p.red && palette[std::size_t(i)].green == p.green &&
            palette[std::size_t(i)].blue == p.blue)
            return i;
    return -1;
}

std::set<int> range(int low, int high) {
    std::set<int> indices;
    for (int i = low; i <= high; ++i)
        indices.insert(i);
    return indices;
}

class Mapped : public ::testing::Test {
protected:
    TempDir dir;
    const Colours palette = cubeAndGreys();
    void SetUp() override { dir.write("Pal/003W.PAL", makePal(palette)); }

    // bpxconv on the picture; the BPX file's bytes, empty when none.
    Bytes convert(const Picture& picture, std::vector<std::string> args, RunResult* run = nullptr) {
        writePicture(dir, "in.png", picture);
        std::filesystem::remove(dir.file("out.bpx"));
        args.insert(args.end(), {"-o", "out.bpx", "in.png"});
        RunResult result = runBpxconv(dir.path(), args);
        if (run)
            *run = result;
        else
            EXPECT_EQ(result.status, 0) << result.err;
        return std::filesystem::exists(dir.file("out.bpx")) ? readFile(dir.file("out.bpx"))
                                                            : Bytes();
    }
};

// ---- exact colours stay ----

struct ExactCase {
    std::string name;
    std::vector<std::string> args;
    std::set<int> allowed;
};

void PrintTo(const ExactCase& c, std::ostream* os) {
    *os << c.name;
}

class ExactColours : public Mapped, public ::testing::WithParamInterface<ExactCase> {};

// Every pixel of an allowed palette colour gets the lowest allowed index of
// that colour, whatever dither spreads around it; every index written is an
// allowed one; the gradient is mapped too.
TEST_P(ExactColours, KeepTheirEntriesAndOnlyAllowedEntriesAreWritten) {
    const ExactCase& c = GetParam();
    const Picture art = paintedArt(palette, 7);
    const Bytes indices = indicesOf(convert(art, c.args));
    ASSERT_EQ(indices.size(), art.pixels.size());
    std::size_t exact = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        EXPECT_TRUE(c.allowed.count(indices[i])) << "index " << int(indices[i]) << " at " << i;
        if (int index = exactIndex(palette, art.pixels[i], c.allowed); index >= 0) {
            EXPECT_EQ(indices[i], index) << "pixel " << i % art.width << ", " << i / art.width;
            ++exact;
        }
    }
    EXPECT_GT(exact, art.pixels.size() / 4); // the pixel art half, mostly
}

const std::vector<std::string> kDistances = {"rgb", "oklab", "ciede2000"};
const std::vector<std::string> kDithers = {"none", "ordered", "floyd-steinberg"};

std::vector<ExactCase> exactCases() {
    std::vector<ExactCase> cases;
    std::set<int> someIndices = range(16, 31);
    for (int i : range(48, 229))
        someIndices.insert(i);
    for (const std::string& distance : kDistances)
        for (const std::string& dither : kDithers) {
            std::string name = distance + "_" + dither;
            std::replace(name.begin(), name.end(), '-', '_');
            cases.push_back({name, {"--distance", distance, "--dither", dither}, range(0, 255)});
            cases.push_back(
                {name + "_some_indices",
                 {"--distance", distance, "--dither", dither, "--indices", "16-31,48-229"},
                 someIndices});
        }
    cases.push_back({"ordered_half_strength",
                     {"--dither", "ordered", "--dither-strength", "50"},
                     range(0, 255)});
    cases.push_back({"floyd_steinberg_half_strength",
                     {"--dither", "floyd-steinberg", "--dither-strength", "50"},
                     range(0, 255)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Options, ExactColours, ::testing::ValuesIn(exactCases()),
                         [](const auto& info) { return info.param.name; });

// ---- the dither's mix ----

struct MixCase {
    const char* name;
    std::vector<std::string> args;
    double whiteShare, tolerance; // of the pixels, white
};

void PrintTo(const MixCase& c, std::ostream* os) {
    *os << c.name;
}

class DitherMix : public Mapped, public ::testing::WithParamInterface<MixCase> {};

// sRGB grey 188 is half as bright as white: mixed in linear light from
// black and white alone (the cube's corners), half the pixels are white; an
// error spread in sRGB values would make three quarters white. At 1 % the
// spread is too weak to leave the nearest, white.
TEST_P(DitherMix, OfBlackAndWhiteGivesTheGreysLightInLinearLight) {
    const MixCase& c = GetParam();
    Picture grey{32, 32, std::vector<Pixel>(32 * 32, Pixel{188, 188, 188})};
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--indices", "0,215"});
    const Bytes indices = indicesOf(convert(grey, args));
    ASSERT_EQ(indices.size(), grey.pixels.size());
    std::size_t white = 0;
    for (std::uint8_t index : indices) {
        ASSERT_TRUE(index == 0 || index == 215) << int(index);
        white += index == 215;
    }
    EXPECT_NEAR(double(white) / double(indices.size()), c.whiteShare, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Dithers, DitherMix,
    ::testing::Values(MixCase{"ordered", {"--dither", "ordered"}, 0.5, 0.07},
                      MixCase{"floyd_steinberg", {"--dither", "floyd-steinberg"}, 0.5, 0.05},
                      MixCase{"floyd_steinberg_ciede2000",
                              {"--dither", "floyd-steinberg", "--distance", "ciede2000"},
                              0.5,
                              0.05},
                      MixCase{
                          "ordered_weak", {"--dither", "ordered", "--dither-strength", "1"}, 1, 0},
                      MixCase{"floyd_steinberg_weak",
                              {"--dither", "floyd-steinberg", "--dither-strength", "1"},
                              1,
                              0},
                      MixCase{"none", {}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- alpha ----

// The sRGB byte of white at `alpha` over black, blended in linear light.
std::uint8_t whiteOverBlack(std::uint8_t alpha) {
    double linear = alpha / 255.0;
    double encoded =
        linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return std::uint8_t(std::lround(encoded * 255));
}

struct AlphaCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    Bytes indices;           // when converted
    std::string errorPart{}; // when not: part of the one message
};

void PrintTo(const AlphaCase& c, std::ostream* os) {
    *os << c.name;
}

class AlphaThreshold : public ::testing::TestWithParam<AlphaCase> {};

// White at alpha 0, 100 and 200, then opaque grey 100, in the grey palette
// (grey i at index i).
TEST_P(AlphaThreshold, DecidesWhatIsTransparentAndTheMatteBlendsTheRest) {
    const AlphaCase& c = GetParam();
    TempDir dir;
    dir.write("Pal/003W.PAL", makePal(greyColours()));
    writePicture(
        dir, "in.png",
        {4,
         1,
         {{255, 255, 255, 0}, {255, 255, 255, 100}, {255, 255, 255, 200}, {100, 100, 100, 255}}});
    std::vector<std::string> args = c.args;
    args.push_back("in.png");
    RunResult run = runBpxconv(dir.path(), args);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 0) {
        EXPECT_EQ(readFile(dir.file("in.bpx")), makeBpx(4, 1, c.indices));
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_FALSE(std::filesystem::exists(dir.file("in.bpx")));
        ASSERT_EQ(linesOf(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("bpxconv: in.png: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlphaThreshold,
    ::testing::Values(
        AlphaCase{"partial_names_the_option",
                  {"--transparent", "7"},
                  1,
                  {},
                  "at x 1, y 0 is partly transparent (alpha 100), which a palette picture cannot "
                  "be without --alpha-threshold"},
        AlphaCase{"threshold_128",
                  {"--alpha-threshold", "128", "--transparent", "7"},
                  0,
                  {7, 7, 255, 100}},
        AlphaCase{
            "threshold_1", {"--alpha-threshold", "1", "--transparent", "7"}, 0, {7, 255, 255, 100}},
        AlphaCase{
            "threshold_255", {"--alpha-threshold", "255", "--transparent", "7"}, 0, {7, 7, 7, 100}},
        AlphaCase{"threshold_needs_the_transparent_index",
                  {"--alpha-threshold", "128"},
                  1,
                  {},
                  "at x 0, y 0 is transparent"},
        AlphaCase{"matte_black",
                  {"--alpha-threshold", "90", "--transparent", "7", "--matte", "000000"},
                  0,
                  {7, whiteOverBlack(100), whiteOverBlack(200), 100}},
        AlphaCase{"matte_white_keeps_white",
                  {"--alpha-threshold", "90", "--transparent", "7", "--matte", "FFFFFF"},
                  0,
                  {7, 255, 255, 100}},
        AlphaCase{"matte_red_is_off_the_palette",
                  {"--alpha-threshold", "90", "--transparent", "7", "--matte", "ff0000"},
                  1,
                  {},
                  "not in the palette"},
        AlphaCase{"matte_with_nearest_is_ignored_by_opaque_pixels",
                  {"--alpha-threshold", "250", "--transparent", "9", "--matte", "ff0000",
                   "--distance", "oklab"},
                  0,
                  {9, 9, 9, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ties and allowed entries ----

struct TieCase {
    const char* name;
    std::vector<std::string> args;
    Pixel pixel;
    int index;
};

void PrintTo(const TieCase& c, std::ostream* os) {
    *os << c.name;
}

class Ties : public ::testing::TestWithParam<TieCase> {};

// A palette of far magenta but for 2 and 5 (one colour), 3 and 7 (greys 10
// and 30, so that grey 20 is as far from both in RGB).
TEST_P(Ties, GoToTheLowestAllowedIndex) {
    const TieCase& c = GetParam();
    Colours colours;
    colours.fill({255, 0, 255});
    colours[2] = colours[5] = {100, 50, 25};
    colours[3] = {10, 10, 10};
    colours[7] = {30, 30, 30};
    TempDir dir;
    dir.write("Pal/003W.PAL", makePal(colours));
    writePicture(dir, "in.png", {1, 1, {c.pixel}});
    std::vector<std::string> args = c.args;
    args.push_back("in.png");
    RunResult run = runBpxconv(dir.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir.file("in.bpx")), makeBpx(1, 1, {std::uint8_t(c.index)}));
}

std::vector<TieCase> tieCases() {
    std::vector<TieCase> cases = {
        {"rgb_equally_far", {"--nearest"}, {20, 20, 20}, 3},
        {"rgb_equally_far_lower_not_allowed", {"--indices", "4-255"}, {20, 20, 20}, 7},
        {"exact_not_allowed", {"--indices", "6-255"}, {10, 10, 10}, 7},
    };
    static const char* const names[][4] = {
        {"rgb_exact", "rgb_near", "rgb_exact_lower_not_allowed", "rgb_near_lower_not_allowed"},
        {"oklab_exact", "oklab_near", "oklab_exact_lower_not_allowed",
         "oklab_near_lower_not_allowed"},
        {"ciede2000_exact", "ciede2000_near", "ciede2000_exact_lower_not_allowed",
         "ciede2000_near_lower_not_allowed"},
    };
    for (std::size_t d = 0; d < kDistances.size(); ++d) {
        const std::vector<std::string> distance = {"--distance", kDistances[d]};
        std::vector<std::string> restricted = distance;
        restricted.insert(restricted.end(), {"--indices", "3-255"});
        cases.push_back({names[d][0], distance, {100, 50, 25}, 2});
        cases.push_back({names[d][1], distance, {101, 50, 26}, 2});
        cases.push_back({names[d][2], restricted, {100, 50, 25}, 5});
        cases.push_back({names[d][3], restricted, {101, 50, 26}, 5});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, Ties, ::testing::ValuesIn(tieCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An indexed picture whose colour table is the palette keeps its indices
// only where they are allowed; the others go to their nearest allowed entry.
TEST_F(Mapped, IndicesOfAnIndexedPictureOutsideTheListAreMappedByColour) {
    PngFileLayout layout; // colour type 3: the palette as its table
    for (const Rgb& c : palette)
        layout.plte.insert(layout.plte.end(), {c.red, c.green, c.blue});
    layout.samples = {5, 200, 250, 5};
    ASSERT_TRUE(writePng(dir.file("indexed.png"), 4, 1, layout));

    RunResult all = runBpxconv(dir.path(), {"-o", "all.bpx", "indexed.png"});
    RunResult some =
        runBpxconv(dir.path(), {"--indices", "0-199", "-o", "some.bpx", "indexed.png"});

    ASSERT_EQ(all.status, 0) << all.err;
    ASSERT_EQ(some.status, 0) << some.err;
    EXPECT_EQ(readFile(dir.file("all.bpx")), makeBpx(4, 1, {5, 200, 250, 5}));
    // 200 and 250 each to the listed entry of least RGB difference.
    auto nearestListed = [&](const Rgb& c) {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < 200; ++i) {
            const Rgb& e = palette[std::size_t(i)];
            long dr = e.red - c.red, dg = e.green - c.green, db = e.blue - c.blue;
            long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return std::uint8_t(best);
    };
    EXPECT_EQ(readFile(dir.file("some.bpx")),
              makeBpx(4, 1, {5, nearestListed(palette[200]), nearestListed(palette[250]), 5}));
}

// ---- the CIEDE2000 choice ----

// Colours drawn at random, mapped without dither: each pixel's index is an
// entry of least CIEDE2000 difference of all, the lowest of them.
TEST_F(Mapped, Ciede2000ChoosesTheEntryOfLeastDifference) {
    std::mt19937 random(99);
    Picture picture{40, 30, {}};
    for (std::size_t i = 0; i < 40 * 30; ++i)
        picture.pixels.push_back(
            {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())});
    const Bytes indices = indicesOf(convert(picture, {"--distance", "ciede2000"}));
    ASSERT_EQ(indices.size(), picture.pixels.size());
    auto labOf = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return CieLabOf(LinearOf(std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b));
    };
    for (std::size_t p = 0; p < indices.size(); ++p) {
        const Pixel& px = picture.pixels[p];
        const Lab lab = labOf(px.red, px.green, px.blue);
        int best = -1;
        double least = 0;
        for (int i = 0; i < 256; ++i) {
            const Rgb& e = palette[std::size_t(i)];
            double d = Ciede2000(lab, labOf(e.red, e.green, e.blue));
            if (best < 0 || d < least) {
                least = d;
                best = i;
            }
        }
        ASSERT_EQ(indices[p], best) << "pixel " << p;
    }
}

// Without dither, rgb is --nearest's rule: the same bytes.
TEST_F(Mapped, RgbWithoutDitherIsNearestAlone) {
    const Picture art = paintedArt(palette, 3);
    EXPECT_EQ(convert(art, {"--distance", "rgb", "--dither", "none"}), convert(art, {"--nearest"}));
}

// ---- the same bytes whatever -j ----

TEST(MappedJobs, OneThreadAndFourGiveTheSameBytes) {
    TempDir dir;
    const Colours palette = cubeAndGreys();
    dir.write("Pal/003W.PAL", makePal(palette));
    std::vector<std::string> inputs;
    for (std::uint32_t seed = 0; seed < 6; ++seed) {
        inputs.push_back("art" + std::to_string(seed) + ".png");
        writePicture(dir, inputs.back(), paintedArt(palette, seed));
    }
    const std::vector<std::vector<std::string>> optionSets = {
        {"--distance", "ciede2000", "--dither", "floyd-steinberg"},
        {"--distance", "oklab", "--dither", "ordered", "--dither-strength", "70"},
        {"--dither", "floyd-steinberg", "--indices", "1-200"},
    };
    for (std::size_t o = 0; o < optionSets.size(); ++o) {
        std::map<std::string, Bytes> outputs[3];
        const char* jobs[] = {"1", "4", "4"};
        for (int run = 0; run < 3; ++run) {
            const std::string folder = "out" + std::to_string(o) + "_" + std::to_string(run);
            std::vector<std::string> args = optionSets[o];
            args.insert(args.end(), {"-j", jobs[run], "-o", folder + "/"});
            args.insert(args.end(), inputs.begin(), inputs.end());
            RunResult result = runBpxconv(dir.path(), args);
            ASSERT_EQ(result.status, 0) << result.err;
            for (const std::string& input : inputs) {
                std::string output = input.substr(0, input.size() - 4) + ".bpx";
                outputs[run][output] = readFile(dir.file(folder + "/" + output));
            }
        }
        EXPECT_EQ(outputs[0], outputs[1]) << "options " << o;
        EXPECT_EQ(outputs[1], outputs[2]) << "options " << o;
    }
}

// ---- values refused ----

struct BadValue {
    const char* name;
    std::vector<std::string> args;
    const char* option; // the message starts "bpxconv: OPTION: "
};

void PrintTo(const BadValue& c, std::ostream* os) {
    *os << c.name;
}

class MappingUsage : public ::testing::TestWithParam<BadValue> {};

TEST_P(MappingUsage, ABadValueIsAUsageErrorNamingTheOption) {
    const BadValue& c = GetParam();
    TempDir dir;
    std::vector<std::string> args = c.args;
    args.push_back("in.png");
    RunResult run = runBpxconv(dir.path(), args);
    EXPECT_EQ(run.status, 2);
    std::vector<std::string> lines = linesOf(run.err);
    ASSERT_GE(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0].rfind(std::string("bpxconv: ") + c.option + ": ", 0), 0u) << run.err;
    EXPECT_EQ(lines[1].rfind("Usage: bpxconv ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, MappingUsage,
    ::testing::Values(
        BadValue{"distance_unknown", {"--distance", "lab"}, "--distance"},
        BadValue{"distance_in_capitals", {"--distance", "RGB"}, "--distance"},
        BadValue{"dither_unknown", {"--dither", "bayer"}, "--dither"},
        BadValue{"dither_empty", {"--dither="}, "--dither"},
        BadValue{"strength_0", {"--dither-strength", "0"}, "--dither-strength"},
        BadValue{"strength_101", {"--dither-strength", "101"}, "--dither-strength"},
        BadValue{"strength_not_a_number", {"--dither-strength", "5%"}, "--dither-strength"},
        BadValue{"threshold_0", {"--alpha-threshold", "0"}, "--alpha-threshold"},
        BadValue{"threshold_256", {"--alpha-threshold", "256"}, "--alpha-threshold"},
        BadValue{"threshold_negative", {"--alpha-threshold", "-1"}, "--alpha-threshold"},
        BadValue{"matte_five_digits", {"--matte", "12345"}, "--matte"},
        BadValue{"matte_seven_digits", {"--matte", "1234567"}, "--matte"},
        BadValue{"matte_not_hexadecimal", {"--matte", "12345G"}, "--matte"},
        BadValue{"matte_with_hash", {"--matte", "#123456"}, "--matte"},
        BadValue{"indices_empty", {"--indices", ""}, "--indices"},
        BadValue{"indices_reversed", {"--indices", "9-3"}, "--indices"},
        BadValue{"indices_out_of_range", {"--indices", "16-256"}, "--indices"},
        BadValue{"indices_empty_part", {"--indices", "1,,2"}, "--indices"},
        BadValue{"indices_words", {"--indices", "all"}, "--indices"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace bpxconv_mapping_test
