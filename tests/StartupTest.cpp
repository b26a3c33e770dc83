// Format_BPX's start-up: the default palette and the header template.

#include "BpxFixtures.h"
#include "Format_BPX.h"
#include "MemoryStream.h"

#include <gtest/gtest.h>

namespace startup_test {

// Calls Format_BPX::Initialization and checks the globals it fills: Palette, read from a file
// below the current folder or black without one, and the fixed fields of BMPHeader. The palette
// tests first build a temporary folder and make it current, because the search starts there.
// Palette is flattened to blue, green, red and reserved bytes to compare it with a colour table.
Bytes paletteBytes() {
    Bytes out;
    for (const TPaletteEntry& e : Palette)
        out.insert(out.end(), {e.Blue, e.Green, e.Red, e.Reserved});
    return out;
}

struct StartCase {
    const char* name;
    std::vector<std::pair<std::string, int>> palettes; // file, colour seed
    int expectedSeed;                                  // -1: all black
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class DefaultPalette : public ::testing::TestWithParam<StartCase> {};

TEST_P(DefaultPalette, IsReadRedFirstFromThePalFolderIgnoringCase) {
    const StartCase& c = GetParam();
    TempDir dir;
    // Each file gets its own seed, so the colours found afterwards tell which file was read.
    for (const auto& [file, seed] : c.palettes)
        dir.write(file, makePal(makeColours(seed), true));
    // Declared after dir, so it is destroyed first, while dir still exists.
    WorkingDirectory cwd(dir.path());
    Palette[7] = {1, 2, 3, 4}; // start-up does not keep what was there before

    bool found = Format_BPX::Initialization();

    Colours expected = c.expectedSeed < 0 ? blackColours() : makeColours(c.expectedSeed);
    EXPECT_EQ(paletteBytes(), colourTable(expected));
    EXPECT_EQ(found, c.expectedSeed >= 0);
}

// The row with three spellings needs a file system that tells upper from lower case; elsewhere
// they would name one file.
INSTANTIATE_TEST_SUITE_P(
    Folders, DefaultPalette,
    ::testing::Values(StartCase{"present", {{"Pal/003W.PAL", 1}}, 1}, StartCase{"absent", {}, -1},
                      StartCase{"lower_case", {{"pal/003w.pal", 2}}, 2},
                      StartCase{"upper_folder", {{"PAL/003w.Pal", 3}}, 3},
                      StartCase{"exact_spelling_wins",
                                {{"pal/003w.pal", 4}, {"Pal/003W.PAL", 5}, {"Pal/003w.pal", 6}},
                                5},
                      StartCase{"other_name_ignored", {{"Pal/004W.PAL", 7}}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultPaletteFolder, AFolderInPlaceOfTheFileIsNoPalette) {
    TempDir dir;
    dir.mkdir("Pal/003W.PAL");
    WorkingDirectory cwd(dir.path());
    EXPECT_FALSE(Format_BPX::Initialization());
    EXPECT_EQ(paletteBytes(), colourTable(blackColours()));
}

TEST(HeaderTemplate, FixedFieldsAreSetAndTheImageSizeIsZero) {
    BMPHeader = TBMPHeader{};
    // A wrong value, so that the offset checked below can only come from Initialization: 0x0436 =
    // 1078 = 14 + 40 + 256 × 4.
    BMPHeader.File.pixelOffset = 99;
    Format_BPX::Initialization();
    EXPECT_EQ(EncodeFileHeader(BMPHeader.File),
              (std::array<std::uint8_t, 14>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0}));
    auto info = EncodeInfoHeader(BMPHeader.Info);
    // The 25 bytes not listed are zero as well.
    std::array<std::uint8_t, 40> expected{40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 8};
    EXPECT_EQ(info, expected);
}

TEST(StartUpWithoutPalette, ConvertsEveryImageBlack) {
    TempDir dir;
    WorkingDirectory cwd(dir.path());
    Format_BPX::Initialization();
    std::string path = dir.write("i.bpx", makePatternBpx(5, 4));
    TMemoryStream stream;
    ASSERT_TRUE(BPXToBMP(path, stream));
    // The pixels keep their indexes; only the colour table is black.
    EXPECT_EQ(Bytes(stream.Memory(), stream.Memory() + stream.Size()),
              expectedBmp(5, 4, patternPixels(5, 4), blackColours(), 0));
}

} // namespace startup_test
