// bpxconv --pack-sheet and --split-sheet run as a program: sets of BPX
// images made here, packed into a sheet that Pillow reads back and whose
// manifest a JSON library other than the program's reading code checks, then
// split back into files compared byte for byte with the originals; and every
// manifest and input the program must refuse, with nothing written.

#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "PillowPng.h"
#include "Python.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>

namespace bpxconv_sheet_test {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The expected PNG palette and the manifest's colour strings are both derived from this same
// table, so the colours written to the palette file and the colours checked afterwards cannot
// drift apart.
const Colours kColours = makeColours(3); // Pal/003W.PAL of every case

// The name does three jobs: the path the file is written to, the key into the map that makeSet
// returns, and the basis of the frame's name. Names must therefore differ within one set.
struct Picture {
    std::string name; // below the folder the set is made in
    std::uint16_t width, height;
};

// Pixels that differ from image to image: a frame placed at another's spot
// shows.
Bytes picturePixels(const Picture& picture, int seed) {
    // The cast to std::size_t comes before the multiplication, because two 16-bit values would
    // otherwise be multiplied as int, which is too small for 65535 x 65535.
    Bytes pixels(std::size_t(picture.width) * picture.height);
    // Values wrap modulo 256. With seed 0 the pixel at x 2, y 1 is 14 + 13 + 0 + 1 = 28, and with
    // seed 1 it is 59. The added 1 makes the first image start with 1 and not with 0, the default
    // background.
    for (std::size_t y = 0; y < picture.height; ++y)
        for (std::size_t x = 0; x < picture.width; ++x)
            pixels[y * picture.width + x] = std::uint8_t(x * 7 + y * 13 + seed * 31 + 1);
    return pixels;
}

// Writes the set under `folder` of the temporary folder; the files' bytes by
// name.
std::map<std::string, Bytes> makeSet(const TempDir& dir, const std::string& folder,
                                     const std::vector<Picture>& pictures) {
    // Keyed by the name without `folder`, since the tests look originals up by Picture::name
    // whatever path the frame has in the manifest.
    std::map<std::string, Bytes> files;
    int seed = 0;
    for (const Picture& picture : pictures) {
        // The seed is the picture's position in the list, so reordering a set changes the pixels
        // of its images as well as the order of its files.
        Bytes bpx = makeBpx(picture.width, picture.height, picturePixels(picture, seed++));
        dir.write(folder + "/" + picture.name, bpx);
        // The bytes are moved only after they have been written to disk. A name that occurred
        // twice would keep just its last bytes here.
        files[picture.name] = std::move(bpx);
    }
    return files;
}

// Flattens the table into red, green, blue triples in index order, which is how the palette read
// back from the PNG is compared: entry 2 occupies bytes 6 to 8.
Bytes paletteBytes(const Colours& colours) {
    Bytes bytes;
    for (const Rgb& c : colours)
        bytes.insert(bytes.end(), {c.red, c.green, c.blue});
    return bytes;
}

// Gives the manifest's spelling of a colour, upper-case hexadecimal with leading zeros: red 255,
// green 0, blue 10 becomes "#FF000A".
std::string colourText(const Rgb& c) {
    // A '#', six digits and the terminating zero fill exactly 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
    return text;
}

// Signed and wide, so that adding padding or sheet offsets cannot wrap as 16-bit sizes could.
// rectOf fills it by position, so the order of the members matters.
struct Rect {
    long x, y, w, h;
};

// Reads a frame's place in the sheet from its inner "frame" object. at() throws when a key is
// missing, so a manifest lacking one fails the test instead of yielding a zero.
Rect rectOf(const Json& frame) {
    const Json& r = frame.at("frame");
    return {r.at("x").get<long>(), r.at("y").get<long>(), r.at("w").get<long>(),
            r.at("h").get<long>()};
}

// Whether two rectangles, each grown by `gap` on every side, would meet:
// images closer than the padding.
bool closerThan(const Rect& a, const Rect& b, long gap) {
    // Both axes must be too close for the result to be true. Take a at x 1, 3 wide, and a gap of
    // 1: b at x 5 is far enough, since 5 < 1 + 3 + 1 is false, while b at x 4 is too near on this
    // axis. With gap 0 this is a plain overlap test, and touching edges are allowed.
    return a.x < b.x + b.w + gap && b.x < a.x + a.w + gap && a.y < b.y + b.h + gap &&
           b.y < a.y + a.h + gap;
}

// ---- packed and split back: the table of sets ----

struct SheetCase {
    // Becomes the suffix of the GoogleTest name, so it must be unique in the table and made of
    // letters, digits and underscores.
    std::string name;
    std::vector<Picture> pictures;
    // An option's value has to be the element right after it, because PackedSheet::option() reads
    // the expected padding, columns and colours from there.
    std::vector<std::string> options; // beyond --pack-sheet sheet.png
    bool asFolder = false;            // the set's folder given (with -r), not its files
};

// GoogleTest prints the parameter through this operator, so a failure shows the case's name and
// not a dump of its members.
std::ostream& operator<<(std::ostream& out, const SheetCase& c) {
    return out << c.name;
}

// Numbering starts at 10 so that up to 90 names have two digits and sort in the order they were
// made: flat10.bpx, flat11.bpx and so on.
std::vector<Picture> flatOnes(int count, std::uint16_t width, std::uint16_t height) {
    std::vector<Picture> pictures;
    for (int i = 0; i < count; ++i)
        pictures.push_back({"flat" + std::to_string(10 + i) + ".bpx", width, height});
    return pictures;
}

// Twelve images of 20 x 2 and one of 1 x 40: a single image twenty times as tall as its
// neighbours, which the layout must place without overlapping any of them.
std::vector<Picture> oneTallAmongFlat() {
    std::vector<Picture> pictures = flatOnes(12, 20, 2);
    pictures.push_back({"tall.bpx", 1, 40});
    return pictures;
}

// The widest image (d, 13) and the tallest (c, 9) are different ones, so a grid cell of 13 x 9
// matches no single image. The table must stand above kSheetCases, which copies it during static
// initialisation.
const std::vector<Picture> kOddWidths = {
    {"a.bpx", 3, 5}, {"b.bpx", 7, 2}, {"c.bpx", 1, 9}, {"d.bpx", 13, 1}, {"e.bpx", 5, 5}};

// The cases run through automatic layout and grids, with padding 0, 1, 2 and 4. Background and
// transparent index are both 9 in one case, so the two options are checked together. The last case
// alone gives the folder, and needs -r because two of its images lie in subfolders; its upper-case
// Z.BPX must be picked up too.
const SheetCase kSheetCases[] = {
    {"OneImageOfOnePixel", {{"one.bpx", 1, 1}}, {}},
    {"OddWidths", kOddWidths, {}},
    {"OneTallAmongManyFlat", oneTallAmongFlat(), {}},
    {"GridOfThreeColumns", kOddWidths, {"--columns", "3"}},
    {"GridWiderThanTheSet", {{"a.bpx", 2, 3}, {"b.bpx", 4, 1}}, {"--columns", "5"}},
    {"NoPadding", kOddWidths, {"--padding", "0"}},
    {"WidePaddingInAGrid", kOddWidths, {"--padding", "4", "--columns", "2"}},
    {"BackgroundAndTransparentIndex",
     kOddWidths,
     {"--background", "9", "--transparent", "9", "--padding", "2"}},
    {"NamesInSubfolders",
     {{"a.bpx", 3, 3}, {"units/b.bpx", 4, 2}, {"units/deep/c.bpx", 2, 6}, {"Z.BPX", 1, 1}},
     {"-r"},
     true},
};

class PackedSheet : public testing::TestWithParam<SheetCase> {
protected:
    // Runs before each test of the fixture. The skip returns from here and GoogleTest then leaves
    // the test body out, so no body sees a half-made set.
    void SetUp() override {
        if (!pillowAvailable())
            GTEST_SKIP() << "Pillow is not installed for /usr/bin/python3";
        dir.write("Pal/003W.PAL", makePal(kColours));
        files = makeSet(dir, "set", GetParam().pictures);
    }

