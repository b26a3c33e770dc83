// The byte layout shared by every reader and writer: little-endian fields,
// and the information headers of every size as the viewer's bitmap and the
// converter's way back from BMP both decode them.

#include "BmpLayout.h"
#include "LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bmp_layout_test {

// ---------------------------------------------------------------------------
// Little-endian fields.

struct FieldCase {
    const char* name;
    // In stream order, lowest byte first; the three numbers that follow are readings of these same
    // bytes.
    std::array<std::uint8_t, 4> bytes;
    std::uint16_t u16; // the first two bytes
    std::uint32_t u32;
    std::int32_t i32;
};

const FieldCase fieldCases[] = {
    {"each_byte_its_own", {0x78, 0x56, 0x34, 0x12}, 0x5678, 0x12345678, 0x12345678},
    {"zero", {0, 0, 0, 0}, 0, 0, 0},
    // The top bit of each byte set: a byte promoted to int and shifted must
    // neither spread its sign nor overflow.
    {"top_bits", {0x80, 0x80, 0x80, 0x80}, 0x8080, 0x80808080, std::int32_t(0x80808080)},
    {"minus_two", {0xFE, 0xFF, 0xFF, 0xFF}, 0xFFFE, 0xFFFFFFFE, -2},
    {"int32_min", {0x00, 0x00, 0x00, 0x80}, 0x0000, 0x80000000, INT32_MIN},
    {"int32_max", {0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFF, 0x7FFFFFFF, INT32_MAX},
};

class LittleEndianField : public ::testing::TestWithParam<FieldCase> {};

// Each case is checked in both directions: the bytes must read as the three numbers, and the
// numbers must write back as the same bytes.
TEST_P(LittleEndianField, ReadsAndWritesTheLowByteFirst) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(ReadU16LE(c.bytes.data()), c.u16);
    EXPECT_EQ(ReadU32LE(c.bytes.data()), c.u32);
    EXPECT_EQ(ReadI32LE(c.bytes.data()), c.i32);

    // Written one byte past the start: nothing else in the buffer is touched.
    std::array<std::uint8_t, 6> written;
    // The buffer is filled afresh before each writer. Otherwise the bytes left by the one before
    // would let a writer that does nothing pass.
    written.fill(0xA5);
    WriteU32LE(written.data() + 1, c.u32);
    EXPECT_EQ(written, (std::array<std::uint8_t, 6>{0xA5, c.bytes[0], c.bytes[1], c.bytes[2],
                                                    c.bytes[3], 0xA5}));
    written.fill(0xA5);
    WriteI32LE(written.data() + 1, c.i32);
    EXPECT_EQ(written, (std::array<std::uint8_t, 6>{0xA5, c.bytes[0], c.bytes[1], c.bytes[2],
                                                    c.bytes[3], 0xA5}));
    written.fill(0xA5);
    // Only two bytes may change here, so the filler stands in four places and not in two.
    WriteU16LE(written.data() + 1, c.u16);
    EXPECT_EQ(written,
              (std::array<std::uint8_t, 6>{0xA5, c.bytes[0], c.bytes[1], 0xA5, 0xA5, 0xA5}));
}

