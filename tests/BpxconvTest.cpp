// bpxconv run as a program in a temporary folder: its exit status, the files
// it leaves behind, their exact bytes, and its messages.

#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "BuildFolder.h"
#include "ChildProcess.h"
#include "ProgramForOrdinaryUser.h"
#include "Python.h"
#include "SandBox.h"
#include "SaveTargets.h"
#include "Unprivileged.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pty.h>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bpxconv_test {

// Found before any child is forked: the children only read it.
const std::string kBpxconv = BpxconvPath();

// Runs bpxconv in `folder` as an ordinary user: the child gives up root,
// `inChild` prepares it further, and it starts the copy of bpxconv that user
// reaches wherever the build folder lies. The caller skips unless
// BpxconvForOrdinaryUser().Usable().
RunResult runBpxconvAsOrdinaryUser(const std::filesystem::path& folder,
                                   std::vector<std::string> args,
                                   const std::function<bool()>& inChild = {}) {
    // The lambda runs in the child before the program starts. Root is given up first, and
    // `inChild` runs only if that worked; an empty `inChild` is skipped, since calling an empty
    // std::function throws. The callers recognise a failed preparation by status 125.
    return runBpxconv(
        folder, std::move(args), RLIM_INFINITY,
        [&] { return dropRootInChild() && (!inChild || inChild()); }, &BpxconvForOrdinaryUser());
}

