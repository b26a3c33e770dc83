// The palette of a BPX file seen outside the viewer: Pal/003W.PAL beside the
// file or in the nearest folder above it, else a grey ramp.

#include "PaletteForFile.h"
#include "BpxFixtures.h"
#include "ChildProcess.h"
#include "Unprivileged.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace palette_for_file_test {

// Builds small folder trees around a picture, asks which palette file belongs to it and which
// colours result, and compares those with colours generated from a seed. bytesOf() flattens a
// palette to four bytes an entry, blue first, so that it can be compared with colourTable() in one
// step. The table of trees covers the search itself; the single tests after it cover relative
// paths, short palettes and unreadable ones.
Bytes bytesOf(const TPalette& palette) {
    Bytes out;
    for (const TPaletteEntry& e : palette)
        out.insert(out.end(), {e.Blue, e.Green, e.Red, e.Reserved});
    return out;
}

// Paths are relative to the test's temporary folder. Where a tree holds two palettes their seeds
// differ, so the colours tell which file was really read.
struct TreeCase {
    const char* name;
    std::vector<std::pair<std::string, int>> palettes; // file, colour seed
    std::vector<std::string> folders;                  // made empty
    std::string expectedFile;                          // relative; empty: none
    int expectedSeed;                                  // -1: grey ramp
};

void PrintTo(const TreeCase& c, std::ostream* os) {
    *os << c.name;
}

// The plain tests below share this name without a clash, because the parameterised suite is
// registered with its prefix, as Trees/PaletteOfFile.
class PaletteOfFile : public ::testing::TestWithParam<TreeCase> {};

// The picture is always top/middle/pic.bpx.
TEST_P(PaletteOfFile, IsTheNearestDefaultPaletteAtOrAboveTheFilesFolder) {
    const TreeCase& c = GetParam();
    TempDir dir;
    std::string picture = dir.write("top/middle/pic.bpx", makePatternBpx(3, 2));
    for (const auto& [file, seed] : c.palettes)
        dir.write(file, makePal(makeColours(seed), true));
    for (const std::string& folder : c.folders)
        dir.mkdir(folder);

    // The path is compared as well as the colours, in the spelling found on disk.
    EXPECT_EQ(FindPaletteForFile(picture), c.expectedFile.empty() ? "" : dir.file(c.expectedFile));
    Colours expected = c.expectedSeed < 0 ? greyColours() : makeColours(c.expectedSeed);
    EXPECT_EQ(bytesOf(PaletteForFile(picture)), colourTable(expected));
}

// The case with both spellings side by side needs a file system that tells letter case apart;
// elsewhere the two names would be one file.
INSTANTIATE_TEST_SUITE_P(
    Trees, PaletteOfFile,
    ::testing::Values(
        TreeCase{"beside", {{"top/middle/Pal/003W.PAL", 1}}, {}, "top/middle/Pal/003W.PAL", 1},
        TreeCase{"one_above", {{"top/Pal/003W.PAL", 2}}, {}, "top/Pal/003W.PAL", 2},
        TreeCase{"nearest_wins",
                 {{"Pal/003W.PAL", 3}, {"top/Pal/003W.PAL", 4}},
                 {},
                 "top/Pal/003W.PAL",
                 4},
        TreeCase{"any_letter_case", {{"top/pal/003w.pal", 5}}, {}, "top/pal/003w.pal", 5},
        TreeCase{"exact_spelling_first",
                 {{"top/pal/003w.pal", 6}, {"top/Pal/003W.PAL", 7}},
                 {},
                 "top/Pal/003W.PAL",
                 7},
        TreeCase{"empty_pal_folder_is_passed_over",
                 {{"top/Pal/003W.PAL", 8}},
                 {"top/middle/Pal"},
                 "top/Pal/003W.PAL",
                 8},
        TreeCase{"folder_named_like_the_palette_is_none", {}, {"top/middle/Pal/003W.PAL"}, "", -1},
        TreeCase{"none_anywhere", {}, {}, "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteOfFile, ARelativePathCountsFromTheCurrentDirectory) {
    TempDir dir;
    dir.write("a/b/pic.bpx", makePatternBpx(3, 2));
    dir.write("a/Pal/003W.PAL", makePal(makeColours(9), true));
    WorkingDirectory cwd(dir.path() / "a");
    EXPECT_EQ(bytesOf(PaletteForFile("b/pic.bpx")), colourTable(makeColours(9)));
    // No such picture exists in this folder: the search needs only the folder part of the path,
    // here the current directory itself.
    EXPECT_EQ(bytesOf(PaletteForFile("pic.bpx")), colourTable(makeColours(9)));
}

TEST(PaletteOfFile, AShortPaletteLeavesTheRestBlackAsTheViewerDoes) {
    TempDir dir;
    std::string picture = dir.write("pic.bpx", makePatternBpx(3, 2));
    Colours colours = makeColours(3);
    dir.write("Pal/003W.PAL", makePal(colours, true, 6)); // two colours
    // Entries 2 to 255 must be black, not grey: a short file still counts as a palette and does
    // not bring in the ramp.
    Colours expected = blackColours();
    expected[0] = colours[0];
    expected[1] = colours[1];
    EXPECT_EQ(bytesOf(PaletteForFile(picture)), colourTable(expected));
}

TEST(PaletteOfFile, AnUnreadablePaletteGivesTheGreyRamp) {
    TempDir dir;
    std::string picture = dir.write("pic.bpx", makePatternBpx(3, 2));
    std::string palette = dir.write("Pal/003W.PAL", makePal(makeColours(3), true));
    ::chmod(palette.c_str(), 0);
    // Both folders must stay passable for the unprivileged child, so that the palette's own mode
    // is what stops the reading.
    openToEveryone(dir.path());
    openToEveryone(dir.path() / "Pal");
    // Root may read a file whatever its mode, so the check runs without those rights, in a child
    // so that this process keeps them. The answer travels as an exit status: 1 for wrong colours,
    // 2 if the rights could not be dropped.
    int status = runInChild([&] {
        if (!dropRootInChild())
            return 2;
        return bytesOf(PaletteForFile(picture)) == colourTable(greyColours()) ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

} // namespace palette_for_file_test
