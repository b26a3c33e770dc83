// bpxconv's reports, run as a program: --rank-palettes (which palette file of
// a folder fits each BPX picture) and --info (what each file is), as lines
// and as JSON judged by Python's json module.

#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "BuildFolder.h"
#include "ChildProcess.h"
#include "DrawnArt.h"
#include "Python.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <regex>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace bpxconv_report_test {

// ---- --rank-palettes ----

Colours darkColours(Colours colours) {
    // The parameter is the function's own copy, so the caller's palette stays as it is. Integer
    // division keeps a quarter of each channel: 200 becomes 50, and 3 becomes 0.
    for (Rgb& c : colours)
        c = {std::uint8_t(c.red / 4), std::uint8_t(c.green / 4), std::uint8_t(c.blue / 4)};
    return colours;
}

// The drawn picture (art.bpx) and, in Pal/, the palette it was drawn in
// (own.pal) among its look-alikes and an unrelated one.
struct RankFolder {
    TempDir dir;
    // One flag sets the byte order of all six palettes, so within a folder they differ in their
    // colours alone. A folder made with false has to be read with --bgr, as the blueFirst case
    // does.
    RankFolder(bool ownRedFirst = true) {
        dir.write("art.bpx", makeBpx(120, 120, drawnArtPixels(120)));
        dir.write("Pal/own.pal", makePal(rampColours(), ownRedFirst));
        dir.write("Pal/shuffled.pal", makePal(shuffledColours(rampColours()), ownRedFirst));
        dir.write("Pal/shifted.pal", makePal(shiftedColours(rampColours(), 1), ownRedFirst));
        dir.write("Pal/dark.pal", makePal(darkColours(rampColours()), ownRedFirst));
        dir.write("Pal/grey.pal", makePal(greyColours(), ownRedFirst));
        dir.write("Pal/other.pal", makePal(makeColours(3), ownRedFirst));
    }
};

// Must list just the good palettes that RankFolder writes: rankedNames compares against it, and
// the test with several pictures derives its line count from its size.
const std::set<std::string> kPaletteNames = {"own.pal",  "shuffled.pal", "shifted.pal",
                                             "dark.pal", "grey.pal",     "other.pal"};

// Checks the lines of one picture's ranking: "RANK NAME SCORE", ranks 1, 2,
// ..., scores rising, every palette once; gives the names in order.
std::vector<std::string> rankedNames(const std::vector<std::string>& lines) {
    // The name may hold no blank and the score has exactly one decimal. regex_match wants the
    // whole line to fit, so trailing text fails too.
    static const std::regex line("([0-9]+) (\\S+) ([0-9]+\\.[0-9])");
    std::vector<std::string> names;
    // The pattern allows no minus sign, so the first score is at least 0 and passes the comparison
    // with -1.
    double previous = -1;
    for (const std::string& text : lines) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(text, match, line)) << text;
        // EXPECT_TRUE has already recorded the failure but does not stop the loop. Without this
        // skip, std::stoul would throw on an empty group.
        if (match.empty())
            continue;
        // The names gathered so far give the next rank: with two stored, this line has to say 3.
        EXPECT_EQ(std::stoul(match[1]), names.size() + 1) << text;
        // Equal scores are allowed, since two palettes may print the same rounded value.
        EXPECT_GE(std::stod(match[3]), previous) << text;
        previous = std::stod(match[3]);
        names.push_back(match[2]);
    }
    // Compared as sets because the order differs from picture to picture; a palette that is absent
    // or a name that is unknown fails here.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), kPaletteNames);
    return names;
}

struct ByteOrderCase {
    const char* name;
    bool redFirst;                   // the palette files' triples
    // Empty for red-first files, which bpxconv is expected to read without being told.
    std::vector<std::string> option; // how bpxconv is told
};

class BpxconvRankPalettes : public ::testing::TestWithParam<ByteOrderCase> {};