    // Packs the set as the case says, from the temporary folder.
    RunResult pack() {
        // Only the sheet is named; the tests then look for its manifest beside it, under the same
        // name with .json.
        std::vector<std::string> args{"--pack-sheet", "sheet.png"};
        const SheetCase& c = GetParam();
        args.insert(args.end(), c.options.begin(), c.options.end());
        if (c.asFolder) {
            // The folder stands in for its files, so the program has to find them itself and name
            // the frames relative to the folder.
            args.push_back("set");
        } else {
            for (const Picture& picture : c.pictures)
                args.push_back("set/" + picture.name);
        }
        return runBpxconv(dir.path(), args);
    }

    // The frame's name in the manifest: as given, or below the folder given.
    std::string frameName(const Picture& picture) const {
        // For units/b.bpx in a folder given as "set" the frame is "units/b.bpx"; for a.bpx given
        // as the file set/a.bpx it is "set/a.bpx". Splitting recreates the same path below the
        // output folder.
        return GetParam().asFolder ? picture.name : "set/" + picture.name;
    }

    // Takes an expected value from the case's own command line, or `otherwise` when the option is
    // absent; callers pass the program's default there.
    long option(const std::string& name, long otherwise) const {
        const auto& options = GetParam().options;
        auto at = std::find(options.begin(), options.end(), name);
        // Reads the element after the option as a number, so it must only be asked for options
        // that have a numeric value, not for -r.
        return at == options.end() ? otherwise : std::stol(*(at + 1));
    }

