// BPX images as indexed PNG, and BMP and PNG pictures back into BPX images:
// round trips, every BMP and PNG variant, the index rules, colour matching,
// transparency, and the pictures we refuse.

#include "PictureCodecs.h"
#include "BpxFixtures.h"
#include "MemoryStream.h"
#include "PictureFixtures.h"
#include "PillowPng.h"
#include "Python.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

namespace picture_codecs_test {

// Only the palette's address is kept, so the palette passed in must outlive the options; a
// temporary would leave them dangling.
ToBpxOptions against(const TPalette& palette, std::optional<std::uint8_t> transparent = {}) {
    ToBpxOptions options;
    options.palette = &palette;
    options.transparent = transparent;
    return options;
}

// Copies the stream from its start to its size, wherever its position stands after writing.
Bytes streamBytes(const TMemoryStream& stream) {
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

// Gives red, green, blue, the order of a PNG's PLTE chunk, whereas TPaletteEntry's own order
// starts with blue. The count may not exceed the palette's 256 entries.
Bytes rgbTriples(const TPalette& palette, std::size_t count) {
    Bytes triples;
    for (std::size_t i = 0; i < count; ++i)
        triples.insert(triples.end(), {palette[i].Red, palette[i].Green, palette[i].Blue});
    return triples;
}

// The palette with duplicate colours: 10..19 repeat 9, 255 repeats 0.
TPalette duplicatePalette() {
    // A look-up by colour returns the lowest index, so a pixel of index 12 would come back as 9.
    // The round trips below therefore succeed only if indices are carried over as indices.
    TPalette palette = testPalette();
    for (int i = 10; i < 20; ++i)
        palette[i] = palette[9];
    palette[255] = palette[0];
    return palette;
}

class PictureCodecsTest : public ::testing::Test {
protected:
    // PictureToBPX into memory; on success the output must be a whole BPX
    // image of the picture's size.
    ToBpxResult toBpx(const std::string& path, const ToBpxOptions& options, Bytes& bpx) {
        // A new stream for each call, so after a refusal `bpx` holds just what this conversion
        // wrote; some tests require that to be nothing.
        TMemoryStream out;
        ToBpxResult result = PictureToBPX(path, out, options);
        bpx = streamBytes(out);
        if (result.converted) {
            EXPECT_GE(bpx.size(), 4u);
            // The expectation above does not stop the test, so this guard keeps a short output
            // from being read past its end.
            if (bpx.size() >= 4) {
                // Width and height are 16-bit numbers, low byte first, followed by one byte a
                // pixel: 5 x 3 starts 5, 0, 3, 0 and takes 4 + 15 = 19 bytes.
                std::size_t width = bpx[0] | bpx[1] << 8, height = bpx[2] | bpx[3] << 8;
                EXPECT_EQ(bpx.size(), 4 + width * height);
            }
        }
        return result;
    }
    Bytes pngOf(const Bytes& bpx, const TPalette& palette,
                std::optional<std::uint8_t> transparent) {
        TMemoryStream out;
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(BPXToPNG(dir.write("in.bpx", bpx), out, palette, transparent));
        return streamBytes(out);
    }
    void requirePython(bool written) { ASSERT_TRUE(written) << "the Python PNG writer failed"; }

    TempDir dir;
    TPalette palette = testPalette();
};

// ---- round trips ----

struct Size {
    const char* name;
    std::uint16_t width, height;
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class CodecRoundTrip : public PictureCodecsTest, public ::testing::WithParamInterface<Size> {};

TEST_P(CodecRoundTrip, BpxToPngToBpxGivesBackTheSameBytes) {
    TPalette dup = duplicatePalette();
    Bytes bpx = makePatternBpx(GetParam().width, GetParam().height);
    // The second round writes index 7 as a transparent colour table entry. The same index is given
    // on the way back, so its pixels must become 7 again, while the other indices behave as in the
    // first round.
    for (std::optional<std::uint8_t> transparent :
         {std::optional<std::uint8_t>(), std::optional<std::uint8_t>(7)}) {
        std::string png = dir.write("picture.png", pngOf(bpx, dup, transparent));
        Bytes back;
        ToBpxResult result = toBpx(png, against(dup, transparent), back);
        ASSERT_TRUE(result.converted) << result.reason;
        EXPECT_EQ(back, bpx);
    }
}

TEST_P(CodecRoundTrip, BpxToBmpToBpxGivesBackTheSameBytes) {
    TPalette dup = duplicatePalette();
    // BPXToBMP takes no palette argument, so the colours are set here, in a variable outside the
    // fixture, before the call. The fixture's own `palette` plays no part, and the assignment
    // outlasts this test.
    Palette = dup;
    Bytes bpx = makePatternBpx(GetParam().width, GetParam().height);
    TMemoryStream bmp;
    ASSERT_TRUE(BPXToBMP(dir.write("in.bpx", bpx), bmp));
    Bytes back;
    ToBpxResult result = toBpx(dir.write("picture.bmp", streamBytes(bmp)), against(dup), back);
    ASSERT_TRUE(result.converted) << result.reason;
    EXPECT_EQ(back, bpx);
}

// BMP rows are padded to a multiple of four bytes: width 3 needs 1 byte, 5 needs 3, 63 needs 1 and
// 256 none. A wrong row length would shift each row after the first stored one.
INSTANTIATE_TEST_SUITE_P(OddWidths, CodecRoundTrip,
                         ::testing::Values(Size{"one_pixel", 1, 1}, Size{"w3_pad1", 3, 2},
                                           Size{"w5_pad3", 5, 7}, Size{"w63_pad1", 63, 5},
                                           Size{"w256_no_padding", 256, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureCodecsTest, IndexedPictureWithoutPaletteIsCopiedIndexForIndex) {
    Bytes bpx = makePatternBpx(5, 3);
    std::string png = dir.write("p.png", pngOf(bpx, palette, std::nullopt));
    Bytes back;
    // Empty options hold no palette, so there are no colours to match against; the indices go
    // across as they are and the result's flag tells the caller so.
    ToBpxResult result = toBpx(png, {}, back);
    ASSERT_TRUE(result.converted) << result.reason;
    EXPECT_TRUE(result.indicesCopiedWithoutPalette);
    EXPECT_EQ(back, bpx);
}

TEST_F(PictureCodecsTest, PngOfZeroWidthIsRefused) {
    TMemoryStream out;
    // The BPX file is only a header here, width 0 and height 5 with no pixels. PNG does not allow
    // a zero dimension, so the writer has to throw instead of producing a file.
    EXPECT_THROW(BPXToPNG(dir.write("e.bpx", makeBpx(0, 5, {})), out, palette, std::nullopt),
                 EPictureWriteError);
}

// ---- our PNG judged by Pillow, and its chunks ----

std::vector<std::string> chunkNames(const Bytes& png) {
    std::vector<std::string> names;
    // The first 8 bytes are the PNG signature. Each chunk is a 4-byte length, a 4-byte name, the
    // data and a 4-byte CRC, hence the step of 12 + length: IHDR at 8 with 13 bytes of data puts
    // the next chunk at 33.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        // The length is stored high byte first. The first byte is widened before its shift, as 128
        // or more shifted by 24 would not fit in an int.
        std::size_t length =
            std::size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        names.emplace_back(png.begin() + at + 4, png.begin() + at + 8);
        at += 12 + length;
    }
    return names;
}

TEST_F(PictureCodecsTest, PillowReadsOurPngWithTheSameIndicesAndPalette) {
    if (!pillowAvailable())
        GTEST_SKIP() << "Pillow is not installed for /usr/bin/python3";
    Bytes bpx = makePatternBpx(63, 5);
    Bytes pixels(bpx.begin() + 4, bpx.end());
    for (std::optional<std::uint8_t> transparent :
         {std::optional<std::uint8_t>(), std::optional<std::uint8_t>(42)}) {
        Bytes png = pngOf(bpx, palette, transparent);
        // The order matters: PNG wants tRNS after PLTE and both before the first IDAT.
        std::vector<std::string> expectedChunks{"IHDR", "PLTE"};
        if (transparent)
            expectedChunks.push_back("tRNS");
        std::vector<std::string> chunks = chunkNames(png);
        // The extra two are at least one IDAT and the IEND. This must be fatal, since the iterator
        // range below would otherwise run past a shorter list.
        ASSERT_GE(chunks.size(), expectedChunks.size() + 2);
        EXPECT_EQ(std::vector<std::string>(chunks.begin(), chunks.begin() + expectedChunks.size()),
                  expectedChunks);
        // The pixel data may be split over several IDAT chunks, so everything between the expected
        // start and the last chunk is checked, whatever the number.
        for (std::size_t i = expectedChunks.size(); i + 1 < chunks.size(); ++i)
            EXPECT_EQ(chunks[i], "IDAT");
        EXPECT_EQ(chunks.back(), "IEND");

        std::optional<DecodedPng> pillow = decodeWithPillow(dir.write("ours.png", png));
        ASSERT_TRUE(pillow.has_value());
        EXPECT_EQ(pillow->mode, "P");
        EXPECT_EQ(std::to_string(pillow->width) + "x" + std::to_string(pillow->height), "63x5");
        EXPECT_EQ(pillow->palette, rgbTriples(palette, 256));
        EXPECT_EQ(pillow->indices, pixels);
        // Pillow reports a single index when one entry is clear and the rest are opaque. The value
        // is compared as text, "42" in the second round and "None" in the first.
        EXPECT_EQ(pillow->transparency, transparent ? std::to_string(*transparent) : "None");
    }
}

// ---- PNG variants ----

struct PngCase {
    const char* name;
    // The colour type is PNG's sum of flags: 1 for a palette, 2 for colour, 4 for alpha. So 3 is a
    // palette image, 0 grey, 4 grey with alpha, 2 RGB and 6 RGBA.
    int colourType, depth;
    bool interlaced = false;
    bool reversedTable = false;
};
void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.name;
}

class PngVariant : public PictureCodecsTest, public ::testing::WithParamInterface<PngCase> {};

// Each variant's pixels come from palette indices, so the expected BPX image
// is known without decoding anything.
TEST_P(PngVariant, GivesThePaletteIndicesOfItsColours) {
    const PngCase& c = GetParam();
    // Interlacing spreads an 8 x 8 pattern over seven passes. In a picture 3 rows high the pass
    // that starts at row 4 would be empty; 11 x 9 gives every pass pixels and also crosses the
    // pattern's edge both ways.
    const std::uint32_t w = c.interlaced ? 11 : 5, h = c.interlaced ? 9 : 3;
    const std::uint32_t maxSample = (1u << c.depth) - 1;
    PngFileLayout layout;
    layout.colourType = c.colourType;
    layout.depth = c.depth;
    layout.interlaced = c.interlaced;
    Bytes expected = makeBpx(w, h, {});
    std::uint32_t tableSize = std::min(256u, 1u << c.depth);
    if (c.colourType == 3) {
        TPalette table{};
        // The table and the samples are both reversed, which cancels out: with 4 bits, palette
        // index 3 is stored as sample 12, and entry 12 holds palette colour 3. A reader that
        // copied samples would give 12.
        for (std::uint32_t j = 0; j < tableSize; ++j)
            table[j] = palette[c.reversedTable ? tableSize - 1 - j : j];
        layout.plte = rgbTriples(table, tableSize);
    }
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Steps of 7 along a row and 13 down a column: above 1 bit, swapping x and y gives
            // other values.
            std::uint32_t n = x * 7 + y * 13;
            // A palette image has the colour flag set too, so it never counts as grey, and the
            // branch for it comes first anyway.
            bool grey = !(c.colourType & 2);
            if (c.colourType == 3) {
                std::uint32_t index = n % tableSize;
                layout.samples.push_back(c.reversedTable ? tableSize - 1 - index : index);
                expected.push_back(std::uint8_t(index));
            } else if (grey) {
                // Levels a sample of this depth holds exactly, as greys k × 17.
                std::uint32_t levels = std::min(16u, maxSample + 1), level = n % levels;
                // Spreads the levels over 0 to 15. With 2 bits there are 4 levels, and level 2
                // gives k = 10, the grey 170; with 1 bit k is 0 or 15; from 4 bits up k is the
                // level itself.
                int k = int(level * 15 / (levels - 1));
                // For k = 5, the grey 85, the sample is 5 with 4 bits, 85 with 8 bits and 85 x 257
                // = 21845 with 16 bits. These divisions leave no remainder, so the reader can get
                // back the exact grey.
                layout.samples.push_back(c.depth >= 4 ? std::uint32_t(k * 17) * maxSample / 255
                                                      : level);
                expected.push_back(greyIndex(k));
            } else {
                // The converter finds this index again by colour, taking the lowest match. That
                // holds only while no lower index of the test palette has the same colour as an
                // index used here (n stays below 175).
                std::uint8_t index = std::uint8_t(n % 256);
                for (std::uint8_t v :
                     {palette[index].Red, palette[index].Green, palette[index].Blue})
                    layout.samples.push_back(v * maxSample / 255);
                expected.push_back(index);
            }
            // Alpha follows the colour samples of its pixel. It is at the maximum for the depth,
            // since a smaller alpha would make the converter refuse the pixel.
            if (c.colourType & 4)
                layout.samples.push_back(maxSample); // opaque
        }
    std::string path = dir.file("variant.png");
    requirePython(writePng(path, w, h, layout));
    Bytes bpx;
    ToBpxResult result = toBpx(path, against(palette), bpx);
    ASSERT_TRUE(result.converted) << result.reason;
    EXPECT_EQ(bpx, expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngVariant,
                         ::testing::Values(PngCase{"palette1", 3, 1}, PngCase{"palette2", 3, 2},
                                           PngCase{"palette4", 3, 4}, PngCase{"palette8", 3, 8},
                                           PngCase{"palette8_reordered", 3, 8, false, true},
                                           PngCase{"palette4_reordered", 3, 4, false, true},
                                           PngCase{"palette8_interlaced", 3, 8, true},
                                           PngCase{"grey1", 0, 1}, PngCase{"grey2", 0, 2},
                                           PngCase{"grey4", 0, 4}, PngCase{"grey8", 0, 8},
                                           PngCase{"grey16", 0, 16}, PngCase{"grey_alpha8", 4, 8},
                                           PngCase{"grey_alpha16", 4, 16}, PngCase{"rgb8", 2, 8},
                                           PngCase{"rgb16", 2, 16}, PngCase{"rgba8", 6, 8},
                                           PngCase{"rgba16", 6, 16},
                                           PngCase{"rgb8_interlaced", 2, 8, true},
                                           PngCase{"rgba16_interlaced", 6, 16, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- BMP variants ----

struct BmpCase {
    const char* name;
    // The cases use designated initialisers, so a member they don't name keeps the default of
    // BmpFileLayout.
    BmpFileLayout layout;
    bool reversedTable = false;
};
void PrintTo(const BmpCase& c, std::ostream* os) {
    *os << c.name;
}

class BmpVariant : public PictureCodecsTest, public ::testing::WithParamInterface<BmpCase> {};

// Packs a colour into one pixel value as the layout stores it: fixed positions when uncompressed,
// otherwise wherever the masks say. Colour table layouts don't come here, as their pixels are
// indices.
std::uint32_t packColour(const BmpFileLayout& layout, const TPaletteEntry& e) {
    // Five bits a channel, red on top: full red becomes 31 << 10 = 0x7C00. The shift by 3 drops
    // the low bits, which is why the test uses only colours that survive it.
    if (layout.compression == 0 && layout.bits == 16)
        return (e.Red >> 3) << 10 | (e.Green >> 3) << 5 | e.Blue >> 3;
    if (layout.compression == 0)
        return std::uint32_t(e.Red) << 16 | e.Green << 8 | e.Blue;
    std::uint32_t value = 0;
    const std::uint8_t channels[4] = {e.Red, e.Green, e.Blue, 255};
    for (int c = 0; c < 4; ++c) {
        std::uint32_t mask = layout.masks[c];
        // A layout without alpha has a zero mask there. It must be skipped before the next step,
        // as __builtin_ctz is undefined for 0.
        if (!mask)
            continue;
        int shift = __builtin_ctz(mask);
        std::uint32_t max = mask >> shift;
        // Scales 0..255 to the width of the mask. Green under 0x07E0 has shift 5 and a maximum of
        // 63, so 255 becomes 63 << 5 = 0x07E0.
        value |= (channels[c] * max / 255) << shift;
    }
    return value;
}

TEST_P(BmpVariant, GivesThePaletteIndicesOfItsColours) {
    const BmpCase& c = GetParam();
    const BmpFileLayout& layout = c.layout;
    const std::uint32_t w = 5, h = 3;
    bool indexed = layout.bits <= 8;
    // Only pictures of up to 8 bits have a colour table, of 2, 16 or 256 entries here; the others
    // pass an empty one to makeBmp.
    std::uint32_t tableSize = indexed ? 1u << layout.bits : 0;
    std::vector<TPaletteEntry> table(tableSize);
    for (std::uint32_t j = 0; j < tableSize; ++j)
        table[j] = palette[c.reversedTable ? tableSize - 1 - j : j];
    // 16-bit colours hold 5 or 6 bits a channel: only the cube's corners
    // (indices 1..8) come back exactly.
    bool corners = layout.bits == 16;
    // The pixel at x 2, y 1 has n = 27: index 27 with 8, 24 or 32 bits, 27 % 16 = 11 with 4 bits,
    // and 1 + 27 % 8 = 4 with 16 bits.
    auto expectedIndex = [&](std::uint32_t x, std::uint32_t y) {
        std::uint32_t n = x * 7 + y * 13;
        return std::uint8_t(indexed ? n % tableSize : corners ? 1 + n % 8 : n % 256);
    };
    Bytes expected = makeBpx(w, h, {});
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            expected.push_back(expectedIndex(x, y));
    // The callback is given picture coordinates, with y counted from the top as in `expected`.
    // Which row is stored first is left to storeBmpRows and the layout, so top-down and bottom-up
    // cases share one expectation.
    Bytes rows = storeBmpRows(layout, w, h, [&](std::uint32_t x, std::uint32_t y) {
        std::uint8_t index = expectedIndex(x, y);
        if (indexed)
            return std::uint32_t(c.reversedTable ? tableSize - 1 - index : index);
        return packColour(layout, palette[index]);
    });
    std::string path = dir.write("variant.bmp", makeBmp(layout, w, h, table, rows));
    Bytes bpx;
    ToBpxResult result = toBpx(path, against(palette), bpx);
    ASSERT_TRUE(result.converted) << result.reason;
    EXPECT_EQ(bpx, expected);
}

// The masks stand in the order red, green, blue, alpha, the order in which packColour goes through
// its channels.
constexpr std::array<std::uint32_t, 4> masks565{0xF800, 0x07E0, 0x001F, 0};
constexpr std::array<std::uint32_t, 4> masksArgb{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
// Red lies in bits 8 to 15, green in 16 to 23 and blue in 24 to 31, with the lowest byte unused. A
// reader that ignored the masks and took the usual 32-bit layout would get wrong colours.
constexpr std::array<std::uint32_t, 4> masksBgrx{0x0000FF00, 0x00FF0000, 0xFF000000, 0};

// The header sizes matter because the colour table follows the header, and after the 12-byte one
// its entries take three bytes instead of four. Compression 3 and 6 both bring channel masks, the
// second with alpha.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BmpVariant,
    ::testing::Values(
        BmpCase{"bits1", {.bits = 1}}, BmpCase{"bits4", {.bits = 4}}, BmpCase{"bits8", {.bits = 8}},
        BmpCase{"bits8_reordered", {.bits = 8}, true},
        BmpCase{"bits8_top_down", {.bits = 8, .topDown = true}},
        BmpCase{"bits4_top_down", {.bits = 4, .topDown = true}},
        BmpCase{"core_header_bits8", {.infoSize = 12, .bits = 8}},
        BmpCase{"core_header_bits1", {.infoSize = 12, .bits = 1}},
        BmpCase{"v4_header_bits8", {.infoSize = 108, .bits = 8}},
        BmpCase{"v5_header_bits4", {.infoSize = 124, .bits = 4}}, BmpCase{"bits24", {.bits = 24}},
        BmpCase{"bits24_top_down", {.bits = 24, .topDown = true}}, BmpCase{"bits32", {.bits = 32}},
        BmpCase{"bits16_555", {.bits = 16}},
        BmpCase{"bits16_bitfields_565", {.bits = 16, .compression = 3, .masks = masks565}},
        BmpCase{"bits32_bitfields", {.bits = 32, .compression = 3, .masks = masksBgrx}},
        BmpCase{"bits32_v5_alpha_bitfields",
                {.infoSize = 124, .bits = 32, .compression = 3, .masks = masksArgb}},
        BmpCase{"bits32_alphabitfields", {.bits = 32, .compression = 6, .masks = masksArgb}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- RLE ----

struct RleCase {
    const char* name;
    std::uint16_t bits;
    std::uint32_t width, height;
    Bytes codes;
    Bytes expected; // indices, top row first; empty: a fault
    // Looked at only when `expected` is empty; the message then has to contain it.
    const char* reason = "";
};
void PrintTo(const RleCase& c, std::ostream* os) {
    *os << c.name;
}

class Rle : public PictureCodecsTest, public ::testing::WithParamInterface<RleCase> {};

TEST_P(Rle, DecodesOrRefuses) {
    const RleCase& c = GetParam();
    // The table is the first 16 or 256 palette colours in order, so a decoded code value is also
    // the BPX index, provided those colours are matched in place.
    std::vector<TPaletteEntry> table(palette.begin(), palette.begin() + (1 << c.bits));
    // Compression 1 is the run-length coding for 8 bits and 2 the one for 4 bits; the converter
    // refuses a pairing that does not fit.
    BmpFileLayout layout{.bits = c.bits, .compression = c.bits == 8 ? 1u : 2u};
    std::string path = dir.write("rle.bmp", makeBmp(layout, c.width, c.height, table, c.codes));
    Bytes bpx;
    ToBpxResult result = toBpx(path, against(palette), bpx);
    if (c.expected.empty()) {
        EXPECT_FALSE(result.converted);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        return;
    }
    ASSERT_TRUE(result.converted) << result.reason;
    EXPECT_EQ(bpx, makeBpx(c.width, c.height, c.expected));
}

// In the second case 5, 1 fills the bottom row and 0, 0 ends it. Then 0, 2, 2, 1 moves two right
// and one up the picture, so the run of three 8s lands in the top row from x 2; pixels passed over
// become 0. In rle4 a byte holds two pixels: 5, 0x12 gives 1 2 1 2 1, and the five absolute values
// fill three bytes, padded to four.
INSTANTIATE_TEST_SUITE_P(
    Streams, Rle,
    ::testing::Values(
        // Stored bottom row first: run, absolute (padded), end of row; a move
        // right, run, end of row; run, end of picture.
        RleCase{"rle8",
                8,
                5,
                3,
                {2, 9, 0, 3, 4, 5, 6, 0, 0, 0, 0, 2, 1, 0, 4, 7, 0, 0, 5, 3, 0, 1},
                {3, 3, 3, 3, 3, 0, 7, 7, 7, 7, 9, 9, 4, 5, 6}},
        RleCase{"rle8_move_down_skips_a_row",
                8,
                5,
                3,
                {5, 1, 0, 0, 0, 2, 2, 1, 3, 8, 0, 1},
                {0, 0, 8, 8, 8, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
        RleCase{"rle8_end_of_picture_early", 8, 2, 2, {2, 6, 0, 1}, {0, 0, 6, 6}},
        RleCase{"rle4",
                4,
                5,
                2,
                {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1},
                {3, 4, 5, 6, 7, 1, 2, 1, 2, 1}},
        RleCase{"run_past_row_end", 8, 5, 1, {6, 1, 0, 1}, {}, "past the end of a row"},
        RleCase{"absolute_past_row_end",
                4,
                2,
                1,
                {0, 3, 0x12, 0x30, 0, 1},
                {},
                "past the end of a row"},
        RleCase{"move_past_row_end", 8, 2, 2, {0, 2, 3, 0, 0, 1}, {}, "past the end of a row"},
        RleCase{"runs_past_the_picture",
                8,
                2,
                1,
                {2, 1, 0, 0, 2, 1, 0, 1},
                {},
                "runs past the picture"},
        RleCase{"ends_without_end_code", 8, 4, 2, {4, 1, 0, 0, 2, 2}, {}, "ends before"},
        RleCase{"absolute_cut_short", 8, 9, 1, {0, 9, 1, 2, 3}, {}, "ends before"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- index rules, colour matching, transparency ----

// An RGBA PNG of the given colours (0xRRGGBBAA), `width` a row.
std::string rgbaPng(TempDir& dir, std::uint32_t width, const std::vector<std::uint32_t>& pixels) {
    PngFileLayout layout;
    layout.colourType = 6;
    // Takes a colour apart from the top: 0x123456FF becomes the samples 0x12, 0x34, 0x56, 0xFF.
    for (std::uint32_t p : pixels)
        for (int shift : {24, 16, 8, 0})
            layout.samples.push_back((p >> shift) & 0xFF);
    std::string path = dir.file("rgba.png");
    // The height follows from the count, so the pixels must fill whole rows. The file name is
    // fixed: a second picture in the same directory takes the place of the first.
    EXPECT_TRUE(writePng(path, width, std::uint32_t(pixels.size()) / width, layout));
    return path;
}

// Packs an entry in the 0xRRGGBBAA form that rgbaPng takes, opaque unless told otherwise.
std::uint32_t rgbaOf(const TPaletteEntry& e, std::uint8_t alpha = 255) {
    return std::uint32_t(e.Red) << 24 | e.Green << 16 | e.Blue << 8 | alpha;
}

TEST_F(PictureCodecsTest, ColoursMissingFromThePaletteAreNamedWithAPixel) {
    std::string path = rgbaPng(dir, 3,
                               {rgbaOf(palette[40]), 0x123456FF, rgbaOf(palette[41]), //
                                0xABCDEFFF, 0x123456FF, 0x0000FEFF});
    Bytes bpx;
    ToBpxResult result = toBpx(path, against(palette), bpx);
    EXPECT_FALSE(result.converted);
    // #123456 occurs twice but counts once and is named at its first pixel. Colours come in the
    // order they are met, row by row: the sixth pixel of a picture 3 wide is x 2, y 1.
    EXPECT_EQ(result.reason, "3 colours are not in the palette: #123456 at x 1, y 0; #ABCDEF at x "
                             "0, y 1; #0000FE at x 2, y 1");
}

TEST_F(PictureCodecsTest, ManyMissingColoursNameTheFirstFive) {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t i = 0; i < 8; ++i)
        pixels.push_back(0x10203000u + (i << 8) + 0xFF); // #102030 .. #102037: not in the palette
    Bytes bpx;
    ToBpxResult result = toBpx(rgbaPng(dir, 4, pixels), against(palette), bpx);
    EXPECT_FALSE(result.converted);
    // rfind with position 0 can match only at the start, so this tests a prefix: the total of 8
    // and the first places, without fixing the rest of the text.
    EXPECT_EQ(result.reason.rfind("8 colours are not in the palette, the first 5: #102030 at x 0, "
                                  "y 0; #102031 at x 1, y 0;",
                                  0),
              0u)
        << result.reason;
    // #102035 is the sixth missing colour, the first one beyond the five that are named.
    EXPECT_EQ(result.reason.find("#102035"), std::string::npos);
}

TEST_F(PictureCodecsTest, NearestColourByRgbDistanceLowestIndexOnATie) {
    TPalette plain;
    // White fills every index not set below, so a white pixel has over 250 exact matches and must
    // take the lowest, 0.
    plain.fill({255, 255, 255, 0});
    plain[3] = {10, 10, 30, 0}; // blue, green, red
    plain[5] = {10, 10, 10, 0};
    plain[9] = {10, 10, 20, 0};
    // #0F0A0A is 5 from index 5 and from 9; #1A0A0A is nearest 3; white is 0.
    std::string path = rgbaPng(dir, 4, {0x0F0A0AFF, 0x1A0A0AFF, 0x000000FF, 0xFFFFFFFF});
    ToBpxOptions options = against(plain);
    // Without this option the first three pixels would be refused as colours missing from the
    // palette.
    options.nearest = true;
    Bytes bpx;
    ToBpxResult result = toBpx(path, options, bpx);
    ASSERT_TRUE(result.converted) << result.reason;
    // Red 0x1A is 26: 4 away from the 30 of entry 3, 6 away from the 20 of entry 9. Black lies at
    // a squared distance of 300 from entry 5 and 600 from entry 9, so it becomes 5.
    EXPECT_EQ(bpx, makeBpx(4, 1, {5, 3, 5, 0}));
}

TEST_F(PictureCodecsTest, TrueColourWithoutAPaletteIsRefused) {
    Bytes bpx;
    // An indexed picture converts without a palette, as its indices can be copied. A true-colour
    // pixel has no index to fall back on.
    ToBpxResult result = toBpx(rgbaPng(dir, 1, {0x000000FF}), {}, bpx);
    EXPECT_FALSE(result.converted);
    EXPECT_NE(result.reason.find("no palette"), std::string::npos) << result.reason;
}

struct AlphaCase {
    const char* name;
    std::uint8_t alpha;
    std::optional<std::uint8_t> transparent;
    const char* reason; // empty: converted, the pixel becomes `transparent`
};
void PrintTo(const AlphaCase& c, std::ostream* os) {
    *os << c.name;
}

class Alpha : public PictureCodecsTest, public ::testing::WithParamInterface<AlphaCase> {
protected:
    // Shared by the cases that convert and those refused. Both expect the pixel in question second
    // in the row, hence x 1, y 0 in the message.
    void Check(const std::string& path, const Bytes& expectedWhenConverted) {
        const AlphaCase& c = GetParam();
        Bytes bpx;
        ToBpxResult result = toBpx(path, against(palette, c.transparent), bpx);
        if (*c.reason) {
            EXPECT_FALSE(result.converted);
            EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
            EXPECT_NE(result.reason.find("at x 1, y 0"), std::string::npos) << result.reason;
        } else {
            ASSERT_TRUE(result.converted) << result.reason;
            EXPECT_EQ(bpx, expectedWhenConverted);
        }
    }
};

TEST_P(Alpha, InTrueColour) {
    const AlphaCase& c = GetParam();
    std::string path = rgbaPng(dir, 2, {rgbaOf(palette[40]), rgbaOf(palette[50], c.alpha)});
    // The 0 is just a filler for cases without a transparent index; those are refused, and Check
    // then never looks at the expected bytes.
    Check(path, makeBpx(2, 1, {40, c.transparent.value_or(0)}));
}

// Alpha 0 is the only value that can become the transparent index. Partial alpha is refused even
// when an index is given, since a BPX pixel is a single index and can't hold a degree of
// transparency.
INSTANTIATE_TEST_SUITE_P(
    Pixels, Alpha,
    ::testing::Values(AlphaCase{"clear_with_index", 0, 7, ""},
                      AlphaCase{"clear_without_index", 0, std::nullopt, "is transparent"},
                      AlphaCase{"partial_with_index", 128, 7, "partly transparent (alpha 128)"},
                      AlphaCase{"partial_without_index", 1, std::nullopt, "partly transparent"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- alpha in a colour table ----

// A colour table's alpha says nothing about the pixels: they go by index and
// colour as without it, and only with a transparent index do the entries of
// alpha 0 become that index. The picture is a PNG palette image of 4 pixels
// showing the palette colours 40, 50, 60 and 70; its table is the palette,
// the palette reversed (index i shows palette colour 255 - i), or the palette
// with entry 50 set to a colour the palette lacks.
enum class Table { Palette, Reversed, OffColourAt50 };

struct TableAlphaCase {
    const char* name;
    Table table;
    std::vector<std::pair<int, std::uint8_t>> alphas; // entries of the tRNS chunk
    std::optional<std::uint8_t> transparent;
    // Passed on to the converter's option of that name: the stored indices are then written out
    // instead of being matched by colour.
    bool keepIndices;
    Bytes expected;     // the BPX indices
    const char* reason; // non-empty: refused, with this reason in it
};
void PrintTo(const TableAlphaCase& c, std::ostream* os) {
    *os << c.name;
}

const Bytes kPixels = {40, 50, 60, 70};
// Entry 255 - i of the reversed table holds palette colour i, so 40 is stored as 215 and 50 as
// 205.
const Bytes kReversedPixels = {215, 205, 195, 185}; // the same colours, reversed table

class TableAlpha : public PictureCodecsTest, public ::testing::WithParamInterface<TableAlphaCase> {
protected:
    // A colour testPalette() does not hold.
    TPaletteEntry offPaletteColour() const {
        // The loop has no limit of its own. It ends at the first red for which the palette lacks
        // the colour, and would fail to end only if the palette's 256 entries were exactly the 256
        // reds with this green and blue.
        for (std::uint8_t red = 0;; ++red) {
            TPaletteEntry colour{};
            colour.Red = red;
            colour.Green = 0x34;
            colour.Blue = 0x12;
            if (std::find(palette.begin(), palette.end(), colour) == palette.end())
                return colour;
        }
    }
    TPalette tableOf(Table kind) const {
        TPalette table = palette;
        if (kind == Table::Reversed)
            std::reverse(table.begin(), table.end());
        // Entry 50 is the one the second pixel uses, so the missing colour really appears in the
        // picture.
        if (kind == Table::OffColourAt50)
            table[50] = offPaletteColour();
        return table;
    }
};

TEST_P(TableAlpha, PixelsGoByIndexAndColour) {
    const TableAlphaCase& c = GetParam();
    PngFileLayout layout;
    layout.plte = rgbTriples(tableOf(c.table), 256);
    // The tRNS chunk is made just long enough for the highest entry named: clearing entry 50 takes
    // 51 bytes, fifty of 255 and then a 0. Table entries beyond the end of the chunk count as
    // opaque.
    int last = 0;
    for (const auto& [entry, alpha] : c.alphas)
        last = std::max(last, entry);
    layout.trns = Bytes(std::size_t(last) + 1, 255);
    for (const auto& [entry, alpha] : c.alphas)
        layout.trns[std::size_t(entry)] = alpha;
    // The stored indices change with the table so that the picture shows the same four colours
    // either way, and the matched result can be compared with the same expected indices.
    const Bytes& pixels = c.table == Table::Reversed ? kReversedPixels : kPixels;
    layout.samples.assign(pixels.begin(), pixels.end());
    std::string path = dir.file("sprite.png");
    requirePython(writePng(path, 4, 1, layout));

    ToBpxOptions options = against(palette, c.transparent);
    options.keepIndices = c.keepIndices;
    Bytes bpx;
    ToBpxResult result = toBpx(path, options, bpx);
    // The first character tells the cases apart: an empty reason means the conversion must
    // succeed.
    if (*c.reason) {
        EXPECT_FALSE(result.converted);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        EXPECT_TRUE(bpx.empty()) << "a checked colour table fails before anything is written";
    } else {
        ASSERT_TRUE(result.converted) << result.reason;
        EXPECT_EQ(bpx, makeBpx(4, 1, c.expected));
    }
}

constexpr std::optional<std::uint8_t> kNoIndex;
constexpr const char* kMissing = "1 colour is not in the palette";
using Alphas = std::vector<std::pair<int, std::uint8_t>>;
// No pixel uses entry 200, so its alpha must have no effect on the result, with or without a
// transparent index.
const Alphas kClear50 = {{50, 0}}, kClearSeveral = {{40, 0}, {60, 0}, {200, 0}};
const Alphas kPartial = {{50, 128}, {60, 1}, {70, 254}}, kPartial50Clear60 = {{50, 128}, {60, 0}};
const Alphas kClear205 = {{205, 0}}, kPartial205 = {{205, 100}}, kPartial50 = {{50, 128}};

// Expected indices: 7 where the clear entries' pixels were.
const Bytes k7For50 = {40, 7, 60, 70}, k7For40And60 = {7, 50, 7, 70}, k7For60 = {40, 50, 7, 70};
// With kept indices the clear entry 205 still turns into 7, while the other pixels keep their
// table indices and are not matched to palette colours. kRefused stays unused by the test, as
// those cases have a reason.
const Bytes kKept7For205 = {215, 7, 195, 185}, kRefused = {};

// The last three cases show when a missing colour matters. Entry 50 has a colour the palette
// lacks: with no index given its alpha is ignored and the colour is refused; clear and with index
// 7, the pixel becomes 7 and its colour is not needed; partly transparent, it goes by colour again
// and is refused. The case whose given index is 50 maps entry 50 to itself, so its pixels don't
// change.
INSTANTIATE_TEST_SUITE_P(
    Entries, TableAlpha,
    ::testing::Values(
        TableAlphaCase{"clear_entry", Table::Palette, kClear50, kNoIndex, false, kPixels, ""},
        TableAlphaCase{"clear_entry_with_index", Table::Palette, kClear50, 7, false, k7For50, ""},
        TableAlphaCase{"several_clear_entries", Table::Palette, kClearSeveral, kNoIndex, false,
                       kPixels, ""},
        TableAlphaCase{"several_clear_entries_with_index", Table::Palette, kClearSeveral, 7, false,
                       k7For40And60, ""},
        TableAlphaCase{"partial_entries", Table::Palette, kPartial, kNoIndex, false, kPixels, ""},
        TableAlphaCase{"partial_and_clear_with_index", Table::Palette, kPartial50Clear60, 7, false,
                       k7For60, ""},
        TableAlphaCase{"clear_entry_is_the_index_given", Table::Palette, kClear50, 50, false,
                       kPixels, ""},
        TableAlphaCase{"reordered_clear_entry", Table::Reversed, kClear205, kNoIndex, false,
                       kPixels, ""},
        TableAlphaCase{"reordered_clear_entry_with_index", Table::Reversed, kClear205, 7, false,
                       k7For50, ""},
        TableAlphaCase{"reordered_partial_entry_with_index", Table::Reversed, kPartial205, 7, false,
                       kPixels, ""},
        TableAlphaCase{"kept_indices_clear_entry_with_index", Table::Reversed, kClear205, 7, true,
                       kKept7For205, ""},
        TableAlphaCase{"clear_entry_not_in_the_palette", Table::OffColourAt50, kClear50, kNoIndex,
                       false, kRefused, kMissing},
        TableAlphaCase{"clear_entry_not_in_the_palette_with_index", Table::OffColourAt50, kClear50,
                       7, false, k7For50, ""},
        TableAlphaCase{"partial_entry_not_in_the_palette_with_index", Table::OffColourAt50,
                       kPartial50, 7, false, kRefused, kMissing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureCodecsTest, ColourTableMatchingThePaletteOnlyWhereUsedKeepsIndices) {
    // Index 30 of the table differs from the palette but no pixel uses it;
    // the used indices 10 and 11 repeat the colour of 9 and stay as they are.
    TPalette dup = duplicatePalette();
    TPalette table = dup;
    table[30] = {1, 2, 3, 0};
    PngFileLayout layout;
    layout.plte = rgbTriples(table, 256);
    layout.samples = {10, 11, 9, 40};
    std::string path = dir.file("t.png");
    requirePython(writePng(path, 4, 1, layout));
    Bytes bpx;
    ToBpxResult result = toBpx(path, against(dup), bpx);
    ASSERT_TRUE(result.converted) << result.reason;
    // Matching by colour would have given 9, 9, 9, 40, so this result shows that the indices were
    // kept although the tables differ at entry 30.
    EXPECT_EQ(bpx, makeBpx(4, 1, {10, 11, 9, 40}));
}

TEST_F(PictureCodecsTest, EditedColourTableMapsThroughColoursToTheLowestIndex) {
    // The editor moved colours: table index 0 holds the palette's colour 9
    // (also at 10..19), index 1 the palette's 40, index 2 a colour it lacks.
    TPalette dup = duplicatePalette();
    PngFileLayout layout;
    TPalette table{};
    // The colour is taken from index 15 on purpose of the look-up: it has to come back as 9, the
    // lowest index holding it, not as 15.
    table[0] = dup[15];
    table[1] = dup[40];
    // The order is blue, green, red, so this is #123456. No pixel of the first picture uses it,
    // and an unused missing colour does not stop the conversion.
    table[2] = {0x56, 0x34, 0x12, 0};
    layout.plte = rgbTriples(table, 3);
    layout.depth = 2;
    layout.samples = {0, 1, 0, 1};
    std::string path = dir.file("edited.png");
    requirePython(writePng(path, 4, 1, layout));
    Bytes bpx;
    ToBpxResult result = toBpx(path, against(dup), bpx);
    ASSERT_TRUE(result.converted) << result.reason;
    EXPECT_EQ(bpx, makeBpx(4, 1, {9, 40, 9, 40}));

    // Same table, but two pixels now use entry 2. The colour is still counted once, at its first
    // pixel.
    layout.samples = {0, 2, 2, 1};
    requirePython(writePng(path, 4, 1, layout));
    result = toBpx(path, against(dup), bpx);
    EXPECT_FALSE(result.converted);
    EXPECT_EQ(result.reason, "1 colour is not in the palette: #123456 at x 1, y 0");
    EXPECT_TRUE(bpx.empty()) << "a checked colour table fails before anything is written";

    // With kept indices the colours are not looked up, so the picture just refused converts and
    // its entry numbers come out unchanged.
    ToBpxOptions keep = against(dup);
    keep.keepIndices = true;
    result = toBpx(path, keep, bpx);
    ASSERT_TRUE(result.converted) << result.reason;
    EXPECT_EQ(bpx, makeBpx(4, 1, {0, 2, 2, 1}));
}

// ---- pictures we refuse ----

struct FaultCase {
    const char* name;
    // Gives the bytes of the faulty file. The directory is for the PNG cases, whose picture is
    // first written to a file and read back; the BMP cases build theirs in memory.
    std::function<Bytes(TempDir&)> make;
    const char* reason; // a part of the reason
};
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes pngBytes(TempDir& dir, std::uint32_t width, std::uint32_t height, bool zeros = true) {
    PngFileLayout layout;
    layout.colourType = 0;
    layout.depth = 1;
    // No samples are listed, so the writer makes them up as zeros. For 6000 x 70000 a list would
    // need 420 million entries.
    layout.zeroSamples = zeros;
    std::string path = dir.file("made.png");
    EXPECT_TRUE(writePng(path, width, height, layout));
    return readFile(path);
}

Bytes smallPng(TempDir& dir) {
    return pngBytes(dir, 40, 30);
}

Bytes cut(Bytes bytes, std::size_t keep) {
    // The minimum keeps a cut beyond the end from lengthening the file with zeros.
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

// A plain 8-bit BMP whose pixels equal their x. The 14-byte file header, 40-byte info header and
// 1024-byte colour table put the pixels at offset 1078, which the cutting cases below rely on.
Bytes bmp8(std::uint32_t w, std::uint32_t h) {
    BmpFileLayout layout;
    std::vector<TPaletteEntry> table(256);
    return makeBmp(layout, w, h, table, storeBmpRows(layout, w, h, [](auto x, auto) { return x; }));
}

// Overwrites four bytes, low byte first: 70000 becomes 0x70, 0x11, 0x01, 0x00. In these BMPs
// offset 10 is the start of the pixels, 14 the header size, 18 the width, 22 the height and 30 the
// compression.
Bytes withField(Bytes bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(value >> (8 * i));
    return bytes;
}

// The offset of the first byte of a chunk's data.
std::size_t chunkData(const Bytes& png, const char* type) {
    for (std::size_t at = 8; at + 8 <= png.size();) {
        std::size_t length =
            std::size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == type)
            return at + 8;
        at += 12 + length;
    }
    // No chunk's data can start at 0, as the signature comes first, so 0 means that the chunk was
    // not found.
    return 0;
}

Bytes flipped(Bytes bytes, std::size_t at) {
    // Flips one bit, so the byte is sure to change; at() throws for an offset outside the file
    // instead of writing there.
    bytes.at(at) ^= 0x40;
    return bytes;
}

class Refused : public PictureCodecsTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Refused, WithAReason) {
    const FaultCase& c = GetParam();
    // The name has no extension, so the kind of picture has to be recognised from its content.
    std::string path = dir.write("picture", c.make(dir));
    Bytes bpx;
    ToBpxResult result = toBpx(path, against(palette), bpx);
    EXPECT_FALSE(result.converted);
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
}

// Some offsets explained: an IEND chunk has no data, so removing the last 12 bytes takes away
// exactly that chunk. Byte 9 of the IHDR data is the colour type, and the changed value must be
// caught by the CRC. A negative BMP height means top row first, so -70000 is reported as 70000.
// The cut at 600 falls between the headers' end at 54 and the colour table's end at 1078.
INSTANTIATE_TEST_SUITE_P(
    Files, Refused,
    ::testing::Values(
        FaultCase{"empty", [](TempDir&) { return Bytes{}; }, "empty"},
        FaultCase{"text",
                  [](TempDir&) {
                      return Bytes{'h', 'e', 'l', 'l', 'o'};
                  },
                  "not a BMP or PNG picture"},
        FaultCase{"jpeg", [](TempDir&) { return Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}; }, "JPEG"},
        FaultCase{"png_too_wide", [](TempDir& d) { return pngBytes(d, 70000, 1); },
                  "70000 x 1 is larger than a BPX image can be (65535 x 65535)"},
        FaultCase{"png_too_tall", [](TempDir& d) { return pngBytes(d, 6000, 70000); },
                  "6000 x 70000 is larger than a BPX image can be (65535 x 65535)"},
        FaultCase{"png_signature_only", [](TempDir& d) { return cut(smallPng(d), 8); },
                  "truncated"},
        FaultCase{"png_cut_in_header", [](TempDir& d) { return cut(smallPng(d), 20); },
                  "truncated"},
        FaultCase{"png_cut_in_pixels",
                  [](TempDir& d) {
                      Bytes png = smallPng(d);
                      // Leaves the IDAT chunk's length and name whole but only 4 bytes of its
                      // data, so the file ends in the middle of the pixels.
                      return cut(png, chunkData(png, "IDAT") + 4);
                  },
                  "not a readable PNG picture"},
        FaultCase{"png_without_end",
                  [](TempDir& d) { return cut(smallPng(d), smallPng(d).size() - 12); },
                  "not a readable PNG picture"},
        FaultCase{"png_corrupt_pixels",
                  [](TempDir& d) {
                      Bytes png = smallPng(d);
                      // The first two bytes of the data are the zlib header; the flipped one comes
                      // after it, in the compressed pixels themselves.
                      return flipped(png, chunkData(png, "IDAT") + 2);
                  },
                  "not a readable PNG picture"},
        FaultCase{"png_bad_crc_of_pixels",
                  [](TempDir& d) {
                      Bytes png = smallPng(d);
                      std::size_t data = chunkData(png, "IDAT");
                      // Only the low two bytes of the length, which ends right before the chunk's
                      // name. That is enough for 40 x 30 pixels of 1 bit, at most 180 bytes before
                      // compression.
                      std::size_t length = png[data - 6] << 8 | png[data - 5];
                      // The first byte after the data belongs to the CRC, so the pixels themselves
                      // are intact and only the checksum disagrees.
                      return flipped(png, data + length);
                  },
                  "CRC"},
        FaultCase{
            "png_bad_crc_in_header",
            [](TempDir& d) { return flipped(smallPng(d), chunkData(smallPng(d), "IHDR") + 9); },
            "CRC"},
        FaultCase{"bmp_too_wide", [](TempDir&) { return withField(bmp8(4, 2), 18, 70000); },
                  "70000 x 2 is larger than a BPX image can be (65535 x 65535)"},
        FaultCase{"bmp_too_tall_top_down",
                  [](TempDir&) { return withField(bmp8(4, 2), 22, std::uint32_t(-70000)); },
                  "4 x 70000 is larger than a BPX image can be"},
        FaultCase{"bmp_jpeg_inside", [](TempDir&) { return withField(bmp8(4, 2), 30, 4); },
                  "JPEG picture inside a BMP"},
        FaultCase{"bmp_png_inside", [](TempDir&) { return withField(bmp8(4, 2), 30, 5); },
                  "PNG picture inside a BMP"},
        FaultCase{"bmp_huffman",
                  [](TempDir&) {
                      Bytes b = withField(bmp8(4, 2), 30, 3);
                      // Compression 3 means channel masks at 16 or 32 bits, as in the variants
                      // above; with 1 bit a pixel it is taken as Huffman coding. Bits a pixel is a
                      // two-byte field at 28, so withField would spill into the compression at 30.
                      b[28] = 1;
                      return b;
                  },
                  "Huffman"},
        FaultCase{"bmp_rle8_with_24_bits",
                  [](TempDir&) {
                      Bytes b = withField(bmp8(4, 2), 30, 1);
                      // Compression 1 is run-length coding for 8 bits, so 24 bits contradicts it.
                      b[28] = 24;
                      return b;
                  },
                  "does not go with 24 bits"},
        FaultCase{"bmp_two_bits",
                  [](TempDir&) {
                      Bytes b = bmp8(4, 2);
                      b[28] = 2;
                      return b;
                  },
                  "2 bits a pixel"},
        FaultCase{"bmp_unknown_header", [](TempDir&) { return withField(bmp8(4, 2), 14, 64); },
                  "header of 64 bytes"},
        FaultCase{"bmp_cut_in_header", [](TempDir&) { return cut(bmp8(4, 2), 30); }, "headers"},
        FaultCase{"bmp_cut_in_colour_table", [](TempDir&) { return cut(bmp8(4, 2), 600); },
                  "colour table"},
        FaultCase{"bmp_cut_in_pixels", [](TempDir&) { return cut(bmp8(4, 2), 1078 + 5); },
                  "truncated"},
        FaultCase{"bmp_huge_claim_small_file",
                  [](TempDir&) { return withField(withField(bmp8(4, 2), 18, 65535), 22, 65535); },
                  "truncated"},
        FaultCase{"bmp_offset_outside",
                  [](TempDir&) { return withField(bmp8(4, 2), 10, 1u << 30); },
                  "outside the file"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- colour tables for palette files ----

TEST_F(PictureCodecsTest, ColourTableOfIndexedPictures) {
    PngFileLayout layout;
    // Five entries only: the table read back must have the length stored in the file, not be
    // filled up to 256.
    layout.plte = rgbTriples(palette, 5);
    layout.samples = {0, 4};
    std::string png = dir.file("t.png");
    requirePython(writePng(png, 2, 1, layout));
    std::string reason;
    auto table = ReadPictureColourTable(png, reason);
    ASSERT_TRUE(table) << reason;
    EXPECT_EQ(*table, std::vector<TPaletteEntry>(palette.begin(), palette.begin() + 5));

    // Reversed, so the result can match only if it was read from this file and kept in its stored
    // order.
    std::vector<TPaletteEntry> bmpTable(palette.rbegin(), palette.rend());
    BmpFileLayout bmpSpec;
    // One pixel of one byte, padded to a row of four.
    std::string bmp = dir.write("t.bmp", makeBmp(bmpSpec, 1, 1, bmpTable, Bytes(4)));
    table = ReadPictureColourTable(bmp, reason);
    ASSERT_TRUE(table) << reason;
    EXPECT_EQ(*table, bmpTable);

    std::string rgb = rgbaPng(dir, 1, {0x000000FF});
    EXPECT_FALSE(ReadPictureColourTable(rgb, reason));
    EXPECT_NE(reason.find("true-colour"), std::string::npos) << reason;
    EXPECT_FALSE(ReadPictureColourTable(dir.write("x", {'x'}), reason));
    EXPECT_NE(reason.find("not a BMP or PNG"), std::string::npos) << reason;
}

} // namespace picture_codecs_test
