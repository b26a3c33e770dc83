// LoadPalette: byte orders, short and long files, and what it leaves alone.

#include "BpxFixtures.h"
#include "Exceptions.h"
#include "Format_BPX.h"

#include <gtest/gtest.h>

namespace palette_test {

// A palette whose every byte, reserved ones included, is non-zero, so that
// any byte a load should not touch shows.
TPalette filledPalette() {
    TPalette p;
    // The braces fill blue, green, red and reserved in that order: entry 1 becomes 0x01, 0x54,
    // 0xAB, 0x77. The XORs make the three channels of an entry differ, so a swapped pair shows.
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = {std::uint8_t(i), std::uint8_t(i ^ 0x55), std::uint8_t(i ^ 0xAA), 0x77};
    return p;
}

// Spells out the blue, green, red, reserved order, so the tests can address a channel by number: 0
// is blue, 2 is red, 3 is reserved.
std::array<std::uint8_t, 4> entryBytes(const TPaletteEntry& e) {
    return {e.Blue, e.Green, e.Red, e.Reserved};
}

struct LoadCase {
    const char* name;
    std::size_t fileLength;
    // True for a file of red, green, blue triples, false for blue, green, red.
    bool reverse;
};

// GoogleTest finds this by argument type and prints the name where it would otherwise dump the
// struct's bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class PaletteLoad : public ::testing::TestWithParam<LoadCase> {
protected:
    TempDir dir;
};

// Whatever the length and order, each file byte lands in its channel, bytes
// the file does not reach keep their old value, and every reserved byte is 0.
TEST_P(PaletteLoad, EachFileByteGoesToItsChannelAndNothingElseChanges) {
    const LoadCase& c = GetParam();
    Bytes file(c.fileLength);
    // The value wraps at 256, and as 31 is odd, 256 bytes in a row all differ: 7, 38, 69 and so
    // on. A byte taken from a nearby offset therefore shows.
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<std::uint8_t>(i * 31 + 7);
    std::string path = dir.write("p.pal", file);

    TPalette before = filledPalette();
    TPalette palette = before;
    ASSERT_TRUE(LoadPalette(path, c.reverse, palette));

    for (std::size_t i = 0; i < 256; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        // Starting from the old entry covers the bytes beyond a short file. The reserved byte is
        // expected to be 0 even then, so an empty file still clears all 256 of them.
        auto expected = entryBytes(before[i]);
        expected[3] = 0;
        for (std::size_t within = 0; within < 3; ++within) {
            std::size_t at = i * 3 + within;
            // reverse: red, green, blue = bytes 2, 1, 0 of the entry
            std::size_t channel = c.reverse ? 2 - within : within;
            // With 767 bytes, entry 255 gets offsets 765 and 766 but not 767; in reverse order
            // that leaves its blue as it was. Bytes from 768 on belong to no entry.
            if (at < std::min<std::size_t>(file.size(), 768))
                expected[channel] = file[at];
        }
        EXPECT_EQ(entryBytes(palette[i]), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, PaletteLoad,
    ::testing::Values(LoadCase{"full_rgb", 768, true}, LoadCase{"full_bgr", 768, false},
                      LoadCase{"empty_rgb", 0, true}, LoadCase{"short767_rgb", 767, true},
                      LoadCase{"short767_bgr", 767, false}, LoadCase{"three_bytes", 3, true},
                      LoadCase{"partial_triple", 5, false}, LoadCase{"long1000_rgb", 1000, true},
                      LoadCase{"long1000_bgr", 1000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteLoadExample, FirstTripleInBothOrders) {
    TempDir dir;
    std::string path = dir.write("p.pal", {0x10, 0x20, 0x30});
    TPalette palette{};
    ASSERT_TRUE(LoadPalette(path, true, palette));
    EXPECT_EQ(entryBytes(palette[0]), (std::array<std::uint8_t, 4>{0x30, 0x20, 0x10, 0}));
    ASSERT_TRUE(LoadPalette(path, false, palette));
    EXPECT_EQ(entryBytes(palette[0]), (std::array<std::uint8_t, 4>{0x10, 0x20, 0x30, 0}));
}

TEST(PaletteLoadExample, ShortFileOverAFullPaletteChangesOnlyWhatItHolds) {
    TempDir dir;
    std::string full = dir.write("full.pal", makePal(makeColours(1)));
    std::string three = dir.write("three.pal", {1, 2, 3});
    TPalette palette{};
    ASSERT_TRUE(LoadPalette(full, true, palette));
    // The reference for entries 1 to 255, which a three-byte file must leave as the full file set
    // them.
    TPalette afterFull = palette;
    ASSERT_TRUE(LoadPalette(three, true, palette));
    EXPECT_EQ(entryBytes(palette[0]), (std::array<std::uint8_t, 4>{3, 2, 1, 0}));
    for (std::size_t i = 1; i < 256; ++i)
        EXPECT_EQ(entryBytes(palette[i]), entryBytes(afterFull[i])) << "entry " << i;
}

TEST(PaletteLoadRefusals, NoFileGivesFalseAndLeavesThePaletteUntouched) {
    TempDir dir;
    std::string folder = dir.mkdir("folder.pal");
    for (const std::string& path : {dir.file("missing.pal"), folder, std::string()}) {
        SCOPED_TRACE(path);
        TPalette palette = filledPalette();
        EXPECT_FALSE(LoadPalette(path, true, palette));
        // A successful load would have cleared the reserved bytes, so their 0x77 also proves that
        // nothing was touched.
        EXPECT_EQ(palette, filledPalette());
    }
}

TEST(PaletteLoadRefusals, UnopenableFileRaisesTheOpenErrorAndChangesNothing) {
    TempDir dir;
    std::string path = unreadableRegularFile(dir);
    if (path.empty())
        GTEST_SKIP() << "no unreadable regular file on this system";
    TPalette palette = filledPalette();
    try {
        LoadPalette(path, true, palette);
        // Reached only when LoadPalette returns without throwing. The failure is not fatal, so the
        // palette is still compared below.
        ADD_FAILURE() << "no error raised";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + path);
    }
    EXPECT_EQ(palette, filledPalette());
}

} // namespace palette_test