    // A grid: the images in name order, row by row, in cells the size of
    // the largest image.
    void expectGrid(const Json& manifest) const {
        // Used as a divisor below, so this function may only be called for a case that gives
        // --columns with a value above 0.
        const long columns = option("--columns", 0);
        const long padding = option("--padding", 1);
        std::vector<Picture> byName = GetParam().pictures;
        // Sorts a copy by the names the manifest uses, compared byte by byte, since the grid is
        // expected in name order and not in the order of the arguments.
        std::sort(byName.begin(), byName.end(),
                  [&](const Picture& a, const Picture& b) { return frameName(a) < frameName(b); });
        // The cell takes its width and its height from possibly different images. For kOddWidths
        // it is 13 x 9.
        long cellWidth = 0, cellHeight = 0;
        for (const Picture& picture : byName) {
            cellWidth = std::max<long>(cellWidth, picture.width);
            cellHeight = std::max<long>(cellHeight, picture.height);
        }
        // With 3 columns and padding 1, the fourth image (i = 3) stands in column 0 of row 1: x is
        // 1 and y is 1 + 1 * (9 + 1) = 11. Images sit at the top left of their cells.
        for (std::size_t i = 0; i < byName.size(); ++i) {
            const Rect r = rectOf(manifest.at("frames").at(frameName(byName[i])));
            EXPECT_EQ(r.x, padding + long(i % columns) * (cellWidth + padding)) << byName[i].name;
            EXPECT_EQ(r.y, padding + long(i / columns) * (cellHeight + padding)) << byName[i].name;
        }
        // Division rounded up: 5 images in 3 columns give (5 + 2) / 3 = 2 rows.
        const long rows = (long(byName.size()) + columns - 1) / columns;
        // The width counts the columns asked for, even when there are fewer images. Two images
        // with a 4 x 3 cell, 5 columns and padding 1 give 1 + 5 * 5 = 26 by 1 + 1 * 4 = 5.
        EXPECT_EQ(manifest.at("meta").at("size"),
                  (Json{{"w", padding + columns * (cellWidth + padding)},
                        {"h", padding + rows * (cellHeight + padding)}}));
    }

    TempDir dir;
    // The bytes as packed, by Picture::name; both tests take their expected pixels or files from
    // here.
    std::map<std::string, Bytes> files;
};

TEST_P(PackedSheet, HoldsEveryImageWholeApartAndTheManifestSaysWhere) {
    RunResult run = pack();
    // Stops at a failed run, whose message is shown, before files that may not exist are read.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Json manifest = Json::parse(readText(dir.file("sheet.json")));
    std::optional<DecodedPng> png = decodeWithPillow(dir.file("sheet.png"));
    ASSERT_TRUE(png);
    // The fallbacks state the defaults the program must keep: one pixel of padding, background
    // index 0 and no transparent index, for which -1 stands here.
    const long padding = option("--padding", 1);
    const long background = option("--background", 0);
    const long transparent = option("--transparent", -1);

    // "P" is Pillow's name for a palette image, so the sheet must store indices and not colours.
    EXPECT_EQ(png->mode, "P");
    EXPECT_EQ(png->palette, paletteBytes(kColours));
    EXPECT_EQ(png->transparency, transparent < 0 ? "None" : std::to_string(transparent));
    const Json& meta = manifest.at("meta");
    EXPECT_EQ(meta.at("app"), "bpxconv");
    EXPECT_EQ(meta.at("image"), "sheet.png");
    EXPECT_EQ(meta.at("format"), "indexed8");
    EXPECT_TRUE(meta.at("version").is_string());
    EXPECT_EQ(meta.at("size"), (Json{{"w", png->width}, {"h", png->height}}));
    EXPECT_EQ(meta.at("background"), background);
    // Stops the test on a wrong size, because the loop below indexes 256 entries.
    ASSERT_EQ(meta.at("palette").size(), 256u);
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(meta.at("palette")[i], colourText(kColours[i])) << "palette entry " << i;

    const Json& frames = manifest.at("frames");
    // Together with the lookup of each picture's name below, the equal count shows that the
    // manifest has no frame beyond those of the set.
    ASSERT_EQ(frames.size(), GetParam().pictures.size());
    // One flag for each sheet pixel, set as frames are compared. Pixels still unset at the end
    // belong to padding or free space.
    std::vector<bool> covered(std::size_t(png->width) * png->height);
    std::vector<Rect> rects;
    for (const Picture& picture : GetParam().pictures) {
        SCOPED_TRACE(picture.name);
        ASSERT_TRUE(frames.contains(frameName(picture)));
        const Json& frame = frames.at(frameName(picture));
        const Rect r = rectOf(frame);
        EXPECT_EQ(r.w, picture.width);
        EXPECT_EQ(r.h, picture.height);
        EXPECT_EQ(frame.at("rotated"), false);
        EXPECT_EQ(frame.at("trimmed"), false);
        // The whole image is its own source rectangle at 0, 0: nothing was trimmed, in agreement
        // with the "trimmed" flag.
        EXPECT_EQ(frame.at("spriteSourceSize"),
                  (Json{{"x", 0}, {"y", 0}, {"w", picture.width}, {"h", picture.height}}));
        EXPECT_EQ(frame.at("sourceSize"), (Json{{"w", picture.width}, {"h", picture.height}}));
        // Inside the sheet, the padding away from its edges and from the others.
        EXPECT_GE(r.x, padding);
        EXPECT_GE(r.y, padding);
        EXPECT_LE(r.x + r.w + padding, png->width);
        EXPECT_LE(r.y + r.h + padding, png->height);
        // Compares with the frames already visited only, which is enough to test each pair once.
        for (const Rect& other : rects)
            EXPECT_FALSE(closerThan(r, other, padding));
        rects.push_back(r);
        const Bytes& bpx = files.at(picture.name);
        for (long y = 0; y < r.h; ++y)
            for (long x = 0; x < r.w; ++x) {
                // Turns a place in the frame into a row-by-row sheet index. In a sheet 4 wide with
                // a 2 x 2 frame at 1, 1, the frame's pixel x 1, y 0 is at 1 * 4 + 1 + 1 = 6, and
                // is compared with bpx[5], the second byte after the 4-byte header.
                const std::size_t at = std::size_t((r.y + y) * png->width + r.x + x);
                ASSERT_EQ(png->indices[at], bpx[4 + std::size_t(y * r.w + x)])
                    << "at x " << x << ", y " << y;
                covered[at] = true;
            }
    }
    // Every pixel outside the frames has to hold the background index, so stray data between
    // images fails here even when the images are right.
    for (std::size_t at = 0; at < covered.size(); ++at) {
        if (!covered[at]) {
            ASSERT_EQ(png->indices[at], background) << "sheet pixel " << at;
        }
    }
    if (option("--columns", 0) > 0)
        expectGrid(manifest);
}

TEST_P(PackedSheet, SplitGivesBackTheSameFiles) {
    // The manifest and sheet just written are the only input of the split; the originals serve for
    // comparison alone.
    ASSERT_EQ(pack().status, 0);
    RunResult split = runBpxconv(dir.path(), {"--split-sheet", "sheet.json", "-o", "back"});
    ASSERT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.err, "");
    // The output path repeats the frame's name, so files packed as set/a.bpx come back as
    // back/set/a.bpx, subfolders included.
    for (const Picture& picture : GetParam().pictures)
        EXPECT_EQ(readFile(dir.file("back/" + frameName(picture))), files.at(picture.name))
            << picture.name;
}