INSTANTIATE_TEST_SUITE_P(Values, LittleEndianField, ::testing::ValuesIn(fieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Information headers of every size.

struct HeaderCase {
    const char* name;
    std::uint32_t size;
    // Wide enough for both an unsigned 65535 and a negative height, so the expected values need no
    // cast.
    std::int64_t width, height; // as the header stores them (16 bits in a core header)
    std::uint16_t bitCount;
    std::uint32_t compression, clrUsed;
    std::array<std::uint32_t, 4> masks; // as stored, where the header has room
};

// Keeps only the low width bytes of the value, low byte first. A height of -7 turned into 64 bits
// is therefore stored in four bytes as F9 FF FF FF. The vector must already be long enough.
void put(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        b[at + i] = std::uint8_t(value >> (8 * i));
}

// The header's bytes, each field at its place in the format.
std::vector<std::uint8_t> headerBytes(const HeaderCase& c) {
    std::vector<std::uint8_t> b(c.size, 0xEE); // fields not set here hold rubbish
    put(b, 0, c.size, 4);
    // The core header has only 12 bytes, with 16-bit sizes and no field after the bit count, so
    // the function returns before the offsets of the longer headers are used.
    if (c.size == BMP_COREHDR_SIZE) {
        put(b, 4, std::uint64_t(c.width), 2);
        put(b, 6, std::uint64_t(c.height), 2);
        put(b, 8, 1, 2);
        put(b, 10, c.bitCount, 2);
        return b;
    }
    put(b, 4, std::uint64_t(c.width), 4);
    put(b, 8, std::uint64_t(c.height), 4);
    put(b, 12, 1, 2);
    put(b, 14, c.bitCount, 2);
    put(b, 16, c.compression, 4);
    put(b, 20, 0, 4);
    put(b, 24, 2835, 4);
    // A negative resolution shows that the field is read as signed.
    put(b, 28, std::uint32_t(-2835), 4);
    put(b, 32, c.clrUsed, 4);
    put(b, 36, 7, 4);
    // Writes a mask only if all its four bytes fit: none at 40 bytes, three at 52 and all four
    // from 56 on.
    for (std::size_t i = 0; i < 4 && 40 + 4 * i + 4 <= c.size; ++i)
        put(b, 40 + 4 * i, c.masks[i], 4);
    return b;
}

// In the order red, green, blue, alpha. The four values differ, so a mask read from the wrong
// place would show.
const std::array<std::uint32_t, 4> kMasks{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// Covers each of the six known sizes. The values need not make a picture that would load, because
// only the decoding of fields is tested here.
const HeaderCase headerCases[] = {
    // A core header's sizes are unsigned 16 bits: 0xFFFF is 65535, not -1.
    {"core_largest", 12, 0xFFFF, 0x8000, 8, 0, 0, {}},
    {"info_bottom_up", 40, 3, 2, 8, 0, 16, {}},
    {"info_top_down", 40, 5, -7, 4, 2, 0, {}},
    {"info_int32_extremes", 40, INT32_MAX, INT32_MIN, 1, 0, 2, {}},
    {"masked", 52, 4, 4, 16, 3, 0, kMasks},
    {"alpha_masked", 56, 4, 4, 32, 6, 0, kMasks},
    {"v4", 108, 9, 1, 32, 3, 0, kMasks},
    {"v5", 124, 1, 9, 8, 1, 200, kMasks},
};

class InfoHeaderKind : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(InfoHeaderKind, DecodesTheFieldsThatHeaderHas) {
    const HeaderCase& c = GetParam();
    // Decoding is tried only for a size that is known, so a failure here ends the case.
    ASSERT_TRUE(IsKnownInfoHeaderSize(c.size));
    std::vector<std::uint8_t> bytes = headerBytes(c);
    BmpInfoFields f = DecodeInfoHeader(bytes);
    // A core header has no resolution or important-colour fields, and the decoder is expected to
    // give 0 for them.
    bool core = c.size == BMP_COREHDR_SIZE;

    EXPECT_EQ(f.info.size, c.size);
    EXPECT_EQ(f.info.width, c.width);
    EXPECT_EQ(f.info.height, c.height);
    EXPECT_EQ(f.info.planes, 1);
    EXPECT_EQ(f.info.bitCount, c.bitCount);
    EXPECT_EQ(f.info.compression, c.compression);
    EXPECT_EQ(f.info.clrUsed, c.clrUsed);
    EXPECT_EQ(f.info.xPelsPerMeter, core ? 0 : 2835);
    EXPECT_EQ(f.info.yPelsPerMeter, core ? 0 : -2835);
    EXPECT_EQ(f.info.clrImportant, core ? 0u : 7u);
    // Masks without room in the header stay 0. At 52 bytes the fourth is expected to be 0,
    // although the case lists 0xFF000000 for it.
    std::array<std::uint32_t, 4> masks{};
    for (std::size_t i = 0; i < 4 && 40 + 4 * i + 4 <= c.size; ++i)
        masks[i] = c.masks[i];
    EXPECT_EQ(f.masks, masks);
}

INSTANTIATE_TEST_SUITE_P(Sizes, InfoHeaderKind, ::testing::ValuesIn(headerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InfoHeaderKind, OnlyTheSixKindsAreKnown) {
    // Going through every size up to 200 also covers the direct neighbours of each known one, such
    // as 39 and 41.
    for (std::uint32_t size = 0; size <= 200; ++size) {
        bool known =
            size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
        EXPECT_EQ(IsKnownInfoHeaderSize(size), known) << size;
    }
    EXPECT_FALSE(IsKnownInfoHeaderSize(0xFFFFFFFF));
}

struct ColourCountCase {
    const char* name;
    std::uint16_t bitCount;
    std::uint32_t clrUsed, colours;
};

class ColourCount : public ::testing::TestWithParam<ColourCountCase> {};

// A count of 0, or one larger than the bits can index, means every colour.
TEST_P(ColourCount, IsTheGivenCountWhenSmallerThanTheBitsAllow) {
    // Only the two fields that the count depends on are set.
    BitmapInfoHeader info;
    info.bitCount = GetParam().bitCount;
    info.clrUsed = GetParam().clrUsed;
    EXPECT_EQ(BmpColourCount(info), GetParam().colours);
}

// The limit is 2 to the power of the bit count: 256, 16 or 2. Each depth has a count just above
// its limit, such as 17 for 4 bits, which gives 16.
INSTANTIATE_TEST_SUITE_P(Counts, ColourCount,
                         ::testing::Values(ColourCountCase{"bits8_none_given", 8, 0, 256},
                                           ColourCountCase{"bits8_one", 8, 1, 1},
                                           ColourCountCase{"bits8_255", 8, 255, 255},
                                           ColourCountCase{"bits8_all_256", 8, 256, 256},
                                           ColourCountCase{"bits8_257_too_many", 8, 257, 256},
                                           ColourCountCase{"bits8_largest_count", 8, 0xFFFFFFFF,
                                                           256},
                                           ColourCountCase{"bits4_none_given", 4, 0, 16},
                                           ColourCountCase{"bits4_17_too_many", 4, 17, 16},
                                           ColourCountCase{"bits1_one", 1, 1, 1},
                                           ColourCountCase{"bits1_3_too_many", 1, 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColourEntry, AThreeByteEntryHasNoReservedByte) {
    // The fourth byte is there in both calls, so the 0 expected for an entry size of 3 shows that
    // it was not read as part of the entry.
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    EXPECT_EQ(DecodeColourEntry(bytes, 4), (RgbQuad{1, 2, 3, 4}));
    EXPECT_EQ(DecodeColourEntry(bytes, 3), (RgbQuad{1, 2, 3, 0}));
}

} // namespace bmp_layout_test