// Every file under the folder, hidden ones included, by relative path.
std::set<std::string> filesUnder(const std::filesystem::path& folder) {
    // A sorted set, so the comparison does not depend on the order in which the system lists a
    // folder. Folders themselves are left out; treeUnder below includes them.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.insert(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

// ---- the cases' building blocks ----

const Colours kDefault = makeColours(1); // Pal/003W.PAL
// Differs from kDefault, so the colours of an output tell which of the two palettes was used.
const Colours kChosen = makeColours(2);  // the palette given with -p
// A usage error prints its message and then these three lines, each compared whole. They and
// kNoPalette must be defined above the tables, which copy them during static initialisation.
const std::string kUsage =
    "Usage: bpxconv [-t bmp|png|bpx] [-p PALETTE] [--bgr] [--vga6] [-o OUTPUT] [-r]";
const std::string kUsage2 =
    "               [-j N] [--sync] [--transparent INDEX] [--nearest] [--keep-indices]";
const std::string kUsage3 = "               [--dry-run] FILE...";
const std::string kNoPalette = "bpxconv: warning: no palette (neither Pal/003W.PAL nor -p): the "
                               "colours come from an all-black palette";

// The content follows from the size alone, so two images of one size are identical. Cases in which
// two inputs compete for one output give them different sizes, to show which of them was written.
struct Image { // a pattern BPX file
    std::string file;
    std::uint16_t width, height;
};

// The test builds the expected bytes from the size and the colours, so width and height must
// repeat those of the input the file comes from.
struct Output { // a BMP file expected with exactly these bytes
    std::string file;
    std::uint16_t width, height; // of the pattern image it comes from
    Colours colours;
};

using File = std::pair<std::string, Bytes>;

// The palette file the program looks for by itself. The name can be changed to test other
// spellings, such as pal/003w.pal.
File defaultPal(const std::string& name = "Pal/003W.PAL") {
    return {name, makePal(kDefault)};
}

File textFile(const std::string& name, const std::string& text) {
    return {name, Bytes(text.begin(), text.end())};
}

// Gives what a red-first palette looks like when it is read with --bgr. The table is taken by
// value, so the caller's stays as it was.
Colours swapRedAndBlue(Colours colours) {
    for (Rgb& c : colours)
        std::swap(c.red, c.blue);
    return colours;
}

// The first `entries` colours from `top`, the rest from `base`.
Colours overlay(Colours base, const Colours& top, std::size_t entries) {
    // A palette file of 3 bytes holds one colour, so overlay(kDefault, kChosen, 1) takes entry 0
    // from the file and leaves entries 1 to 255 at the default. `entries` must not exceed the size
    // of the table.
    std::copy(top.begin(), top.begin() + std::ptrdiff_t(entries), base.begin());
    return base;
}

// 767 bytes read blue-first over the default: entry 255 lacks its red.
Colours chosenBut255sRed() {
    // 255 whole entries take 765 bytes. Of the last entry bytes 765 and 766 are there, its blue
    // and green, while its red would be byte 768 of the file.
    Colours colours = kChosen;
    colours[255].red = kDefault[255].red;
    return colours;
}

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// One run of the program with everything it may leave behind. Members from `outputs` on have
// defaults, but a case that sets a later one must spell out those before it, as "version" does to
// reach outPrefix.
struct Case {
    const char* name;
    std::vector<Image> images;
    // A file listed here must be unchanged after the run, unless `outputs` has the same name.
    std::vector<File> files;          // palettes, other inputs, older outputs
    std::vector<std::string> folders; // made before the run
    std::vector<std::string> args;
    int status;
    std::vector<Output> outputs = {};     // written; nothing else may appear
    // Compared as a whole, so the order of the messages counts, and an empty list means that the
    // program must print nothing on standard error.
    std::vector<std::string> errors = {}; // stderr, line by line
    // In bytes. A run that would write a larger file fails in the middle of it, which is how the
    // full disk is imitated.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    std::string outPrefix = {}; // how stdout starts
};

// GoogleTest finds this overload by the type's namespace and prints the name in place of the
// members.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Bpxconv : public ::testing::TestWithParam<Case> {};

TEST_P(Bpxconv, LeavesExactlyTheExpectedFiles) {
    const Case& c = GetParam();
    TempDir dir;
    // Collects inputs, prepared files and expected outputs; the folder must hold exactly this set
    // at the end, so a leftover temporary file fails the case.
    std::set<std::string> expectedFiles;
    for (const Image& image : c.images) {
        dir.write(image.file, makePatternBpx(image.width, image.height));
        expectedFiles.insert(image.file);
    }
    for (const auto& [name, bytes] : c.files) {
        dir.write(name, bytes);
        expectedFiles.insert(name);
    }
    for (const std::string& folder : c.folders)
        dir.mkdir(folder);

    RunResult run = runBpxconv(dir.path(), c.args, c.fileSizeLimit);

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(linesOf(run.err), c.errors);
    // Compares only as many characters as the prefix has. An empty outPrefix therefore matches
    // anything, and standard output goes unchecked in those cases.
    EXPECT_EQ(run.out.substr(0, c.outPrefix.size()), c.outPrefix);
    for (const Output& output : c.outputs) {
        SCOPED_TRACE(output.file);
        expectedFiles.insert(output.file);
        // Recomputes the input's pixels from its size, so the expected BMP depends on nothing the
        // program has written.
        Bytes pixels = patternPixels(output.width, output.height);
        EXPECT_EQ(readFile(dir.file(output.file)),
                  expectedBmp(output.width, output.height, pixels, output.colours, 256));
    }
    EXPECT_EQ(filesUnder(dir.path()), expectedFiles) << "no other file, no temporary file";
    for (const auto& [name, bytes] : c.files) {
        // A file that is also an expected output was compared above. The capture names the
        // variable anew because a structured binding cannot be captured directly in C++17.
        bool replaced = std::any_of(c.outputs.begin(), c.outputs.end(),
                                    [&name = name](const Output& o) { return o.file == name; });
        if (!replaced) {
            EXPECT_EQ(readFile(dir.file(name)), bytes) << name << " must stay as it was";
        }
    }
}

const std::string k127 = std::string(127, 'a');
const std::string k128 = std::string(128, 'a');
// Makes byte and character counts differ: 120 of them with ".bpx" are 124 characters but 244
// bytes, still below the 255 bytes Linux file systems commonly allow for a name.
const std::string kZhe = "\xD0\x96";     // Cyrillic Zhe, two bytes in UTF-8
const std::string kLatin1 = "\xE9t\xE9"; // not valid UTF-8

// Sizes are chosen against the limits they test. 1025 x 2100 is 2,152,500 bytes, above the
// 2,097,152 of one read. An 8-bit BMP has 1078 bytes before its pixels: in disk_full the small one
// takes 1078 + 12 * 10 = 1198 bytes and passes the limit of 20000, while the large one needs
// 41,078. In the later case 1,131,878 bytes meet a limit of 600,000, so the failure comes partway.
// Status 1 means that an input or output failed, 2 that the command line or palette did.
const Case kCases[] = {
    // The bytes: every padding remainder, in the default palette.
    {"padding_remainders",
     {{"w4.bpx", 4, 3}, {"w5.bpx", 5, 3}, {"w6.bpx", 6, 2}, {"w7.bpx", 7, 3}, {"w1.bpx", 1, 1}},
     {defaultPal()},
     {},
     {"w4.bpx", "w5.bpx", "w6.bpx", "w7.bpx", "w1.bpx"},
     0,
     {{"w4.bmp", 4, 3, kDefault},
      {"w5.bmp", 5, 3, kDefault},
      {"w6.bmp", 6, 2, kDefault},
      {"w7.bmp", 7, 3, kDefault},
      {"w1.bmp", 1, 1, kDefault}}},
    // Pictures of more rows than one call of the system takes, with every
    // padding; and of more bytes than one read of the input (2 MiB),
    // including the widest rows.
    {"rows_in_several_writes",
     {{"w3.bpx", 3, 1500}, {"w4.bpx", 4, 1100}, {"w6.bpx", 6, 700}},
     {defaultPal()},
     {},
     {"w3.bpx", "w4.bpx", "w6.bpx"},
     0,
     {{"w3.bmp", 3, 1500, kDefault}, {"w4.bmp", 4, 1100, kDefault}, {"w6.bmp", 6, 700, kDefault}}},
    {"rows_in_several_reads",
     {{"w1025.bpx", 1025, 2100},
      {"w1026.bpx", 1026, 2050},
      {"w1027.bpx", 1027, 2100},
      {"widest.bpx", 65535, 40}},
     {defaultPal()},
     {},
     {"w1025.bpx", "w1026.bpx", "w1027.bpx", "widest.bpx"},
     0,
     {{"w1025.bmp", 1025, 2100, kDefault},
      {"w1026.bmp", 1026, 2050, kDefault},
      {"w1027.bmp", 1027, 2100, kDefault},
      {"widest.bmp", 65535, 40, kDefault}}},
    // The palettes.
    {"default_palette_absent",
     {{"a.bpx", 5, 2}, {"b.bpx", 2, 5}},
     {},
     {},
     {"a.bpx", "b.bpx"},
     0,
     {{"a.bmp", 5, 2, blackColours()}, {"b.bmp", 2, 5, blackColours()}},
     {kNoPalette}}, // once a run
    {"default_palette_lower_case",
     {{"a.bpx", 5, 2}},
     {defaultPal("pal/003w.pal")},
     {},
     {"a.bpx"},
     0,
     {{"a.bmp", 5, 2, kDefault}}},
    {"palette_full",
     {{"a.bpx", 5, 2}},
     {defaultPal(), {"x.pal", makePal(kChosen)}},
     {},
     {"-p", "x.pal", "a.bpx"},
     0,
     {{"a.bmp", 5, 2, kChosen}}},
    {"palette_full_bgr",
     {{"a.bpx", 5, 2}},
     {defaultPal(), {"x.pal", makePal(kChosen, false)}},
     {},
     {"--bgr", "-p", "x.pal", "a.bpx"},
     0,
     {{"a.bmp", 5, 2, kChosen}}},
    {"palette_red_first_read_bgr",
     {{"a.bpx", 5, 2}},
     {defaultPal(), {"x.pal", makePal(kChosen)}},
     {},
     {"-p", "x.pal", "--bgr", "a.bpx"},
     0,
     {{"a.bmp", 5, 2, swapRedAndBlue(kChosen)}}},
    {"palette_short_changes_only_what_it_holds",
     {{"a.bpx", 5, 2}},
     {defaultPal(), {"x.pal", makePal(kChosen, true, 3)}},
     {},
     {"-p", "x.pal", "a.bpx"},
     0,
     {{"a.bmp", 5, 2, overlay(kDefault, kChosen, 1)}}},
    {"palette_767_bytes_bgr",
     {{"a.bpx", 5, 2}},
     {defaultPal(), {"x.pal", makePal(kChosen, false, 767)}},
     {},
     {"--bgr", "-p", "x.pal", "a.bpx"},
     0,
     {{"a.bmp", 5, 2, chosenBut255sRed()}}},
    {"palette_long_uses_768_bytes",
     {{"a.bpx", 5, 2}},
     {defaultPal(), {"x.pal", makePal(kChosen, true, 1000)}},
     {},
     {"-p", "x.pal", "a.bpx"},
     0,
     {{"a.bmp", 5, 2, kChosen}}},
    {"palette_missing",
     {{"a.bpx", 5, 2}},
     {defaultPal()},
     {},
     {"-p", "none.pal", "a.bpx"},
     2,
     {},
     {"bpxconv: none.pal: no such palette file"}}, // a file's fault: no usage line
    {"palette_folder",
     {{"a.bpx", 5, 2}},
     {defaultPal()},
     {},
     {"-p", "Pal", "a.bpx"},
     2,
     {},
     {"bpxconv: Pal: a folder, not a palette file"}},
    {"palette_malformed",
     {{"a.bpx", 5, 2}},
     {defaultPal(), textFile("x.gpl", "GIMP Palette\n1 2 300\n")},
     {},
     {"-p", "x.gpl", "a.bpx"},
     2,
     {},
     {"bpxconv: x.gpl: line 2: a value over 255"}},
    // Inputs that cannot be converted, among ones that can.
    {"invalid_inputs_among_valid_ones",
     {{"good1.bpx", 3, 2}, {"good2.bpx", 6, 1}},
     {defaultPal(),
      {"long.bpx", makeBpx(3, 2, Bytes(7, 1))},
      {"short.bpx", makeBpx(3, 2, Bytes(5, 1))},
      {"tiny.bpx", {1, 0, 1}}},
     {},
     {"good1.bpx", "long.bpx", "missing.bpx", "short.bpx", "tiny.bpx", "good2.bpx"},
     1,
     {{"good1.bmp", 3, 2, kDefault}, {"good2.bmp", 6, 1, kDefault}},
     {"bpxconv: long.bpx: not a BPX image (its size does not match its header)",
      "bpxconv: missing.bpx: cannot open file: No such file or directory",
      "bpxconv: short.bpx: not a BPX image (its size does not match its header)",
      "bpxconv: tiny.bpx: not a BPX image (its size does not match its header)"}},
    {"empty_images_are_not_saved",
     {{"w0.bpx", 0, 5}, {"h0.bpx", 7, 0}, {"ok.bpx", 2, 2}},
     {defaultPal()},
     {},
     {"w0.bpx", "h0.bpx", "ok.bpx"},
     1,
     {{"ok.bmp", 2, 2, kDefault}},
     {"bpxconv: w0.bpx: no picture to save (width 0, height 5)",
      "bpxconv: h0.bpx: no picture to save (width 7, height 0)"}},
    {"empty_images_are_not_saved_as_png",
     {{"w0.bpx", 0, 5}, {"h0.bpx", 7, 0}, {"z.bpx", 0, 0}},
     {defaultPal()},
     {},
     {"-t", "png", "w0.bpx", "h0.bpx", "z.bpx"},
     1,
     {},
     {"bpxconv: w0.bpx: no picture to save (width 0, height 5)",
      "bpxconv: h0.bpx: no picture to save (width 7, height 0)",
      "bpxconv: z.bpx: no picture to save (width 0, height 0)"}},
    // The names.
    // The names: the last extension replaced, nothing cut.
    {"name_last_extension_replaced",
     {{"unit.01.bpx", 2, 2}, {"unit.02.bpx", 3, 2}},
     {defaultPal()},
     {},
     {"unit.01.bpx", "unit.02.bpx"},
     0,
     {{"unit.01.bmp", 2, 2, kDefault}, {"unit.02.bmp", 3, 2, kDefault}}},
    {"name_without_dot",
     {{"noext", 2, 2}},
     {defaultPal()},
     {},
     {"-t", "bmp", "noext"},
     0,
     {{"noext.bmp", 2, 2, kDefault}}},
    {"name_without_dot_needs_a_format",
     {{"noext", 2, 2}, {"a.bpx", 2, 2}},
     {defaultPal()},
     {},
     {"noext", "a.bpx"},
     1,
     {{"a.bmp", 2, 2, kDefault}},
     {"bpxconv: noext: not converted: its name ends in none of .bpx, .bmp and .png; give the "
      "output format with -t"}},
    {"name_only_an_extension",
     {{".bpx", 2, 2}},
     {defaultPal()},
     {},
     {".bpx"},
     0,
     {{".bpx.bmp", 2, 2, kDefault}}},
    {"name_ending_in_a_dot",
     {{"tree.", 2, 2}},
     {defaultPal()},
     {},
     {"-t", "bmp", "tree."},
     0,
     {{"tree.bmp", 2, 2, kDefault}}},
    {"name_from_a_subfolder",
     {{"maps/tree.BPX", 2, 2}},
     {},
     {},
     {"maps/tree.BPX"},
     0,
     {{"tree.bmp", 2, 2, blackColours()}},
     {kNoPalette}},
    {"name_dot_at_100",
     {{repeat("n", 99) + ".x.bpx", 2, 2}},
     {},
     {},
     {repeat("n", 99) + ".x.bpx"},
     0,
     {{repeat("n", 99) + ".x.bmp", 2, 2, blackColours()}},
     {kNoPalette}},
    {"name_of_127_chars",
     {{k127 + ".bpx", 2, 2}},
     {},
     {},
     {k127 + ".bpx"},
     0,
     {{k127 + ".bmp", 2, 2, blackColours()}},
     {kNoPalette}},
    {"name_of_128_chars",
     {{k128 + ".bpx", 2, 2}},
     {},
     {},
     {k128 + ".bpx"},
     0,
     {{k128 + ".bmp", 2, 2, blackColours()}},
     {kNoPalette}},
    {"name_cut_in_characters_not_bytes",
     {{repeat(kZhe, 120) + ".bpx", 2, 2}},
     {},
     {},
     {repeat(kZhe, 120) + ".bpx"},
     0,
     {{repeat(kZhe, 120) + ".bmp", 2, 2, blackColours()}},
     {kNoPalette}},
    {"name_dot_at_character_128",
     {{std::string(126, 'a') + kZhe + ".bpx", 2, 2}},
     {},
     {},
     {std::string(126, 'a') + kZhe + ".bpx"},
     0,
     {{std::string(126, 'a') + kZhe + ".bmp", 2, 2, blackColours()}},
     {kNoPalette}},
    {"name_dot_at_character_129",
     {{k127 + kZhe + ".bpx", 2, 2}},
     {},
     {},
     {k127 + kZhe + ".bpx"},
     0,
     {{k127 + kZhe + ".bmp", 2, 2, blackColours()}},
     {kNoPalette}},
    {"name_not_utf8",
     {{kLatin1 + ".bpx", 2, 2}},
     {},
     {},
     {kLatin1 + ".bpx"},
     0,
     {{kLatin1 + ".bmp", 2, 2, blackColours()}},
     {kNoPalette}},
    // Where the outputs go.
    {"output_folder",
     {{"a.bpx", 3, 1}, {"b.bpx", 1, 3}},
     {},
     {"out"},
     {"-o", "out", "a.bpx", "b.bpx"},
     0,
     {{"out/a.bmp", 3, 1, blackColours()}, {"out/b.bmp", 1, 3, blackColours()}},
     {kNoPalette}},
    {"output_folder_with_slash",
     {{"a.bpx", 3, 1}},
     {},
     {"out"},
     {"a.bpx", "-o", "out/"},
     0,
     {{"out/a.bmp", 3, 1, blackColours()}},
     {kNoPalette}},
    {"output_file_as_given",
     {{"a.bpx", 3, 1}},
     {},
     {},
     {"-o", "result.dat", "a.bpx"},
     0,
     {{"result.dat", 3, 1, blackColours()}},
     {kNoPalette}},
    {"output_file_without_extension",
     {{"a.bpx", 3, 1}},
     {},
     {},
     {"-o", "result", "a.bpx"},
     0,
     {{"result", 3, 1, blackColours()}},
     {kNoPalette}},
    {"output_folder_made_for_several_inputs",
     {{"a.bpx", 3, 1}, {"b.bpx", 1, 3}},
     {defaultPal()},
     {},
     {"-o", "result.bmp", "a.bpx", "b.bpx"},
     0,
     {{"result.bmp/a.bmp", 3, 1, kDefault}, {"result.bmp/b.bmp", 1, 3, kDefault}}},
    {"output_folder_made_for_a_slash",
     {{"a.bpx", 3, 1}},
     {defaultPal()},
     {},
     {"-o", "new/deeper/", "a.bpx"},
     0,
     {{"new/deeper/a.bmp", 3, 1, kDefault}}},
    {"output_file_for_several_inputs",
     {{"a.bpx", 3, 1}, {"b.bpx", 1, 3}},
     {{"result.bmp", {'o', 'l', 'd'}}},
     {},
     {"-o", "result.bmp", "a.bpx", "b.bpx"},
     2,
     {},
     {"bpxconv: result.bmp: not a folder, so it can take only one input", kUsage, kUsage2,
      kUsage3}},
    // -r: the tree below each folder given, mirrored under OUTPUT.
    {"recursive_mirrors_the_tree",
     {{"data/A.BPX", 3, 1}, {"data/sub/deep/b.Bpx", 1, 3}, {"data/sub/c.bpx", 2, 2}},
     {defaultPal(), {"data/sub/note.txt", {'t'}}, {"data/sub/d.bmp", {'x'}}},
     {"data/empty"},
     {"-r", "data", "-o", "out"},
     0,
     {{"out/A.bmp", 3, 1, kDefault},
      {"out/sub/deep/b.bmp", 1, 3, kDefault},
      {"out/sub/c.bmp", 2, 2, kDefault}}},
    {"recursive_without_output_mirrors_here",
     {{"data/x/a.bpx", 3, 1}, {"b.bpx", 2, 2}},
     {defaultPal()},
     {},
     {"b.bpx", "-r", "data"},
     0,
     {{"x/a.bmp", 3, 1, kDefault}, {"b.bmp", 2, 2, kDefault}}},
    {"recursive_collision_between_folders",
     {{"one/a.bpx", 3, 1}, {"two/a.bpx", 2, 2}},
     {defaultPal()},
     {},
     {"-r", "one", "two", "-o", "out"},
     1,
     {{"out/a.bmp", 3, 1, kDefault}},
     {"bpxconv: two/a.bpx: not converted: its output out/a.bmp is already that of one/a.bpx"}},
    {"folder_without_recursive",
     {{"data/a.bpx", 3, 1}, {"b.bpx", 2, 2}},
     {},
     {},
     {"b.bpx", "data"},
     2,
     {},
     {"bpxconv: data: a folder; give -r to convert the files below it", kUsage, kUsage2, kUsage3}},
    {"output_file_in_missing_folder",
     {{"a.bpx", 3, 1}},
     {},
     {},
     {"-o", "none/a.bmp", "a.bpx"},
     1,
     {},
     {"bpxconv: none/a.bmp: cannot create file: No such file or directory"}},
    // The input is looked at before the output is made: its fault is named.
    {"missing_input_to_missing_folder",
     {},
     {},
     {},
     {"-o", "none/a.bmp", "missing.bpx"},
     1,
     {},
     {"bpxconv: missing.bpx: cannot open file: No such file or directory"}},
    {"collision_first_one_wins",
     {{"a.bpx", 3, 2}, {"sub/a.bpx", 5, 3}},
     {},
     {},
     {"a.bpx", "sub/a.bpx"},
     1,
     {{"a.bmp", 3, 2, blackColours()}},
     {kNoPalette, "bpxconv: sub/a.bpx: not converted: its output a.bmp is already that of a.bpx"}},
    {"output_is_an_input",
     {{"pic.bmp", 3, 2}, {"pic.bpx", 2, 2}},
     {},
     {},
     {"pic.bpx", "./pic.bmp"},
     1,
     {},
     {"bpxconv: pic.bpx: not converted: its output pic.bmp is one of the inputs",
      "bpxconv: ./pic.bmp: not converted: its output pic.bpx is one of the inputs"}},
    {"output_file_is_the_input",
     {{"x.bpx", 3, 2}},
     {},
     {},
     {"-o", "x.bpx", "x.bpx"},
     1,
     {},
     {"bpxconv: x.bpx: not converted: its output x.bpx is one of the inputs"}},
    {"replaces_an_older_file",
     {{"tree.bpx", 3, 2}},
     {{"tree.bmp", {'o', 'l', 'd'}}},
     {},
     {"tree.bpx"},
     0,
     {{"tree.bmp", 3, 2, blackColours()}},
     {kNoPalette}},
    {"sync",
     {{"a.bpx", 5, 5}},
     {defaultPal()},
     {},
     {"--sync", "a.bpx"},
     0,
     {{"a.bmp", 5, 5, kDefault}}},
    // A full disk: the limit lets the small file through, not the large one,
    // whose older file must survive, and no temporary file may remain.
    {"disk_full",
     {{"small.bpx", 10, 10}, {"big.bpx", 200, 200}},
     {{"big.bmp", {'o', 'l', 'd'}}},
     {},
     {"small.bpx", "big.bpx"},
     1,
     {{"small.bmp", 10, 10, blackColours()}},
     {kNoPalette, "bpxconv: big.bmp: cannot write file: File too large"},
     20000},
    // The same after several reads and writes have gone well.
    {"disk_full_after_several_writes",
     {{"big.bpx", 1027, 1100}},
     {defaultPal(), {"big.bmp", {'o', 'l', 'd'}}},
     {},
     {"big.bpx"},
     1,
     {},
     {"bpxconv: big.bmp: cannot write file: File too large"},
     600000},
    // Usage.
    {"no_inputs",
     {},
     {},
     {},
     {"-j", "2"},
     2,
     {},
     {"bpxconv: no input files", kUsage, kUsage2, kUsage3}},
    {"unknown_option",
     {{"a.bpx", 1, 1}},
     {},
     {},
     {"--colour", "a.bpx"},
     2,
     {},
     {"bpxconv: unknown option '--colour'", kUsage, kUsage2, kUsage3}},
    {"unknown_short_option",
     {{"a.bpx", 1, 1}},
     {},
     {},
     {"-x", "a.bpx"},
     2,
     {},
     {"bpxconv: unknown option '-x'", kUsage, kUsage2, kUsage3}},
    {"option_without_its_value",
     {},
     {},
     {},
     {"-o"},
     2,
     {},
     {"bpxconv: option '-o' needs a value", kUsage, kUsage2, kUsage3}},
    {"value_to_a_switch",
     {{"a.bpx", 1, 1}},
     {},
     {},
     {"--sync=yes", "a.bpx"},
     2,
     {},
     {"bpxconv: option '--sync' takes no value", kUsage, kUsage2, kUsage3}},
    // GNU conventions: --opt=value, abbreviations, options after the inputs,
    // and "--" before an input that begins with a dash.
    {"gnu_conventions",
     {{"-a.bpx", 2, 3}},
     {defaultPal()},
     {"out"},
     {"--out=out", "--", "-a.bpx"},
     0,
     {{"out/-a.bmp", 2, 3, kDefault}}},
    {"options_after_the_inputs",
     {{"a.bpx", 3, 2}},
     {defaultPal()},
     {"out"},
     {"a.bpx", "-o", "out", "-j", "1"},
     0,
     {{"out/a.bmp", 3, 2, kDefault}}},
    {"jobs_not_a_number",
     {{"a.bpx", 1, 1}},
     {},
     {},
     {"-j", "x", "a.bpx"},
     2,
     {},
     {"bpxconv: -j: N must be a whole number from 1 to 4096, not 'x'", kUsage, kUsage2, kUsage3}},
    {"jobs_over_the_limit",
     {{"a.bpx", 1, 1}},
     {},
     {},
     {"-j", "4097", "a.bpx"},
     2,
     {},
     {"bpxconv: -j: N must be a whole number from 1 to 4096, not '4097'", kUsage, kUsage2,
      kUsage3}},
    {"jobs_at_the_limit",
     {{"a.bpx", 3, 2}},
     {defaultPal()},
     {},
     {"-j", "4096", "a.bpx"},
     0,
     {{"a.bmp", 3, 2, kDefault}}},
    {"version", {}, {}, {}, {"--version"}, 0, {}, {}, RLIM_INFINITY, "bpxconv 0.1\n"},
    {"version_short", {}, {}, {}, {"-V"}, 0, {}, {}, RLIM_INFINITY, "bpxconv 0.1\n"},
    // -v is --verbose in GNU tools, which bpxconv has not: no short form of
    // anything else.
    {"v_is_unknown",
     {{"a.bpx", 1, 1}},
     {},
     {},
     {"-v", "a.bpx"},
     2,
     {},
     {"bpxconv: unknown option '-v'", kUsage, kUsage2, kUsage3}},
    {"help", {}, {}, {}, {"--help"}, 0, {}, {}, RLIM_INFINITY, "Usage: bpxconv"},
};

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Runs, Bpxconv, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file the system fails to read is named with the system's reason, not
// taken for one that ends early. The fault: a name linked to a file that
// fails to read (EIO).
struct ReadErrorCase {
    // One way in which the failing file can reach the program: as a picture, as a palette given
    // with -p, or as the default palette.
    const char* name;
    const char* unreadable; // the name linked to the fault
    std::vector<std::string> args;
    // 1 when the picture fails, 2 when a palette does, since without its palette the run does not
    // begin.
    int status;
};

void PrintTo(const ReadErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class BpxconvReadErrors : public ::testing::TestWithParam<ReadErrorCase> {};

TEST_P(BpxconvReadErrors, NameTheSystemsReason) {
    const ReadErrorCase& c = GetParam();
    TempDir dir;
    // Written in every case: it is the input when a palette is the unreadable file, and merely a
    // bystander in the picture case.
    dir.write("a.bpx", makePatternBpx(3, 2));
    const std::string failing = fileThatFailsToRead();
    if (failing.empty())
        GTEST_SKIP() << "no file on this system fails to read";
    const std::filesystem::path unreadable = dir.file(c.unreadable);
    // Pal/ does not exist yet when the link is the default palette. For names without a folder the
    // parent is the temporary folder itself.
    std::filesystem::create_directories(unreadable.parent_path());
    std::filesystem::create_symlink(failing, unreadable);

    RunResult run = runBpxconv(dir.path(), c.args);

    EXPECT_EQ(run.status, c.status);
    std::vector<std::string> lines = linesOf(run.err);
    ASSERT_FALSE(lines.empty());
    // The reason must be the system's text for EIO. A message that the picture is malformed or the
    // palette too short would fail here.
    EXPECT_EQ(lines.front(),
              "bpxconv: " + std::string(c.unreadable) + ": cannot read file: Input/output error");
    // The first component of the path is what shows at the top of the folder: "Pal" for
    // Pal/003W.PAL, else the link's own name. Sorting puts "Pal" before "a.bpx", as upper case
    // comes first in byte order.
    std::vector<std::string> present{"a.bpx", *std::filesystem::path(c.unreadable).begin()};
    std::sort(present.begin(), present.end());
    EXPECT_EQ(listFolder(dir.path()), present) << "no output";
}

// x.png appears twice, as an input and as the source of a palette, because the program opens it
// for different purposes and must report the fault in both.
const ReadErrorCase kReadErrors[] = {
    {"picture", "x.png", {"x.png"}, 1},
    {"palette", "x.pal", {"-p", "x.pal", "a.bpx"}, 2},
    {"palette_from_a_picture", "x.png", {"-p", "x.png", "a.bpx"}, 2},
    {"default_palette", "Pal/003W.PAL", {"a.bpx"}, 2},
};

INSTANTIATE_TEST_SUITE_P(Inputs, BpxconvReadErrors, ::testing::ValuesIn(kReadErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// What the user asked to see must reach them: a write error on standard
// output is a failure with a message, not exit status 0.
TEST(BpxconvStandardOutput, AWriteErrorIsAFailure) {
    TempDir dir;
    dir.write("a.bpx", makePatternBpx(2, 2));
    // Three runs whose whole result is what they print. With no file to convert, only the failed
    // write can make them end in error.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--help"}, {"--version"}, {"--dry-run", "a.bpx"}}) {
        SCOPED_TRACE(args.front());
        // The program's path becomes argv[0]. It has to be in place before argvOf builds the array
        // that execv receives.
        args.insert(args.begin(), kBpxconv);
        std::vector<char*> argv = argvOf(args);
        // A separate folder, so that the log of standard error does not appear in the folder the
        // program works in.
        TempDir logs;
        const std::string errLog = logs.file("stderr");
        int status = runInChild([&] {
            // Writes to /dev/full fail with ENOSPC, so the program sees a full device without any
            // disk being filled.
            int full = ::open("/dev/full", O_WRONLY);
            int err = ::open(errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Standard output goes to the full device and standard error to the log. Failures here
            // give 126, and a failed execv 127, so neither can pass for the status 1 expected of
            // the program.
            if (full < 0 || err < 0 || ::dup2(full, 1) < 0 || ::dup2(err, 2) < 0 ||
                ::chdir(dir.path().c_str()) != 0)
                return 126;
            ::execv(kBpxconv.c_str(), argv.data());
            return 127;
        });
        EXPECT_EQ(status, 1);
        // The whole text is compared: one line, and nothing more about the same fault.
        EXPECT_EQ(readText(errLog), "bpxconv: standard output: No space left on device\n");
    }
}

// The same batch, with valid, invalid, empty and colliding inputs, on one
// thread and on four: the same status, messages and files, byte for byte.
TEST(BpxconvJobs, OneThreadAndFourGiveTheSameResult) {
    std::vector<std::string> args;
    // Writes the same batch into whichever folder it is given and rebuilds `args` from scratch, so
    // both runs get equal files and equal names in equal order.
    auto fill = [&args](const TempDir& dir) {
        dir.write("Pal/003W.PAL", makePal(kDefault));
        args.clear();
        for (int i = 0; i < 24; ++i) {
            // The running number keeps the names apart: i = 0 and i = 20 give img0.0.bpx and
            // img0.20.bpx, and the outputs differ as well because only the last extension is
            // replaced.
            std::string name = "img" + std::to_string(i % 20) + "." + std::to_string(i) + ".bpx";
            // Sides grow from 1 to 1 + 23 * 11 = 254, so the images take different times to
            // convert and several threads may finish them out of order.
            std::uint16_t side = static_cast<std::uint16_t>(1 + i * 11);
            // i = 3, 10 and 17 get five equal bytes, which do not match the size in their own
            // header. Of the others, i = 0, 5, 15 and 20 have height 0, which leaves 17 images
            // that can be converted.
            if (i % 7 == 3)
                dir.write(name, Bytes(5, 9)); // not a BPX image
            else
                dir.write(name, makePatternBpx(side, static_cast<std::uint16_t>(i % 5 ? side : 0)));
            args.push_back(name);
        }
    };
    TempDir one, four;
    fill(one);
    // Copied before fill(four) clears and refills `args`; the two lists then differ only in the
    // value of -j.
    std::vector<std::string> argsOne = args;
    argsOne.insert(argsOne.begin(), {"-j", "1"});
    fill(four);
    args.insert(args.begin(), {"-j", "4"});

    RunResult runOne = runBpxconv(one.path(), argsOne);
    RunResult runFour = runBpxconv(four.path(), args);

    // The bad and the empty images make the batch as a whole end with 1.
    EXPECT_EQ(runOne.status, 1);
    EXPECT_EQ(runFour.status, runOne.status);
    EXPECT_EQ(runFour.err, runOne.err);
    // Guards the comparison above: two empty texts would be equal too, and would say nothing about
    // the order of messages.
    EXPECT_NE(runOne.err, "");
    std::set<std::string> files = filesUnder(one.path());
    // The names must agree before the files are opened in both folders.
    ASSERT_EQ(filesUnder(four.path()), files);
    for (const std::string& file : files)
        EXPECT_EQ(readFile(four.file(file)), readFile(one.file(file))) << file;
}

// Runs bpxconv with a terminal as its stderr (and stdout); returns what it
// printed there.
std::string runOnTerminal(const std::filesystem::path& folder, std::vector<std::string> args) {
    args.insert(args.begin(), kBpxconv);
    std::vector<char*> argv = argvOf(args);
    int terminal = -1;
    // forkpty gives the child a new terminal as standard input, output and error, and the parent
    // its other end. Everything the child prints arrives through `terminal`.
    pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // Reached only in the child. If the folder or the program cannot be entered, it leaves
        // with _exit, so that the copied test process runs no further.
        if (::chdir(folder.c_str()) == 0)
            ::execv(kBpxconv.c_str(), argv.data());
        ::_exit(127);
    }
    std::string printed;
    char buffer[4096];
    // Reads until there is nothing more. On Linux the parent's end reports an error, not an end of
    // file, once the child has closed the terminal, so a negative result ends the loop as well.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
        printed.append(buffer, std::size_t(n));
    ::close(terminal);
    // The child is waited for only after its output has been read to the end; otherwise it could
    // block on a full terminal buffer while the parent waits.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Callers use this for runs that must succeed. A failure is recorded here with the printed
    // text, and the text is returned all the same.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
    return printed;
}

TEST(BpxconvProgress, ShownOnATerminalForSeveralInputsOnly) {
    TempDir dir;
    dir.write("Pal/003W.PAL", makePal(kDefault));
    for (const char* name : {"a.bpx", "b.bpx", "c.bpx"})
        dir.write(name, makePatternBpx(4, 4));

    // Searches for the final count only, because the terminal also receives the earlier states of
    // the progress line.
    EXPECT_NE(runOnTerminal(dir.path(), {"a.bpx", "b.bpx", "c.bpx"}).find("3/3 files"),
              std::string::npos);
    // A single input shows no progress, and with the palette in place there is no warning either,
    // so the terminal must stay blank.
    EXPECT_EQ(runOnTerminal(dir.path(), {"a.bpx"}), "");
    // Not a terminal: the padding_remainders case above expects an empty stderr.
}

// ---- --dry-run: the plan of a run, and nothing written ----

// Every file and folder under the folder, folders with a '/' at the end.
std::set<std::string> treeUnder(const std::filesystem::path& folder) {
    // Folders are listed too, unlike in filesUnder: a dry run that created an empty output folder
    // would be caught by its "out/" entry.
    std::set<std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        tree.insert(std::filesystem::relative(entry.path(), folder).string() +
                    (entry.is_directory() ? "/" : ""));
    return tree;
}

// A tree, a command line and the plan it must print. The plan is compared as a whole, so the order
// of its lines is part of the expectation.
struct PlanCase {
    const char* name;
    // An entry ending in '/' is a folder, as in "out/" or "data/empty/".
    std::vector<std::string> tree; // see fillSandBox; .bpx files are BPX images
    std::vector<std::string> args; // after --dry-run
    int status;
    std::vector<std::string> plan;        // stdout, line by line
    std::vector<std::string> errors = {}; // stderr, line by line
};

void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

class BpxconvDryRun : public ::testing::TestWithParam<PlanCase> {};

TEST_P(BpxconvDryRun, PrintsThePlanAndWritesNothing) {
    const PlanCase& c = GetParam();
    TempDir dir;
    fillSandBox(dir, c.tree);
    // Taken after the tree is made and before the run, as the state the folder has to be in
    // afterwards.
    const std::set<std::string> before = treeUnder(dir.path());
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--dry-run");

    RunResult run = runBpxconv(dir.path(), args);

    EXPECT_EQ(run.status, c.status);
    // Both streams are compared in full. No tree here has a palette and no case expects the
    // palette warning, so a dry run must not print it.
    EXPECT_EQ(linesOf(run.out), c.plan);
    EXPECT_EQ(linesOf(run.err), c.errors);
    EXPECT_EQ(treeUnder(dir.path()), before) << "no file and no folder made";
}

// A folder yields .bpx files by default and .bmp and .png files with -t bpx, in either case of
// letters. Found files are planned in byte order of their paths, so d/B.bpx comes before d/a.bpx,
// and the files of d/b/ come before d/c.bpx. Files given by name keep the order of the command
// line. In failures_found_without_converting, p.bpx and p.bmp would each overwrite the other, so
// both are refused.
const PlanCase kPlans[] = {
    {"names_and_each_input_its_own_direction",
     {"unit.01.bpx", "x.png", "y.BMP", "z.Bpx", ".bpx"},
     {"unit.01.bpx", "x.png", "y.BMP", "z.Bpx", ".bpx"},
     0,
     {"unit.01.bpx -> unit.01.bmp", "x.png -> x.bpx", "y.BMP -> y.bpx", "z.Bpx -> z.bmp",
      ".bpx -> .bpx.bmp"}},
    {"format_asked_for",
     {"a.bpx", "tree"},
     {"-t", "png", "a.bpx", "tree"},
     0,
     {"a.bpx -> a.png", "tree -> tree.png"}},
    {"output_an_existing_folder",
     {"a.bpx", "out/"},
     {"-o", "out", "a.bpx"},
     0,
     {"a.bpx -> out/a.bmp"}},
    {"output_ending_in_a_slash_not_made",
     {"a.bpx"},
     {"-o", "new/", "a.bpx"},
     0,
     {"a.bpx -> new/a.bmp"}},
    {"output_for_several_inputs_not_made",
     {"a.bpx", "b.png"},
     {"-o", "new", "a.bpx", "b.png"},
     0,
     {"a.bpx -> new/a.bmp", "b.png -> new/b.bpx"}},
    {"output_a_file_name",
     {"a.bpx"},
     {"-t", "png", "-o", "picture.png", "a.bpx"},
     0,
     {"a.bpx -> picture.png"}},
    {"recursive_bpx_files",
     {"data/A.BPX", "data/sub/deep/b.Bpx", "data/sub/c.bmp", "data/sub/e.PNG", "data/n.txt",
      "data/empty/"},
     {"-r", "data", "-o", "out"},
     0,
     {"data/A.BPX -> out/A.bmp", "data/sub/deep/b.Bpx -> out/sub/deep/b.bmp"}},
    {"recursive_pictures_to_bpx",
     {"data/A.BPX", "data/sub/deep/b.Bpx", "data/sub/c.bmp", "data/sub/e.PNG", "data/n.txt"},
     {"-r", "-t", "bpx", "data/", "-o", "out"},
     0,
     {"data/sub/c.bmp -> out/sub/c.bpx", "data/sub/e.PNG -> out/sub/e.bpx"}},
    {"recursive_in_sorted_order",
     {"d/b/z.bpx", "d/a.bpx", "d/c.bpx", "d/b/a.bpx", "d/B.bpx"},
     {"-r", "d", "-t", "png"},
     0,
     {"d/B.bpx -> B.png", "d/a.bpx -> a.png", "d/b/a.bpx -> b/a.png", "d/b/z.bpx -> b/z.png",
      "d/c.bpx -> c.png"}},
    {"failures_found_without_converting",
     {"a.bpx", "sub/a.bpx", "p.bpx", "p.bmp", "noext"},
     {"a.bpx", "missing.bpx", "sub/a.bpx", "noext", "p.bpx", "p.bmp"},
     1,
     {"a.bpx -> a.bmp"},
     {"bpxconv: missing.bpx: Cannot open file missing.bpx",
      "bpxconv: sub/a.bpx: not converted: its output a.bmp is already that of a.bpx",
      "bpxconv: noext: not converted: its name ends in none of .bpx, .bmp and .png; give the "
      "output format with -t",
      "bpxconv: p.bpx: not converted: its output p.bmp is one of the inputs",
      "bpxconv: p.bmp: not converted: its output p.bpx is one of the inputs"}},
    {"recursive_folder_without_a_match",
     {"edit/a.png", "edit/b.BMP", "more/c.bpx"},
     {"-r", "edit", "more", "-o", "out"},
     1,
     {"more/c.bpx -> out/c.bmp"},
     {"bpxconv: edit: no .bpx file below it"}},
    {"recursive_to_bpx_without_a_match",
     {"data/a.bpx", "data/sub/"},
     {"-r", "-t", "bpx", "data"},
     1,
     {},
     {"bpxconv: data: no .bmp or .png file below it"}},
    {"folder_without_recursive",
     {"data/a.bpx"},
     {"data"},
     2,
     {},
     {"bpxconv: data: a folder; give -r to convert the files below it", kUsage, kUsage2, kUsage3}},
};

INSTANTIATE_TEST_SUITE_P(Plans, BpxconvDryRun, ::testing::ValuesIn(kPlans),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder below the one given that cannot be read is named, and the rest
// of the tree is still taken.
TEST(BpxconvRecursive, AFolderThatCannotBeReadIsNamed) {
    // Root can read a folder whatever its permissions, so the fault exists only for an ordinary
    // user. Where none can be used, the test is skipped with the reason.
    if (!BpxconvForOrdinaryUser().Usable())
        GTEST_SKIP() << BpxconvForOrdinaryUser().WhyNot();
    TempDir dir;
    dir.write("data/ok.bpx", makePatternBpx(2, 2));
    dir.write("data/locked/x.bpx", makePatternBpx(2, 2));
    // Set after x.bpx has been written inside, since an ordinary user could not create a file
    // there any more.
    std::filesystem::permissions(dir.file("data/locked"), std::filesystem::perms::none);
    openToEveryone(dir.path());

    RunResult run = runBpxconvAsOrdinaryUser(dir.path(), {"--dry-run", "-r", "data", "-o", "out"});
    // Given back before the checks, because a failed ASSERT ends the test at once and would leave
    // a folder that cannot be listed or emptied.
    std::filesystem::permissions(dir.file("data/locked"), std::filesystem::perms::owner_all);

    // 125 is the child's own status for a failed preparation, and would otherwise be mistaken for
    // a result of the program.
    ASSERT_NE(run.status, 125) << "could not become an ordinary user";
    EXPECT_EQ(run.status, 1);
    // The readable file is still planned, although the run as a whole ends with 1.
    EXPECT_EQ(run.out, "data/ok.bpx -> out/ok.bmp\n");
    EXPECT_EQ(run.err, "bpxconv: data/locked: cannot read folder: Permission denied\n");
}

// A link to a folder inside the tree is not followed: a link to the tree
// itself would make the walk endless.
TEST(BpxconvRecursive, LinksToFoldersInsideAreNotFollowed) {
    TempDir dir;
    dir.write("data/a.bpx", makePatternBpx(2, 2));
    dir.write("other/b.bpx", makePatternBpx(2, 2));
    // A link's target is resolved from the folder the link lies in: ".." is the temporary folder,
    // which contains data again, and "../other" is the folder beside data.
    std::filesystem::create_directory_symlink("..", dir.file("data/loop"));
    std::filesystem::create_directory_symlink("../other", dir.file("data/other"));
    // A link given on the command line is treated differently from one found inside: it is
    // entered.
    std::filesystem::create_directory_symlink("data", dir.file("given"));

    RunResult run = runBpxconv(dir.path(), {"--dry-run", "-r", "given", "-o", "out"});

    EXPECT_EQ(run.status, 0) << run.err;
    // One line only: nothing from other/ and nothing found again through the loop. The path begins
    // with the link's name as given, not with the folder it leads to.
    EXPECT_EQ(run.out, "given/a.bpx -> out/a.bmp\n");
}

// ---- both ways through the real binary ----

// A palette with duplicate colours: indices 0-15 repeat in 16-31, and
// several entries are black.
Colours coloursWithDuplicates() {
    // With such a palette a way back that looked colours up could not tell index 3 from index 19.
    // The original bytes return only if the indices themselves survive the picture in between.
    Colours colours = makeColours(3);
    for (int i = 16; i < 32; ++i)
        colours[i] = colours[i - 16];
    for (int i : {40, 41, 200})
        colours[i] = {0, 0, 0};
    return colours;
}

// Appends the lowest byte first: 300 written in 2 bytes becomes 44, 1. Bits above the bytes asked
// for are dropped.
void putLittleEndian(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 24-bit BMP of `pixels`, top row first.
Bytes trueColourBmp(std::uint32_t width, std::uint32_t height, const std::vector<Rgb>& pixels) {
    // BMP rows are filled up to a multiple of 4 bytes: a row of 3 pixels takes 9 bytes and is
    // stored in 12, one of 2 pixels takes 6 and is stored in 8.
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    Bytes out{'B', 'M'};
    // Value and size in bytes of each header field after "BM": the 14-byte file header, then the
    // 40-byte information header, which makes 54 bytes before the pixels. A 2 x 2 picture has 54 +
    // 8 * 2 = 70 bytes in all. With 24 bits per pixel there is no colour table.
    for (auto [value, bytes] : std::vector<std::pair<std::uint32_t, int>>{{54 + stride * height, 4},
                                                                          {0, 4},
                                                                          {54, 4},
                                                                          {40, 4},
                                                                          {width, 4},
                                                                          {height, 4},
                                                                          {1, 2},
                                                                          {24, 2},
                                                                          {0, 4},
                                                                          {stride * height, 4},
                                                                          {0, 4},
                                                                          {0, 4},
                                                                          {0, 4},
                                                                          {0, 4}})
        putLittleEndian(out, value, bytes);
    for (std::uint32_t r = 0; r < height; ++r) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The file stores the bottom row first: with height 2, r = 0 takes row 1 of `pixels`
            // and r = 1 takes row 0. `pixels` must hold width * height entries.
            const Rgb& c = pixels[(height - 1 - r) * width + x];
            out.insert(out.end(), {c.blue, c.green, c.red});
        }
        out.insert(out.end(), stride - width * 3, 0);
    }
    return out;
}

struct RoundTripCase {
    const char* name;
    std::uint16_t width, height;
    // Serves both as the value of -t and as the extension of the picture, so it must be spelled as
    // the program writes the extension.
    const char* format;                     // of the picture in between
    std::vector<std::string> outArgs = {};  // options of the way out
    std::vector<std::string> backArgs = {}; // options of the way back
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class BpxconvRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// BPX -> picture -> BPX gives back the same bytes, duplicate colours of the
// palette included: the second run goes back by the picture's extension.
TEST_P(BpxconvRoundTrip, GivesBackTheSameBytes) {
    const RoundTripCase& c = GetParam();
    TempDir dir;
    dir.write("Pal/003W.PAL", makePal(coloursWithDuplicates()));
    const Bytes original = makePatternBpx(c.width, c.height);
    // The name has two dots, so the trip also shows that only the last extension is exchanged:
    // unit.01.bpx, unit.01.png and back.
    dir.write("unit.01.bpx", original);
    const std::string picture = std::string("unit.01.") + c.format;

    std::vector<std::string> outArgs = {"-t", c.format, "unit.01.bpx"};
    // The case's options go in front of the fixed ones. Where there are none, the insertion
    // changes nothing.
    outArgs.insert(outArgs.begin(), c.outArgs.begin(), c.outArgs.end());
    RunResult out = runBpxconv(dir.path(), outArgs);
    ASSERT_EQ(out.status, 0) << out.err;
    // The slash makes back/ a folder even though it does not exist yet and there is only one
    // input. The result thus cannot be confused with the original of the same name.
    std::vector<std::string> backArgs = {"-o", "back/", picture};
    backArgs.insert(backArgs.begin(), c.backArgs.begin(), c.backArgs.end());
    RunResult back = runBpxconv(dir.path(), backArgs);
    ASSERT_EQ(back.status, 0) << back.err;

    EXPECT_EQ(readFile(dir.file("back/unit.01.bpx")), original);
    // Neither direction may print a warning, which also shows that the palette was found both
    // times.
    EXPECT_EQ(out.err + back.err, "");
}

// The widths 7, 1, 301 and 2 leave 1, 3, 3 and 2 bytes of padding in a BMP row, so a fault in
// skipping the padding would shift the pixels that come back.
const RoundTripCase kRoundTrips[] = {
    {"bmp_odd_width", 7, 5, "bmp"},
    {"bmp_one_pixel", 1, 1, "bmp"},
    {"bmp_wide", 301, 3, "bmp"},
    {"bmp_tall", 2, 129, "bmp"},
    {"png_odd_width", 7, 5, "png"},
    {"png_one_pixel", 1, 1, "png"},
    {"png_wide", 301, 3, "png"},
    {"png_tall", 2, 129, "png"},
    // A transparent index is the PNG's business: the way back needs no option
    // to read the picture, and with the same one it changes nothing either.
    {"png_transparent_back_without", 7, 5, "png", {"--transparent", "0"}},
    {"png_transparent_back_with_the_same",
     7,
     5,
     "png",
     {"--transparent", "7"},
     {"--transparent", "7"}},
};

INSTANTIATE_TEST_SUITE_P(Formats, BpxconvRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// One run, each input by its own extension: BPX to BMP, PNG and BMP back.
TEST(BpxconvDirections, MixedInputsEachFollowTheirOwnDefault) {
    TempDir dir;
    dir.write("Pal/003W.PAL", makePal(kDefault));
    dir.write("a.bpx", makePatternBpx(5, 3));
    // The three images have different sizes, so a picture written under another's name cannot go
    // unnoticed.
    const Bytes b = makePatternBpx(6, 2), c = makePatternBpx(3, 7);
    dir.write("b0.bpx", b);
    dir.write("c0.bpx", c);
    // The pictures to go back are made by the program itself, one PNG and one BMP with its
    // extension in capitals.
    ASSERT_EQ(runBpxconv(dir.path(), {"-t", "png", "-o", "b.png", "b0.bpx"}).status, 0);
    ASSERT_EQ(runBpxconv(dir.path(), {"-o", "c.BMP", "c0.bpx"}).status, 0);

    // No -t is given, so each input has to find its direction alone. The folder out is made
    // because there are several inputs.
    RunResult run = runBpxconv(dir.path(), {"-o", "out", "a.bpx", "b.png", "c.BMP"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir.file("out/a.bmp")),
              expectedBmp(5, 3, patternPixels(5, 3), kDefault, 256));
    // Exact equality is possible because the pictures carry the indices, not only the colours.
    EXPECT_EQ(readFile(dir.file("out/b.bpx")), b);
    EXPECT_EQ(readFile(dir.file("out/c.bpx")), c);
}

// A palette that cannot be read is a fault of that file, not of the command
// line: status 2 with its message alone, and nothing converted; for -p and
// for the default palette alike.
TEST(BpxconvPalettes, AnUnreadablePaletteIsNamedWithoutTheUsageLine) {
    if (!BpxconvForOrdinaryUser().Usable())
        GTEST_SKIP() << BpxconvForOrdinaryUser().WhyNot();
    // `file` is the palette made unreadable and also the name the message must quote, so it is
    // relative to the folder of the run.
    struct Unreadable {
        std::string file;
        std::vector<std::string> args;
    };
    const Unreadable cases[] = {
        {"x.pal", {"-p", "x.pal", "-o", "out", "a.bpx"}},
        {"Pal/003W.PAL", {"-o", "out", "a.bpx"}},
    };
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        dir.write("a.bpx", makePatternBpx(2, 2));
        const std::string palette = dir.write(c.file, makePal(kChosen));
        // The ordinary user may write here, so the missing output folder below is the result of
        // the refusal and not of a lack of permission.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        openToEveryone(std::filesystem::path(palette).parent_path());
        // The last change, made when the file has its content and its folder is open: the palette
        // can be found but not opened.
        std::filesystem::permissions(palette, std::filesystem::perms::none);

        RunResult run = runBpxconvAsOrdinaryUser(dir.path(), c.args);

        ASSERT_NE(run.status, 125) << "could not become an ordinary user";
        EXPECT_EQ(run.status, 2);
        // Exactly one line, so the usage text that follows a faulty command line must not appear.
        EXPECT_EQ(linesOf(run.err),
                  std::vector<std::string>{"bpxconv: Cannot open file " + c.file});
        // The palette is read before any output is prepared, so not even the folder exists.
        EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
    }
}

// With no palette at all: one warning a run for the pictures coloured black
// and the indexed pictures copied index for index; a true-colour picture
// has nothing to be matched against and fails on its own.
TEST(BpxconvNoPalette, OneWarningAndAnErrorForEachTrueColourPicture) {
    TempDir dir;
    const Bytes indexed = makePatternBpx(4, 3);
    dir.write("i0.bpx", indexed);
    // Made without a palette as well, which the run must survive with status 0. Its pixels are
    // indices, so they can go back although all colours are black.
    ASSERT_EQ(runBpxconv(dir.path(), {"-t", "png", "-o", "i.png", "i0.bpx"}).status, 0);
    dir.write("a.bpx", makePatternBpx(2, 2));
    dir.write("b.bpx", makePatternBpx(3, 3));
    // Four pixels for a 2 x 2 picture in a colour that a black palette does not have.
    const std::vector<Rgb> red(4, Rgb{255, 0, 0});
    dir.write("t1.bmp", trueColourBmp(2, 2, red));
    dir.write("t2.bmp", trueColourBmp(2, 2, red));

    // The inputs that succeed and those that fail alternate, so a run that stopped at the first
    // failure would leave later outputs missing.
    RunResult run =
        runBpxconv(dir.path(), {"-o", "out", "a.bpx", "t1.bmp", "i.png", "b.bpx", "t2.bmp"});

    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = linesOf(run.err);
    // Five inputs, but one warning and two errors. The size is asserted because the lines are
    // indexed next.
    ASSERT_EQ(lines.size(), 3u) << run.err;
    EXPECT_EQ(lines[0], kNoPalette);
    // Only the beginning is compared, since what matters is which file is named; the wording of
    // the reason is left open.
    EXPECT_EQ(lines[1].rfind("bpxconv: t1.bmp: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("bpxconv: t2.bmp: ", 0), 0u) << lines[2];
    EXPECT_EQ(readFile(dir.file("out/i.bpx")), indexed);
    EXPECT_EQ(readFile(dir.file("out/a.bmp")),
              expectedBmp(2, 2, patternPixels(2, 2), blackColours(), 256));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/t1.bpx")));

    // An indexed picture alone raises the warning too, and the run still counts as a success.
    RunResult indexedOnly = runBpxconv(dir.path(), {"-o", "again", "i.png"});
    EXPECT_EQ(indexedOnly.status, 0);
    EXPECT_EQ(linesOf(indexedOnly.err), std::vector<std::string>{kNoPalette});
}

// The data of the first chunk of `type` in a PNG file; nothing when absent.
std::optional<Bytes> pngChunk(const Bytes& png, const std::string& type) {
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte checksum, so at least 12 bytes must be left to read one.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        // The length is stored with its highest byte first and counts the data alone.
        std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                             std::size_t(png[at + 2]) << 8 | png[at + 3];
        // A length that runs past the end of the file ends the search, so the copy below stays
        // within the bytes there are.
        if (at + 12 + length > png.size())
            break;
        if (std::string(png.begin() + std::ptrdiff_t(at + 4),
                        png.begin() + std::ptrdiff_t(at + 8)) == type)
            return Bytes(png.begin() + std::ptrdiff_t(at + 8),
                         png.begin() + std::ptrdiff_t(at + 8 + length));
        // A chunk with 25 bytes of data moves the position on by 37, to the length field of the
        // next one.
        at += 12 + length;
    }
    return std::nullopt;
}

TEST(BpxconvOptions, TransparentMakesOneIndexOfThePngTransparent) {
    TempDir dir;
    dir.write("a.bpx", makePatternBpx(5, 5));
    dir.write("Pal/003W.PAL", makePal(kDefault));
    // The same image twice, with and without the option, so the chunk can be traced to the option.
    ASSERT_EQ(runBpxconv(dir.path(), {"-t", "png", "--transparent", "7", "a.bpx"}).status, 0);
    ASSERT_EQ(runBpxconv(dir.path(), {"-t", "png", "-o", "plain.png", "a.bpx"}).status, 0);

    std::optional<Bytes> alphas = pngChunk(readFile(dir.file("a.png")), "tRNS");
    ASSERT_TRUE(alphas);
    // tRNS holds one alpha value for each palette index from 0 upwards: index 7 must be clear and
    // the others listed opaque.
    for (std::size_t i = 0; i < alphas->size(); ++i)
        EXPECT_EQ((*alphas)[i], i == 7 ? 0 : 255) << "index " << i;
    // The table may be shorter than the palette, in which case the indices it leaves out are
    // opaque. It must reach index 7, or the loop above would have proved nothing.
    EXPECT_GT(alphas->size(), 7u);
    EXPECT_FALSE(pngChunk(readFile(dir.file("plain.png")), "tRNS"));
}

// Pixels of alpha 0 become the index given with --transparent, and fail
// without it; the PNG of a BPX image with --transparent comes back the same.
TEST(BpxconvOptions, TransparentPixelsOfAPictureBecomeTheIndexGiven) {
    TempDir dir;
    dir.write("Pal/003W.PAL", makePal(kDefault));
    // The visible pixel takes this colour, so the way back has to find index 9 for it.
    const Rgb c = kDefault[9];
    // Makes a picture of two pixels with an alpha channel: the left one fully transparent, the
    // right one opaque.
    const std::string script = "import sys\n"
                               "from PIL import Image\n"
                               "im = Image.new('RGBA', (2, 1), (0, 0, 0, 0))\n"
                               "im.putpixel((1, 0), (" +
                               std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
                               std::to_string(c.blue) +
                               ", 255))\n"
                               "im.save(sys.argv[1])\n";
    ASSERT_EQ(runPython(script, {dir.file("rgba.png")}).status, 0);

    // The same picture twice, and the output names differ: rgba.bpx must not appear, while t.bpx
    // must.
    RunResult without = runBpxconv(dir.path(), {"rgba.png"});
    RunResult with = runBpxconv(dir.path(), {"--transparent", "200", "-o", "t.bpx", "rgba.png"});

    EXPECT_EQ(without.status, 1);
    EXPECT_EQ(without.err.rfind("bpxconv: rgba.png: ", 0), 0u) << without.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("rgba.bpx")));
    EXPECT_EQ(with.status, 0) << with.err;
    // The clear pixel has become the index asked for and its own colour, black, was not looked up.
    // The opaque one kept 9.
    EXPECT_EQ(readFile(dir.file("t.bpx")), makeBpx(2, 1, {200, 9}));
}

// A sprite as paint programs export it, made by Pillow: a palette image whose
// table has several entries of alpha 0 and one of partial alpha. The table's
// alpha does not stop the conversion; --transparent takes the clear entries.
TEST(BpxconvOptions, SpriteWithSeeThroughEntriesKeepsItsIndices) {
    if (!pillowAvailable())
        GTEST_SKIP() << "Pillow is not installed for /usr/bin/python3";
    TempDir dir;
    dir.write("Pal/003W.PAL", makePal(kDefault));
    // The palette as the text of a Python list, "red,green,blue," for each entry. The comma left
    // at the end is allowed there.
    std::string colours;
    for (const Rgb& c : kDefault)
        colours += std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                   std::to_string(c.blue) + ",";
    // Entries 0 and 5 clear, 9 half see-through, the rest opaque.
    const std::string script = "import sys\n"
                               "from PIL import Image\n"
                               "im = Image.new('P', (4, 2))\n"
                               "im.putpalette([" +
                               colours +
                               "])\n"
                               "im.putdata([0, 5, 9, 12, 12, 9, 5, 0])\n"
                               "alpha = bytearray([255] * 16)\n"
                               "alpha[0] = alpha[5] = 0\n"
                               "alpha[9] = 128\n"
                               "im.save(sys.argv[1], transparency=bytes(alpha))\n";
    ASSERT_EQ(runPython(script, {dir.file("sprite.png")}).status, 0);

    // One picture read both ways: without the option the indices must pass through untouched,
    // clear or not.
    RunResult plain = runBpxconv(dir.path(), {"sprite.png"});
    RunResult clear = runBpxconv(dir.path(), {"--transparent", "200", "-o", "t.bpx", "sprite.png"});

    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(readFile(dir.file("sprite.bpx")), makeBpx(4, 2, {0, 5, 9, 12, 12, 9, 5, 0}));
    EXPECT_EQ(clear.status, 0) << clear.err;
    // Entries 0 and 5 have alpha 0 and become 200, two of each. Entry 9, half see-through, keeps
    // its index, so only full transparency is replaced.
    EXPECT_EQ(readFile(dir.file("t.bpx")), makeBpx(4, 2, {200, 200, 9, 12, 12, 9, 200, 200}));
}

// The options of the way back reach the picture reader: each row one run
// on one picture, in a grey palette (grey i at index i).
struct BackCase {
    const char* name;
    Bytes picture; // t.bmp
    std::vector<std::string> args;
    int status;
    // An empty value also switches the test to its other branch, where a message must name t.bmp.
    Bytes bpx; // t.bpx expected; empty: none written
};

void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

// The pixels of a 3 x 2 picture in greys, and the same with one colour off
// the palette, one step from grey 10.
const std::vector<Rgb> kGreys = {{0, 0, 0},       {10, 10, 10}, {255, 255, 255},
                                 {128, 128, 128}, {7, 7, 7},    {10, 10, 10}};
// Only the second pixel differs. Grey 10 is one step away from it in blue, while grey 11 would be
// a step away in red and in green, so the nearest index is 10 and the result equals that of
// kGreys.
const std::vector<Rgb> kNearlyGreys = {{0, 0, 0},       {10, 10, 11}, {255, 255, 255},
                                       {128, 128, 128}, {7, 7, 7},    {10, 10, 10}};
// In the grey palette index and grey are the same number, so these are simply the greys of kGreys.
const Bytes kGreyIndices = {0, 10, 255, 128, 7, 10};

// An 8-bit BMP of kGreyIndices whose colour table is the grey ramp reversed:
// index i shows grey 255 - i.
Bytes reversedTableBmp() {
    // In the expected BMP the stored indices and the colours they show disagree with the palette
    // file, which tells a mapping by colour from a copy of the indices.
    Colours reversed{};
    for (int i = 0; i < 256; ++i)
        reversed[i] = {std::uint8_t(255 - i), std::uint8_t(255 - i), std::uint8_t(255 - i)};
    return expectedBmp(3, 2, kGreyIndices, reversed, 256);
}

// What a mapping by colour gives: stored index 10 shows grey 245, and the palette has that grey at
// index 245.
Bytes invertedGreyIndices() {
    Bytes indices = kGreyIndices;
    for (std::uint8_t& i : indices)
        i = static_cast<std::uint8_t>(255 - i);
    return indices;
}

class BpxconvBack : public ::testing::TestWithParam<BackCase> {};

TEST_P(BpxconvBack, PassesTheOptionsToThePictureReader) {
    const BackCase& c = GetParam();
    TempDir dir;
    // Written for all cases, so the ones that fail do so because of the picture and the options,
    // not for want of a palette.
    dir.write("Pal/003W.PAL", makePal(greyColours()));
    dir.write("t.bmp", c.picture);
    std::vector<std::string> args = c.args;
    // The input comes last, after the options of the case.
    args.push_back("t.bmp");

    RunResult run = runBpxconv(dir.path(), args);

    EXPECT_EQ(run.status, c.status) << run.err;
    // A refused picture must leave no output and exactly one line that names it; a converted one
    // must leave the exact bytes and no message.
    if (c.bpx.empty()) {
        EXPECT_FALSE(std::filesystem::exists(dir.file("t.bpx")));
        EXPECT_EQ(run.err.rfind("bpxconv: t.bmp: ", 0), 0u) << run.err;
        EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
    } else {
        EXPECT_EQ(readFile(dir.file("t.bpx")), c.bpx);
        EXPECT_EQ(run.err, "");
    }
}

// The cases come in pairs on one picture: the off-palette colour fails without --nearest and is
// mapped with it, and the reversed table is mapped by colour unless --keep-indices copies its
// indices. The last case asks for the default direction by name and must change nothing.
const BackCase kBackCases[] = {
    {"true_colour_exact", trueColourBmp(3, 2, kGreys), {}, 0, makeBpx(3, 2, kGreyIndices)},
    {"true_colour_missing_a_colour", trueColourBmp(3, 2, kNearlyGreys), {}, 1, {}},
    {"true_colour_nearest",
     trueColourBmp(3, 2, kNearlyGreys),
     {"--nearest"},
     0,
     makeBpx(3, 2, kGreyIndices)},
    {"table_reordered_mapped_by_colour",
     reversedTableBmp(),
     {},
     0,
     makeBpx(3, 2, invertedGreyIndices())},
    {"table_reordered_keep_indices",
     reversedTableBmp(),
     {"--keep-indices"},
     0,
     makeBpx(3, 2, kGreyIndices)},
    {"asked_for_with_t",
     trueColourBmp(3, 2, kGreys),
     {"-t", "bpx"},
     0,
     makeBpx(3, 2, kGreyIndices)},
};

INSTANTIATE_TEST_SUITE_P(Options, BpxconvBack, ::testing::ValuesIn(kBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace bpxconv_test

namespace bpxconv_test {

// ---- replacing files as an ordinary user ----

// A case of the shared table of targets, with unnamed temporary files or,
// as on a file system without them, named ones.
class BpxconvTargets : public ::testing::TestWithParam<std::tuple<SaveTargetCase, bool>> {};

TEST_P(BpxconvTargets, LeaveTheTargetAsACarefulEditorWould) {
    // The flag is the second half of the parameter: whether the child may use unnamed temporary
    // files.
    const auto& [c, unnamedFiles] = GetParam();
    SaveTargetSandbox sandbox(c);
    // Two separate conditions: the sandbox needs a second user to own files, and the program must
    // be reachable by an ordinary one.
    if (!sandbox.Usable())
        GTEST_SKIP() << "needs another user: run as root";
    if (!BpxconvForOrdinaryUser().Usable())
        GTEST_SKIP() << BpxconvForOrdinaryUser().WhyNot();
    // The input and the palette lie outside the sandbox, so whatever appears there beside the
    // target comes from the save.
    TempDir inputs;
    openToEveryone(inputs.path());
    const std::string input = inputs.write("in.bpx", makePatternBpx(3, 2));
    const std::string palette = inputs.write("colours.pal", makePal(kChosen));

    // Run from inside the sandbox with the target named relative to it. BecomeTheSaver is called
    // in the child once root has been given up, and its result decides whether the program starts.
    RunResult run = runBpxconvAsOrdinaryUser(
        sandbox.Dir().path(), {"-p", palette, "-o", c.target, input},
        [&unnamedFiles = unnamedFiles] { return BecomeTheSaver(unnamedFiles); });

    ASSERT_NE(run.status, 125) << "could not become an ordinary user";
    EXPECT_EQ(run.status, c.refused ? 1 : 0);
    std::vector<std::string> errors;
    // A refused target gives one line with the reason the table states; an accepted one must
    // produce no message at all.
    if (c.refused)
        errors.push_back("bpxconv: " + std::string(c.target) + ": cannot create file: " + c.reason);
    EXPECT_EQ(linesOf(run.err), errors);
    // Called for refused targets as well, with the bytes a successful save would have written; the
    // sandbox knows from its case what to look for.
    sandbox.ExpectAfterSave(expectedBmp(3, 2, patternPixels(3, 2), kChosen, 256));
}

// Combines each row of the table with both values of the flag, so a target behaves the same
// whichever kind of temporary file is used.
INSTANTIATE_TEST_SUITE_P(Table, BpxconvTargets,
                         ::testing::Combine(::testing::ValuesIn(kSaveTargets), ::testing::Bool()),
                         [](const auto& info) {
                             // The suffix keeps the two runs of one target apart, as test names
                             // must be unique.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_unnamed" : "_named");
                         });

// ---- interruption ----

// A BPX file of 20000 x 20000 pixels that takes no room: its output takes
// long enough to be interrupted halfway.
std::string writeLargeSparseInput(const TempDir& dir) {
    // makeBpx writes only the header here, for an image whose pixels are not there yet.
    const std::string name = dir.write("large.bpx", makeBpx(20000, 20000, {}));
    // Extends the file to 400,000,004 bytes, the size its header calls for, so that it is accepted
    // as an image. The added part reads as zeros and needs no blocks on file systems with sparse
    // files.
    EXPECT_EQ(::truncate(name.c_str(), 4 + 20000LL * 20000), 0);
    return name;
}

// The two kinds of temporary file need different care: an unnamed one vanishes with the process,
// while a named one has to be removed before it ends.
struct Interruption {
    int signal;
    bool unnamedFiles;
};

// sigabbrev_np gives the name without its prefix, such as INT for SIGINT.
void PrintTo(const Interruption& c, std::ostream* out) {
    *out << sigabbrev_np(c.signal) << (c.unnamedFiles ? " unnamed" : " named");
}

class BpxconvInterrupted : public ::testing::TestWithParam<Interruption> {};

TEST_P(BpxconvInterrupted, LeavesNothingAndEndsByTheSignal) {
    const Interruption& c = GetParam();
    TempDir dir;
    writeLargeSparseInput(dir);
    const std::string out = dir.mkdir("out");
    // Flushes the buffers before the fork, so the child does not start with a copy of output the
    // test has yet to print.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child is prepared by hand and not through runBpxconv, because the parent must signal it
    // while it is still running and so needs its process id.
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        // Messages go to /dev/null. For the named variant the unnamed kind of temporary file is
        // refused before the program starts. A failed step ends the child with 126, which the
        // check for a signal below reports.
        if (::chdir(dir.path().c_str()) != 0 || null < 0 || ::dup2(null, 2) < 0 ||
            (!c.unnamedFiles && !refuseUnnamedFiles()))
            ::_exit(126);
        ::execl(kBpxconv.c_str(), kBpxconv.c_str(), "-o", "out", "large.bpx",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // At most 10 s for the output to begin (it takes milliseconds).
    bool begun = false;
    // Looks about once a millisecond and stops as soon as the output has begun. Signalling earlier
    // could hit the program before there is anything to clean up.
    for (int i = 0; i < 10000 && !(begun = WritingBegun(pid, out)); ++i)
        ::usleep(1000);
    // An EXPECT and not an ASSERT: the child must still be signalled and waited for, or it would
    // outlive the test.
    EXPECT_TRUE(begun) << "bpxconv never began its output";
    ::kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    // The process has to die of the signal. An ordinary exit, even with status 130, would hide the
    // interruption from a shell or script that started it.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    // A shell reports 128 plus the number of the signal, for example 130 for SIGINT, which is 2.
    EXPECT_EQ(WTERMSIG(status), c.signal) << "a shell shows " << 128 + WTERMSIG(status);
    EXPECT_EQ(listFolder(out), std::vector<std::string>{}) << "nothing new in the output folder";
    // The folder above is checked as well, so a temporary file placed beside the output folder
    // would also be found.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"large.bpx", "out"}));
}

// Three signals that commonly end a program from outside, each with both kinds of temporary file:
// six runs.
INSTANTIATE_TEST_SUITE_P(Signals, BpxconvInterrupted,
                         ::testing::Values(Interruption{SIGINT, true}, Interruption{SIGTERM, true},
                                           Interruption{SIGHUP, true}, Interruption{SIGINT, false},
                                           Interruption{SIGTERM, false},
                                           Interruption{SIGHUP, false}),
                         [](const auto& info) {
                             // Gives names such as INT_unnamed and TERM_named, which differ for
                             // all six.
                             return std::string(sigabbrev_np(info.param.signal)) +
                                    (info.param.unnamedFiles ? "_unnamed" : "_named");
                         });

} // namespace bpxconv_test