INSTANTIATE_TEST_SUITE_P(Sets, PackedSheet, testing::ValuesIn(kSheetCases),
                         [](const auto& info) { return info.param.name; });

// ---- the round trip of many images, and an edited frame ----

// 1,000 images from 1 x 1 to 640 x 480, most of them small.
std::vector<Picture> thousandImages() {
    std::vector<Picture> pictures;
    // 37 shares no factor with 48, nor 53 with 40, so the formulas run through all widths from 1
    // to 48 and all heights from 1 to 40 in a scattered order.
    for (int i = 0; i < 1000; ++i) {
        std::uint16_t width = std::uint16_t(1 + (i * 37) % 48),
                      height = std::uint16_t(1 + (i * 53) % 40);
        if (i == 0)
            width = height = 1;
        // True for i = 1, 401 and 801, so three large images are mixed among the small ones.
        if (i % 400 == 1)
            width = 640, height = 480;
        pictures.push_back({"img" + std::to_string(1000 + i) + ".bpx", width, height});
    }
    return pictures;
}

TEST(SheetRoundTrip, AThousandImagesComeBackByteForByte) {
    TempDir dir;
    dir.write("Pal/003W.PAL", makePal(kColours));
    const std::vector<Picture> pictures = thousandImages();
    const std::map<std::string, Bytes> files = makeSet(dir, "set", pictures);

    // The folder is given without -r, which suffices because the images lie directly in it. The
    // frames are named without "set/", hence back/img1000.bpx below.
    RunResult pack = runBpxconv(dir.path(), {"--pack-sheet", "sheet.png", "set"});
    ASSERT_EQ(pack.status, 0) << pack.err;
    RunResult split = runBpxconv(dir.path(), {"--split-sheet", "sheet.json", "-o", "back"});
    ASSERT_EQ(split.status, 0) << split.err;
    for (const Picture& picture : pictures)
        ASSERT_EQ(readFile(dir.file("back/" + picture.name)), files.at(picture.name))
            << picture.name;
    // The files compared above are all there; the count shows that nothing else was written beside
    // them.
    EXPECT_EQ(listFolder(dir.file("back")).size(), pictures.size());
}