TEST_P(BpxconvRankPalettes, ThePaletteThePictureWasDrawnInComesFirst) {
    RankFolder folder(GetParam().redFirst);
    // A copy, because the parameter is const and the common arguments are appended. The blueFirst
    // case runs as --bgr --rank-palettes Pal art.bpx.
    std::vector<std::string> args = GetParam().option;
    args.insert(args.end(), {"--rank-palettes", "Pal", "art.bpx"});
    RunResult run = runBpxconv(folder.dir.path(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> names = rankedNames(linesOf(run.out));
    // ASSERT rather than EXPECT, as names[0] below must not be read from an empty vector.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "own.pal") << run.out;
}

// The generator turns the case's name into the end of the test's name, where GoogleTest accepts
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ByteOrders, BpxconvRankPalettes,
                         ::testing::Values(ByteOrderCase{"redFirst", true, {}},
                                           ByteOrderCase{"blueFirst", false, {"--bgr"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BpxconvRankPalettesFiles, SeveralPicturesEachUnderItsNameAndABrokenOneNamed) {
    RankFolder folder;
    // Three bytes that make no palette. The file should cost a warning only, so the rankings still
    // hold six names.
    folder.dir.write("Pal/broken.gpl", {'n', 'o', 't'});
    folder.dir.write("short.bpx", makeBpx(4, 4, Bytes(3, 1))); // 3 of 16 pixels
    // art.bpx stands on both sides of the bad inputs: its second list shows that they do not end
    // the run, and can be compared with the first.
    RunResult run = runBpxconv(folder.dir.path(), {"--rank-palettes", "Pal", "art.bpx", "short.bpx",
                                                   "missing.bpx", "art.bpx"});
    // Status 1 means that some inputs failed while the others were still done; a palette folder
    // that cannot be used gives 2 instead.
    EXPECT_EQ(run.status, 1);
    // Both pictures' lists: the broken palette and the bad inputs left out.
    std::vector<std::string> lines = linesOf(run.out);
    // 2 * (1 + 6) + 1 = 15 lines: heading at 0, ranks at 1 to 6, a blank line at 7, heading at 8,
    // ranks at 9 to 14. ASSERT guards the fixed indices below.
    ASSERT_EQ(lines.size(), 2 * (1 + kPaletteNames.size()) + 1) << run.out;
    EXPECT_EQ(lines[0], "art.bpx:");
    EXPECT_EQ(rankedNames({lines.begin() + 1, lines.begin() + 7})[0], "own.pal");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "art.bpx:");
    // The first list has been checked by rankedNames, so equality is enough to check the second.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 7),
              std::vector<std::string>(lines.begin() + 9, lines.end()));
    // Only the start of the warning is fixed; the reason after the file name is left open.
    EXPECT_NE(run.err.find("bpxconv: warning: left out: Pal/broken.gpl: "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("bpxconv: short.bpx: not a BPX image (its size does not match its "
                           "header)\n"),
              std::string::npos)
        << run.err;
    // The last words are the system's text for a file that does not exist, so this line depends on
    // the platform's English messages.
    EXPECT_NE(run.err.find("bpxconv: missing.bpx: cannot open file: No such file or directory\n"),
              std::string::npos)
        << run.err;
}

struct FolderFault {
    const char* name;
    // Relative to the test's temporary folder, in which bpxconv is run.
    const char* folder;
    const char* message;
};

class BpxconvRankPalettesFolder : public ::testing::TestWithParam<FolderFault> {};

TEST_P(BpxconvRankPalettesFolder, AFolderWithoutPalettesIsAFaultOfTheData) {
    RankFolder folder;
    folder.dir.mkdir("Empty");
    // The only file in its folder, and ten bytes of 1 are expected to be rejected as a palette.
    // Nothing is left to rank, so the message is the same as for an empty folder.
    folder.dir.write("Broken/a.act", Bytes(10, 1));
    RunResult run =
        runBpxconv(folder.dir.path(), {"--rank-palettes", GetParam().folder, "art.bpx"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Searched for rather than compared whole, which leaves room for other lines on stderr, such
    // as a warning about a palette left out.
    EXPECT_NE(run.err.find(std::string("bpxconv: ") + GetParam().message + "\n"), std::string::npos)
        << run.err;
    // Status 2 is shared with wrong command lines. The absence of the usage text is what tells a
    // fault of the data from those.
    EXPECT_EQ(run.err.find("Usage:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BpxconvRankPalettesFolder,
    ::testing::Values(FolderFault{"missing", "Nowhere", "Nowhere: not a folder"},
                      FolderFault{"aFile", "art.bpx", "art.bpx: not a folder"},
                      FolderFault{"empty", "Empty", "Empty: no palette files"},
                      FolderFault{"onlyBroken", "Broken", "Broken: no palette files"}),
    [](const auto& info) { return std::string(info.param.name); });

// The JSON lines, judged by Python: each a ranking that matches the text lines.
TEST(BpxconvRankPalettesJson, SaysWhatTheLinesSay) {
    RankFolder folder;
    RunResult text = runBpxconv(folder.dir.path(), {"--rank-palettes", "Pal", "art.bpx"});
    RunResult json = runBpxconv(folder.dir.path(), {"--json", "--rank-palettes", "Pal", "art.bpx"});
    ASSERT_EQ(json.status, 0) << json.err;
    // Rebuilds the text report from the JSON, so that one string comparison checks rank, name,
    // score and order together. The %.1f rounds the score as the text line shows it, so the JSON
    // may carry more decimals.
    const std::string script = R"(
import json, sys
for line in open(sys.argv[1]):
    report = json.loads(line)
    print(report["file"] + ":")
    for entry in report["palettes"]:
        print("%d %s %.1f" % (entry["rank"], entry["name"], entry["score"]))
)";
    // A folder of its own, so that out.json does not land among the pictures and palettes.
    TempDir dir;
    PythonRun judged =
        runPython(script, {dir.write("out.json", Bytes(json.out.begin(), json.out.end()))});
    ASSERT_EQ(judged.status, 0) << json.out;
    // The script prints a heading for every picture, but bpxconv's text has none when only one
    // picture is given; hence the heading added here.
    EXPECT_EQ(judged.output, "art.bpx:\n" + text.out);
}

// ---- --info ----

// The BPX line's words and numbers, from the picture's own pixels.
std::string bpxLine(const std::string& name, std::uint16_t width, std::uint16_t height,
                    const Bytes& pixels) {
    // The set drops repeats and sorts, so its first and last elements are the lowest and highest
    // index. For 7, 9, 7, 200, 9, 9 it holds 7, 9, 200, and the line ends in "3 indices used
    // (7-200)".
    std::set<std::uint8_t> used(pixels.begin(), pixels.end());
    std::string line = name + ": BPX " + std::to_string(width) + " x " + std::to_string(height) +
                       ", " + std::to_string(used.size()) +
                       (used.size() == 1 ? " index used" : " indices used");
    // One index is shown alone and several as a range. With no pixels the brackets are left out,
    // and the empty set must not be dereferenced.
    if (used.size() == 1)
        line += " (" + std::to_string(*used.begin()) + ")";
    else if (!used.empty())
        line += " (" + std::to_string(*used.begin()) + "-" + std::to_string(*used.rbegin()) + ")";
    return line;
}

struct InfoFolder {
    TempDir dir;
    // The pixels are kept as members so that a test can derive the expected line from them.
    // Members are initialised before the constructor's body runs, which writes them to the files.
    Bytes art = drawnArtPixels(120);
    Bytes few = {7, 9, 7, 200, 9, 9};
    InfoFolder() {
        dir.write("art.bpx", makeBpx(120, 120, art));
        dir.write("few.bpx", makeBpx(3, 2, few));
        dir.write("one.bpx", makeBpx(2, 2, Bytes(4, 42)));
        // A width of 0 needs no pixels, so a header alone is a valid picture here and not an
        // error.
        dir.write("none.bpx", makeBpx(0, 9, {}));
        dir.write("tree.bmp", expectedBmp(5, 3, Bytes(15, 4), greyColours(), 256));
        dir.write("empty.bpx", {});
        dir.write("odd.bin", {1, 2, 3, 4, 5});
        dir.write("cut.bmp", Bytes{'B', 'M', 0, 0, 1}); // 5 bytes: no BPX image either
        dir.mkdir("folder");
    }
};

TEST(BpxconvInfo, OneLineAFileAndStatus1ForTheOnesThatAreNone) {
    InfoFolder folder;
    // The PNG from bpxconv's own writer: an 8-bit indexed picture.
    ASSERT_EQ(runBpxconv(folder.dir.path(), {"-t", "png", "few.bpx"}).status, 0);
    // few.png comes from the run just above. The order of the arguments is the order of the
    // expected lines, and the checks on lines[8] rely on cut.bmp being the ninth.
    RunResult run = runBpxconv(folder.dir.path(), {"--info", "art.bpx", "few.bpx", "one.bpx",
                                                   "none.bpx", "tree.bmp", "few.png", "empty.bpx",
                                                   "odd.bin", "cut.bmp", "missing.bpx", "folder"});
    EXPECT_EQ(run.status, 1);
    // With --info a file that cannot be read is part of the report, so its fault goes to stdout in
    // the file's place, unlike with --rank-palettes.
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> expected = {
        bpxLine("art.bpx", 120, 120, folder.art),
        bpxLine("few.bpx", 3, 2, folder.few),
        "one.bpx: BPX 2 x 2, 1 index used (42)",
        "none.bpx: BPX 0 x 9, 0 indices used",
        "tree.bmp: BMP 5 x 3, 8-bit indexed, colour table of 256",
        "few.png: PNG 3 x 2, 8-bit indexed, colour table of 256",
        "empty.bpx: the file is empty",
        "odd.bin: neither a BPX image (its size does not match its header) nor a BMP or PNG "
        "picture",
        "cut.bmp: ", // the BMP reader's own reason follows
        "missing.bpx: cannot open file: No such file or directory",
        "folder: cannot open file: ",
    };
    std::vector<std::string> lines = linesOf(run.out);
    // Stops before the loop, which indexes both vectors by the same i.
    ASSERT_EQ(lines.size(), expected.size()) << run.out;
    // A line expected to end in a blank is the start of one: the system's
    // or the reader's words follow.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i].back() == ' ')
            EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]);
        else
            EXPECT_EQ(lines[i], expected[i]);
    // The prefix check above would also pass for a line with no reason at all, so ask for more
    // than the prefix.
    EXPECT_GT(lines[8].size(), std::string("cut.bmp: ").size());
    // The reason must not be the general one given to odd.bin, which mentions BPX: a file that
    // starts with BM is judged as a BMP.
    EXPECT_EQ(lines[8].find("BPX"), std::string::npos) << lines[8];
}

TEST(BpxconvInfo, AllGoodIsStatus0) {
    InfoFolder folder;
    RunResult run = runBpxconv(folder.dir.path(), {"--info", "few.bpx", "tree.bmp"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesOf(run.out).size(), 2u);
}

// The JSON objects, read by Python, hold the fields the lines show.
TEST(BpxconvInfoJson, OneObjectAFileWithTheSameFields) {
    InfoFolder folder;
    // A name that is no UTF-8 still gives valid JSON.
    const std::string latin1 = "caf\xe9.bpx";
    // The byte E9 followed by a dot is no valid UTF-8 sequence. The output is expected to hold
    // U+FFFD in its place, the bytes EF BF BD below.
    folder.dir.write(latin1, makeBpx(3, 2, folder.few));
    RunResult run = runBpxconv(folder.dir.path(), {"--json", "--info", "few.bpx", "one.bpx",
                                                   "none.bpx", "tree.bmp", "odd.bin", latin1});
    // odd.bin alone causes the 1; the other five files are good.
    EXPECT_EQ(run.status, 1);
    // Opening the file as UTF-8 makes Python fail on a stray byte, and json.loads fails on a
    // malformed line; either shows as a non-zero status. The fields are printed in a fixed order,
    // whatever their order in the JSON.
    const std::string script = R"(
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    o = json.loads(line)
    if "error" in o:
        print(o["file"], "error", o["error"])
    elif o["format"] == "BPX":
        print(o["file"], o["format"], o["width"], o["height"], o["indicesUsed"],
              o["lowestIndex"], o["highestIndex"])
    else:
        print(o["file"], o["format"], o["width"], o["height"], o["bitDepth"], o["colourType"],
              o["colourTableLength"])
)";
    TempDir dir;
    PythonRun judged =
        runPython(script, {dir.write("out.json", Bytes(run.out.begin(), run.out.end()))});
    ASSERT_EQ(judged.status, 0) << run.out;
    // A picture without pixels has no lowest or highest index: the JSON holds null there, which
    // Python prints as None.
    EXPECT_EQ(judged.output, "few.bpx BPX 3 2 3 7 200\n"
                             "one.bpx BPX 2 2 1 42 42\n"
                             "none.bpx BPX 0 9 0 None None\n"
                             "tree.bmp BMP 5 3 8 indexed 256\n"
                             "odd.bin error neither a BPX image (its size does not match its "
                             "header) nor a BMP or PNG picture\n"
                             "caf\xef\xbf\xbd.bpx BPX 3 2 3 7 200\n");
}

// ---- --info on PNG pictures broken after their colour table ----

// A chunk of a PNG file: where it starts, its type, its data's length.
struct PngChunk {
    // The offset of the length field, counted from the start of the file. The type follows at + 4
    // and the data at + 8.
    std::size_t at;
    std::string type;
    // The data only. With length, type and CRC the chunk takes 12 bytes more.
    std::uint32_t length;
};
using PngChunks = std::vector<PngChunk>;

// Four bytes must exist from at on. Each is widened before the shift, since a byte of 0x80 or more
// shifted by 24 as an int would not fit. The bytes 00 00 01 02 give 258.
std::uint32_t bigEndianAt(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Overwrites four bytes that must already exist; it does not grow the vector. The value 1000 is
// stored as 00 00 03 E8.
void putBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// The chunks of a well-formed PNG file, for cutting it where a case says.
PngChunks chunksOf(const Bytes& png) {
    PngChunks chunks;
    // Starts after the 8-byte signature and goes on while the smallest chunk, 12 bytes with no
    // data, still fits.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = bigEndianAt(png, at);
        chunks.push_back(
            {at, std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8), length});
        // Steps over length, type, data and CRC: IHDR at 8 with 13 bytes of data puts the next
        // chunk at 33.
        at += 12 + length;
    }
    return chunks;
}

// Gives the first chunk of that type, as a reference into the caller's vector, so the vector must
// outlive it. A type that is absent throws, which fails the test instead of cutting the file at a
// wrong place.
const PngChunk& chunk(const PngChunks& chunks, const std::string& type) {
    auto found = std::find_if(chunks.begin(), chunks.end(),
                              [&](const PngChunk& c) { return c.type == type; });
    if (found == chunks.end())
        throw std::runtime_error("no " + type + " chunk");
    return *found;
}

// A whole chunk with its CRC.
Bytes wholeChunk(const std::string& type, const std::string& data) {
    // Room for the length, which counts the data but not the type or the CRC.
    Bytes bytes(4);
    putBigEndian(bytes, 0, std::uint32_t(data.size()));
    bytes.insert(bytes.end(), type.begin(), type.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    // PNG's CRC-32, worked bit by bit: it starts with all bits set and is inverted at the end.
    std::uint32_t crc = 0xFFFFFFFF;
    // Starts at 4 because the CRC covers the type and the data but not the length. A test can
    // therefore falsify the length later and leave the CRC right.
    for (std::size_t i = 4; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    bytes.resize(bytes.size() + 4);
    putBigEndian(bytes, bytes.size() - 4, ~crc);
    return bytes;
}

// The count must not exceed the size of bytes.
Bytes firstBytes(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + long(count));
}

// Functions instead of finished bytes, because the cases are built before any test runs, while the
// good PNG exists only once bpxconv has written it.
struct PngCutCase {
    const char* name;
    // The broken file, made from a good PNG picture and its chunks.
    std::function<Bytes(const Bytes& png, const PngChunks& chunks)> make;
    // What is wrong with it (after "not a readable PNG picture: "); empty
    // for a picture that is still fine.
    std::function<std::string(const PngChunks& chunks)> reason;
};

class BpxconvInfoPng : public ::testing::TestWithParam<PngCutCase> {};

// Broken anywhere, the picture is named broken with its reason, as a line
// and in JSON, and bpxconv ends with status 1; a good one still gives its line.
TEST_P(BpxconvInfoPng, ReportsAPictureBrokenAfterItsColourTable) {
    TempDir dir;
    const Bytes art = drawnArtPixels(120);
    dir.write("art.bpx", makeBpx(120, 120, art));
    ASSERT_EQ(runBpxconv(dir.path(), {"-t", "png", "art.bpx"}).status, 0);
    const Bytes png = readFile(dir.file("art.png"));
    // Taken from the good file, before it is broken. The expected reasons use these offsets too,
    // which hold because the cases change nothing that lies ahead of the damage but a length
    // field.
    const PngChunks chunks = chunksOf(png);
    const std::string name = std::string(GetParam().name) + ".png";
    dir.write(name, GetParam().make(png, chunks));

    const std::string reason = GetParam().reason(chunks);
    RunResult text = runBpxconv(dir.path(), {"--info", name});
    RunResult json = runBpxconv(dir.path(), {"--json", "--info", name});
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(json.err, "");
    if (reason.empty()) {
        EXPECT_EQ(text.status, 0);
        EXPECT_EQ(text.out, name + ": PNG 120 x 120, 8-bit indexed, colour table of 256\n");
        EXPECT_EQ(json.status, 0);
        EXPECT_NE(json.out.find("\"format\": \"PNG\""), std::string::npos) << json.out;
        return;
    }
    const std::string full = "not a readable PNG picture: " + reason;
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, name + ": " + full + "\n");
    EXPECT_EQ(json.status, 1);
    // Compared whole, spacing included. The names and reasons used here hold no character that
    // JSON would have to escape.
    EXPECT_EQ(json.out, "{\"file\": \"" + name + "\", \"error\": \"" + full + "\"}\n");
}

// The byte named is where the chunk's length field starts, not its data.
std::string runsPastTheEnd(const PngChunk& c) {
    return "the file is truncated: the " + c.type + " chunk at byte " + std::to_string(c.at) +
           " runs past the end of the file";
}

const std::string kEndsBeforeIend = "the file is truncated: it ends before its IEND chunk";

INSTANTIATE_TEST_SUITE_P(
    Cuts, BpxconvInfoPng,
    ::testing::Values(
        PngCutCase{"good", [](const Bytes& png, const PngChunks&) { return png; },
                   [](const PngChunks&) { return std::string(); }},
        // What follows IEND is no part of the picture: every reader stops there.
        PngCutCase{"bytes_after_iend",
                   [](const Bytes& png, const PngChunks&) {
                       // The picture still ends with its own IEND, so the four extra bytes must
                       // change neither the line nor the status.
                       Bytes longer = png;
                       longer.insert(longer.end(), {'m', 'o', 'r', 'e'});
                       return longer;
                   },
                   [](const PngChunks&) { return std::string(); }},
        PngCutCase{"cut_inside_idat",
                   [](const Bytes& png, const PngChunks& chunks) {
                       const PngChunk& data = chunk(chunks, "IDAT");
                       // The 8 skips length and type, so the chunk's header is whole and half of
                       // its data is missing. With at 1000 and length 100, 1058 bytes are kept.
                       return firstBytes(png, data.at + 8 + data.length / 2);
                   },
                   [](const PngChunks& chunks) { return runsPastTheEnd(chunk(chunks, "IDAT")); }},
        PngCutCase{"cut_between_chunks",
                   [](const Bytes& png, const PngChunks& chunks) {
                       // Cuts exactly where IEND begins. The chunks that remain are whole, so only
                       // the absence of IEND shows the damage.
                       return firstBytes(png, chunk(chunks, "IEND").at);
                   },
                   [](const PngChunks&) { return kEndsBeforeIend; }},
        PngCutCase{"cut_inside_a_chunk_header",
                   [](const Bytes& png, const PngChunks& chunks) {
                       // Keeps IEND's length field but not its type. There is no chunk name to
                       // report, so the reason is the same as for a cut between chunks.
                       return firstBytes(png, chunk(chunks, "IEND").at + 4);
                   },
                   [](const PngChunks&) { return kEndsBeforeIend; }},
        // Whole chunks to the end, but the last is not IEND.
        PngCutCase{"no_iend",
                   [](const Bytes& png, const PngChunks& chunks) {
                       Bytes cut = firstBytes(png, chunk(chunks, "IEND").at);
                       // The length is given because the text holds a zero byte, at which a plain
                       // C string would end: 7 + 1 + 3 = 11.
                       Bytes text = wholeChunk("tEXt", std::string("Comment\0cut", 11));
                       cut.insert(cut.end(), text.begin(), text.end());
                       return cut;
                   },
                   [](const PngChunks&) { return kEndsBeforeIend; }},
        PngCutCase{"idat_length_past_the_end",
                   [](const Bytes& png, const PngChunks& chunks) {
                       const PngChunk& data = chunk(chunks, "IDAT");
                       Bytes longer = png;
                       // Counted from the chunk's start, although the data begins 8 bytes later.
                       // The data would thus end 8 bytes past the file and the CRC 12, while the
                       // file keeps its size.
                       putBigEndian(longer, data.at, std::uint32_t(png.size() - data.at));
                       return longer;
                   },
                   [](const PngChunks& chunks) { return runsPastTheEnd(chunk(chunks, "IDAT")); }},
        PngCutCase{"ancillary_length_past_the_end",
                   [](const Bytes& png, const PngChunks& chunks) {
                       // A tEXt chunk after IDAT whose length reaches past IEND.
                       const std::size_t end = chunk(chunks, "IEND").at;
                       Bytes cut = firstBytes(png, end);
                       Bytes text = wholeChunk("tEXt", std::string("Comment\0long", 12));
                       // Only 28 bytes follow the tEXt header: 12 of data, 4 of CRC and the 12 of
                       // IEND. A length of 1000 therefore reaches past the end.
                       putBigEndian(text, 0, 1000);
                       cut.insert(cut.end(), text.begin(), text.end());
                       // A whole IEND does close the file, but a reader that goes by the chunk
                       // lengths cannot get to it.
                       cut.insert(cut.end(), png.begin() + long(end), png.end());
                       return cut;
                   },
                   [](const PngChunks& chunks) {
                       return "the file is truncated: the tEXt chunk at byte " +
                              std::to_string(chunk(chunks, "IEND").at) +
                              " runs past the end of the file";
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the command line ----

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    // The words between "bpxconv: " and the line break, without either.
    const char* message;
};

class BpxconvReportUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BpxconvReportUsage, IsAUsageError) {
    // The folder is empty, so a.bpx does not exist. The complaint must still be about the command
    // line and not about a file that cannot be opened.
    TempDir dir;
    RunResult run = runBpxconv(dir.path(), GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Searching backwards from position 0 can match only at the start, so the message must open
    // stderr and the usage text must follow on the next line.
    EXPECT_EQ(run.err.rfind(std::string("bpxconv: ") + GetParam().message + "\nUsage: ", 0), 0u)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BpxconvReportUsage,
    ::testing::Values(
        UsageCase{"jsonAlone", {"--json", "a.bpx"}, "--json goes with --rank-palettes or --info"},
        UsageCase{"infoWithoutFiles", {"--info"}, "--info: no input files"},
        UsageCase{
            "rankWithoutFiles", {"--rank-palettes", "Pal"}, "--rank-palettes: no input files"},
        UsageCase{
            "rankWithoutFolder", {"--rank-palettes"}, "option '--rank-palettes' needs a value"},
        UsageCase{"both",
                  {"--info", "--rank-palettes", "Pal", "a.bpx"},
                  "--rank-palettes and --info go one at a time"},
        UsageCase{"withPaletteOut",
                  {"--info", "--palette-out", "x.pal"},
                  "--info and --palette-out go one at a time"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BpxconvReportHelp, DescribesBothOptions) {
    TempDir dir;
    RunResult run = runBpxconv(dir.path(), {"--help"});
    EXPECT_EQ(run.status, 0);
    // Help that was asked for goes to stdout with status 0, unlike the usage text after an error.
    // Only these pieces are fixed, so the wording around them may change.
    for (const char* text : {"--rank-palettes FOLDER FILE.bpx...", "--info FILE...", "--json"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

} // namespace bpxconv_report_test