// Editing one frame's pixels in an image editor (Pillow here, which writes
// its own PNG) changes that frame's file and no other.
TEST(SheetRoundTrip, AnEditedFrameChangesItsFileAlone) {
    if (!pillowAvailable())
        GTEST_SKIP() << "Pillow is not installed for /usr/bin/python3";
    TempDir dir;
    dir.write("Pal/003W.PAL", makePal(kColours));
    const std::map<std::string, Bytes> files = makeSet(dir, "set", kOddWidths);
    ASSERT_EQ(runBpxconv(dir.path(), {"--pack-sheet", "sheet.png", "set"}).status, 0);
    // The place is read from the manifest, so the test does not depend on where the layout puts
    // b.bpx.
    const Rect b = rectOf(Json::parse(readText(dir.file("sheet.json"))).at("frames").at("b.bpx"));
    // On a palette image putpixel stores an index, here 200. The picture is saved over the sheet,
    // so the manifest goes on pointing at it.
    const char* script = R"(import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.putpixel((int(sys.argv[2]), int(sys.argv[3])), 200)
im.save(sys.argv[1])
)";
    // The pixel at x 2, y 1 of b.bpx, 7 x 2.
    ASSERT_EQ(
        runPython(script, {dir.file("sheet.png"), std::to_string(b.x + 2), std::to_string(b.y + 1)})
            .status,
        0);

    RunResult split = runBpxconv(dir.path(), {"--split-sheet", "sheet.json", "-o", "back"});
    ASSERT_EQ(split.status, 0) << split.err;
    Bytes edited = files.at("b.bpx");
    // Header, one full row of 7 and 2 more pixels: byte 13. b.bpx has seed 1, so this pixel was 14
    // + 13 + 31 + 1 = 59 and the edit really changes it.
    edited[4 + 1 * 7 + 2] = 200;
    EXPECT_EQ(readFile(dir.file("back/b.bpx")), edited);
    for (const auto& [name, bytes] : files) {
        if (name != "b.bpx") {
            EXPECT_EQ(readFile(dir.file("back/" + name)), bytes) << name;
        }
    }
}

// ---- the layout stays small ----

struct TypicalSet {
    std::string name;
    std::vector<Picture> pictures;
};

// Width and height are functions of the image's number, passed as plain function pointers; a
// lambda given here must therefore capture nothing. Results must fit 16 bits.
std::vector<Picture> sizesFrom(int count, int (*width)(int), int (*height)(int)) {
    std::vector<Picture> pictures;
    for (int i = 0; i < count; ++i)
        pictures.push_back({"p" + std::to_string(1000 + i) + ".bpx", std::uint16_t(width(i)),
                            std::uint16_t(height(i))});
    return pictures;
}

// Sets a sheet is made of: a thousand icons, a unit's frames, tiles and
// sprites of mixed sizes.
std::vector<TypicalSet> typicalSets() {
    // Two sets of equal sizes and two of varied ones: "mixed" has sides from 8 to 64, "odd" has
    // widths from 1 to 31 and heights from 3 to 19.
    return {
        {"icons", sizesFrom(
                      1000, [](int) { return 64; }, [](int) { return 64; })},
        {"frames", sizesFrom(
                       40, [](int) { return 48; }, [](int) { return 64; })},
        {"mixed", sizesFrom(
                      300, [](int i) { return 8 + (i * 37) % 57; },
                      [](int i) { return 8 + (i * 53) % 57; })},
        {"odd", sizesFrom(
                    120, [](int i) { return 1 + (i * 29) % 31; },
                    [](int i) { return 3 + (i * 11) % 17; })},
    };
}

TEST(SheetLayoutArea, StaysWithinAThirdAboveTheImagesWithTheirPadding) {
    for (const TypicalSet& set : typicalSets()) {
        SCOPED_TRACE(set.name);
        TempDir dir;
        // No palette file is made, since only the size of the layout matters here; the run must
        // still end with status 0.
        makeSet(dir, "set", set.pictures);
        RunResult run = runBpxconv(dir.path(), {"--pack-sheet", "sheet.png", "set"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Json size = Json::parse(readText(dir.file("sheet.json"))).at("meta").at("size");
        double images = 0;
        // Each image counts with one column and one row of padding, the default. A thousand 64 x
        // 64 icons make 1000 * 65 * 65 = 4,225,000, so their sheet may cover at most 5,492,500
        // pixels.
        for (const Picture& picture : set.pictures)
            images += double(picture.width + 1) * double(picture.height + 1);
        const double sheet = size.at("w").get<double>() * size.at("h").get<double>();
        EXPECT_LE(sheet, 1.3 * images) << size.dump();
        // Near square: neither side more than twice the other.
        EXPECT_LE(std::max(size.at("w"), size.at("h")).get<double>(),
                  2 * std::min(size.at("w"), size.at("h")).get<double>())
            << size.dump();
    }
}

// ---- what is refused ----

// A sheet of one 2 x 2 image made by the program, for the manifests below.
void packOne(const TempDir& dir) {
    // With the default padding the sheet is 4 x 4 and the image lies at 1, 1. The refused
    // manifests rely on both, in their rectangles and in the size their messages quote.
    dir.write("Pal/003W.PAL", makePal(kColours));
    dir.write("a.bpx", makeBpx(2, 2, {1, 2, 3, 4}));
    ASSERT_EQ(runBpxconv(dir.path(), {"--pack-sheet", "sheet.png", "a.bpx"}).status, 0);
}

// Writes only the "frame" rectangle, the rest being left out on purpose. The name is pasted in
// unescaped, so it must hold no quotes or backslashes.
std::string frame(const std::string& name, int x, int y, int w, int h) {
    return "\"" + name + "\": {\"frame\": {\"x\": " + std::to_string(x) +
           ", \"y\": " + std::to_string(y) + ", \"w\": " + std::to_string(w) +
           ", \"h\": " + std::to_string(h) + "}}";
}

std::string manifestOf(const std::string& frames, const std::string& image = "sheet.png") {
    return "{\"frames\": {" + frames + "}, \"meta\": {\"image\": \"" + image + "\"}}";
}

// The manifest is kept as text and not as a Json value, because some cases are not JSON at all and
// one gives the same key twice, which a JSON object in memory cannot hold.
struct RefusedManifest {
    std::string name;
    std::string text;     // the manifest's content
    std::string expected; // what the message says after "bpxconv: edit.json: "
};

std::ostream& operator<<(std::ostream& out, const RefusedManifest& c) {
    return out << c.name;
}

// Rectangles are judged against packOne's 4 x 4 sheet: x 3 with width 2 would reach column 5, and
// y 3 with height 2 row 5. The rest are faults of the JSON, of its structure, of names that would
// leave the output folder or share one file, and of "meta". An expected text may stop early, as
// "not JSON: " does.
const RefusedManifest kRefusedManifests[] = {
    {"NotJson", "frames: a.bpx", "not JSON: parse error at line 1, column 2"},
    {"EmptyFile", "", "not JSON: "},
    {"JsonButNoManifest", "[1, 2]", "not a sheet manifest (no JSON object)"},
    {"FramesAsAList", "{\"frames\": [], \"meta\": {\"image\": \"sheet.png\"}}",
     "\"frames\" is not an object of frames keyed by name"},
    {"NoMeta", "{\"frames\": {" + frame("a.bpx", 1, 1, 2, 2) + "}}", "no \"meta\""},
    {"NoFrames", manifestOf(""), "no frames"},
    {"MissingPicture", manifestOf(frame("a.bpx", 1, 1, 2, 2), "gone.png"),
     "the sheet gone.png: cannot open file: No such file or directory"},
    {"OutsideToTheRight", manifestOf(frame("a.bpx", 3, 1, 2, 2)),
     "frame \"a.bpx\": the rectangle x 3, y 1, 2 x 2 lies outside the picture (4 x 4)"},
    {"OutsideBelow", manifestOf(frame("ok.bpx", 0, 0, 1, 1) + ", " + frame("low.bpx", 0, 3, 1, 2)),
     "frame \"low.bpx\": the rectangle x 0, y 3, 1 x 2 lies outside the picture (4 x 4)"},
    {"ZeroWidth", manifestOf(frame("a.bpx", 1, 1, 0, 2)),
     "frame \"a.bpx\": a rectangle of zero size (0 x 2)"},
    {"ZeroHeight", manifestOf(frame("a.bpx", 1, 1, 2, 0)),
     "frame \"a.bpx\": a rectangle of zero size (2 x 0)"},
    {"NegativeX", manifestOf(frame("a.bpx", -1, 1, 2, 2)),
     "frame \"a.bpx\": \"x\" is not a whole number from 0 to 65535"},
    {"TwoFramesOfOneName",
     manifestOf(frame("a.bpx", 0, 0, 1, 1) + ", " + frame("a.bpx", 1, 1, 2, 2)),
     "frame \"a.bpx\": given twice"},
    {"TwoNamesOfOneFile",
     manifestOf(frame("a.bpx", 0, 0, 1, 1) + ", " + frame("./a.bpx", 1, 1, 2, 2)),
     "frame \"./a.bpx\": names the file of another frame"},
    {"AbsoluteName", manifestOf(frame("/tmp/a.bpx", 1, 1, 2, 2)),
     "frame \"/tmp/a.bpx\": an absolute name"},
    {"ClimbingName", manifestOf(frame("../a.bpx", 1, 1, 2, 2)),
     "frame \"../a.bpx\": a name that climbs out of its folder (..)"},
    {"ClimbingHalfWay", manifestOf(frame("units/../../a.bpx", 1, 1, 2, 2)),
     "frame \"units/../../a.bpx\": a name that climbs out of its folder (..)"},
    {"FolderName", manifestOf(frame("units/", 1, 1, 2, 2)),
     "frame \"units/\": a name without a file name at its end"},
    {"RotatedFrame",
     manifestOf(
         "\"a.bpx\": {\"frame\": {\"x\": 1, \"y\": 1, \"w\": 2, \"h\": 2}, \"rotated\": true}"),
     "frame \"a.bpx\": rotated, which a BPX image cannot come back from"},
    {"PictureNameClimbing", manifestOf(frame("a.bpx", 1, 1, 2, 2), "../sheet.png"),
     "meta: the image \"../sheet.png\": a name that climbs out of its folder (..)"},
    {"ShortPalette",
     "{\"frames\": {" + frame("a.bpx", 1, 1, 2, 2) +
         "}, \"meta\": {\"image\": \"sheet.png\", \"palette\": [\"#000000\"]}}",
     "meta: \"palette\" is not a list of 256 colours"},
};

class RefusedSplit : public testing::TestWithParam<RefusedManifest> {};

TEST_P(RefusedSplit, NamesTheManifestAndTheFrameAndWritesNothing) {
    TempDir dir;
    packOne(dir);
    const std::string text = GetParam().text;
    dir.write("edit.json", Bytes(text.begin(), text.end()));
    RunResult run = runBpxconv(dir.path(), {"--split-sheet", "edit.json", "-o", "out"});
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 tests for a prefix: it can match only at the start, and returns 0 when
    // it does.
    EXPECT_EQ(run.err.rfind("bpxconv: edit.json: " + GetParam().expected, 0), 0u) << run.err;
    EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
    // The output folder did not exist before, so its absence shows that the manifest was refused
    // before anything was created.
    EXPECT_FALSE(fs::exists(dir.file("out")));
}

INSTANTIATE_TEST_SUITE_P(Manifests, RefusedSplit, testing::ValuesIn(kRefusedManifests),
                         [](const auto& info) { return info.param.name; });

TEST(RefusedSplit, AMissingManifestIsNamed) {
    TempDir dir;
    RunResult run = runBpxconv(dir.path(), {"--split-sheet", "none.json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "bpxconv: none.json: cannot open file: No such file or directory\n");
}

// Colours the manifest's palette lacks are refused, as -t bpx refuses them,
// unless --nearest maps them.
TEST(RefusedSplit, ColoursMissingFromThePaletteUnlessNearest) {
    if (!pillowAvailable())
        GTEST_SKIP() << "Pillow is not installed for /usr/bin/python3";
    TempDir dir;
    packOne(dir);
    // The sheet turned true-colour, one pixel of a colour the palette lacks,
    // close to the colour of index 2.
    const Rgb near = kColours[2];
    // Pixel 2, 1 of the sheet is pixel 1, 0 of a.bpx, whose index is 2. Flipping the lowest bit of
    // blue moves its colour by one step.
    const std::string script = "import sys\nfrom PIL import Image\n"
                               "im = Image.open(sys.argv[1]).convert('RGB')\n"
                               "im.putpixel((2, 1), (" +
                               std::to_string(near.red) + ", " + std::to_string(near.green) + ", " +
                               std::to_string(near.blue ^ 1) + "))\nim.save(sys.argv[1])\n";
    ASSERT_EQ(runPython(script, {dir.file("sheet.png")}).status, 0);

    // The message names the manifest and then the sheet, since the fault lies in the picture the
    // manifest points to.
    RunResult refused = runBpxconv(dir.path(), {"--split-sheet", "sheet.json", "-o", "out"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("bpxconv: sheet.json: the sheet sheet.png: ", 0), 0u)
        << refused.err;
    EXPECT_FALSE(fs::exists(dir.file("out")));

    // The same edited sheet with the option added: the changed colour maps back to index 2, so the
    // original file returns.
    RunResult nearest =
        runBpxconv(dir.path(), {"--split-sheet", "sheet.json", "--nearest", "-o", "out"});
    EXPECT_EQ(nearest.status, 0) << nearest.err;
    EXPECT_EQ(readFile(dir.file("out/a.bpx")), makeBpx(2, 2, {1, 2, 3, 4}));
}

// Inputs that are no BPX image refuse the whole sheet: each is named, and
// neither the sheet nor its manifest is written (an older sheet stays).
TEST(RefusedPack, EveryInputThatIsNoImageIsNamedAndNothingIsWritten) {
    TempDir dir;
    dir.write("good.bpx", makeBpx(2, 1, {1, 2}));
    // The three faults differ: short.bpx ends inside the 4-byte header, wrong.bpx has 3 pixels
    // where 2 x 2 needs 4, and empty.bpx agrees with its header but has no width.
    dir.write("short.bpx", Bytes{3, 0});
    dir.write("wrong.bpx", makeBpx(2, 2, {1, 2, 3}));
    dir.write("empty.bpx", makeBpx(0, 5, {}));
    dir.write("sheet.png", Bytes{'o', 'l', 'd'});
    RunResult run = runBpxconv(dir.path(), {"--pack-sheet", "sheet.png", "good.bpx", "short.bpx",
                                            "wrong.bpx", "missing.bpx", "empty.bpx"});
    EXPECT_EQ(run.status, 1);
    // The exact list in argument order: the run goes on past the first bad input to name them all,
    // and good.bpx gets no line.
    EXPECT_EQ(linesOf(run.err),
              (std::vector<std::string>{
                  "bpxconv: short.bpx: not a BPX image (its size does not match its header)",
                  "bpxconv: wrong.bpx: not a BPX image (its size does not match its header)",
                  "bpxconv: missing.bpx: cannot open file: No such file or directory",
                  "bpxconv: empty.bpx: no picture to save (width 0, height 5)"}));
    EXPECT_EQ(readFile(dir.file("sheet.png")), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(dir.file("sheet.json")));
}

TEST(RefusedPack, TwoImagesOfOneName) {
    TempDir dir;
    dir.write("a.bpx", makeBpx(1, 1, {1}));
    dir.write("set/a.bpx", makeBpx(1, 1, {2}));
    // a.bpx is named as given and set/a.bpx relative to its folder, so both would become the frame
    // "a.bpx".
    RunResult run = runBpxconv(dir.path(), {"--pack-sheet", "sheet.png", "a.bpx", "set"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "bpxconv: set/a.bpx: a second image of the name \"a.bpx\" in the sheet\n");
    EXPECT_FALSE(fs::exists(dir.file("sheet.png")));
}

// A file given by a name a manifest could not bring back is named by its
// file name, and comes back there.
TEST(PackedNames, AFileFromAboveIsNamedByItsFileName) {
    TempDir dir;
    dir.write("a.bpx", makeBpx(2, 1, {5, 6}));
    dir.mkdir("work");
    // Run one folder lower, so that the input's name begins with "..", which the split refuses in
    // a manifest.
    RunResult run = runBpxconv(dir.file("work"), {"--pack-sheet", "sheet.png", "../a.bpx"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json frames = Json::parse(readText(dir.file("work/sheet.json"))).at("frames");
    EXPECT_TRUE(frames.contains("a.bpx")) << frames.dump();
}

// ---- the command line ----

struct SheetUsage {
    std::string name;
    std::vector<std::string> args;
    std::string message; // the first line on standard error
};

std::ostream& operator<<(std::ostream& out, const SheetUsage& c) {
    return out << c.name;
}

// The files named here do not exist, yet the messages speak of the options: the command line is
// judged before any file is opened.
const SheetUsage kSheetUsages[] = {
    {"ColumnsWithoutPack",
     {"--columns", "2", "a.bpx"},
     "bpxconv: --columns goes with --pack-sheet"},
    {"PaddingWithoutPack",
     {"--padding", "2", "--split-sheet", "s.json"},
     "bpxconv: --padding goes with --pack-sheet"},
    {"PackWithoutInputs", {"--pack-sheet", "s.png"}, "bpxconv: --pack-sheet: no input files"},
    {"SplitWithInputs",
     {"--split-sheet", "s.json", "a.bpx"},
     "bpxconv: --split-sheet takes the manifest alone: no input files with it"},
    {"PackAndSplit",
     {"--pack-sheet", "s.png", "--split-sheet", "s.json", "a.bpx"},
     "bpxconv: --pack-sheet and --split-sheet go one at a time"},
    {"PackWithOutput",
     {"--pack-sheet", "s.png", "-o", "x", "a.bpx"},
     "bpxconv: --pack-sheet writes SHEET and its manifest: no -o with it"},
    {"ZeroColumns",
     {"--pack-sheet", "s.png", "--columns", "0", "a.bpx"},
     "bpxconv: --columns: N must be a whole number from 1 to 65535, not '0'"},
    {"BackgroundPastTheTable",
     {"--pack-sheet", "s.png", "--background", "256", "a.bpx"},
     "bpxconv: --background: INDEX must be a whole number from 0 to 255, not '256'"},
    {"SplitWithFormat",
     {"-t", "bpx", "--split-sheet", "s.json"},
     "bpxconv: --split-sheet goes without -t and --dry-run"},
};

class SheetCommandLine : public testing::TestWithParam<SheetUsage> {};

TEST_P(SheetCommandLine, IsAUsageError) {
    TempDir dir;
    RunResult run = runBpxconv(dir.path(), GetParam().args);
    // Status 2 marks a faulty command line, as against 1 for inputs or manifests that are refused.
    EXPECT_EQ(run.status, 2);
    ASSERT_FALSE(linesOf(run.err).empty());
    EXPECT_EQ(linesOf(run.err)[0], GetParam().message);
    // The folder was empty at the start, so this rules out a sheet, a manifest and an output
    // folder alike.
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Options, SheetCommandLine, testing::ValuesIn(kSheetUsages),
                         [](const auto& info) { return info.param.name; });

} // namespace bpxconv_sheet_test
