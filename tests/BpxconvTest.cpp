// bpxconv run as a program in a temporary folder: its exit status, the files
// it leaves behind, their exact bytes, and its messages.

#include "BpxFixtures.h"
#include "ChildProcess.h"
#include "SaveTargets.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

std::string readText(const std::string& file) {
    Bytes bytes = readFile(file);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs bpxconv in `folder`, under a file-size limit when one is given;
// `inChild` prepares the child just before it starts bpxconv (false: give up).
RunResult runBpxconv(const std::filesystem::path& folder, std::vector<std::string> args,
                     rlim_t fileSizeLimit = RLIM_INFINITY,
                     const std::function<bool()>& inChild = {}) {
    TempDir logs;
    const std::string outLog = logs.file("stdout"), errLog = logs.file("stderr");
    args.insert(args.begin(), BPXCONV_PATH);
    std::vector<char*> argv = argvOf(args);
    RunResult result;
    result.status = runInChild([&] {
        rlimit limit{fileSizeLimit, fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::chdir(folder.c_str()) != 0)
            return 126;
        int out = ::open(outLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            return 126;
        if (inChild && !inChild())
            return 125;
        ::execv(BPXCONV_PATH, argv.data());
        return 127;
    });
    result.out = readText(outLog);
    result.err = readText(errLog);
    return result;
}

// Every file under the folder, hidden ones included, by relative path.
std::set<std::string> filesUnder(const std::filesystem::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.insert(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// ---- the cases' building blocks ----

const Colours kDefault = makeColours(1); // Pal/003W.PAL
const Colours kChosen = makeColours(2);  // the palette given with -p
const std::string kUsage =
    "Usage: bpxconv [-p PALETTE] [--bgr] [-o OUTPUT] [-j N] [--sync] FILE.bpx...";

struct Image { // a pattern BPX file
    std::string file;
    std::uint16_t width, height;
};

struct Output { // a BMP file expected with exactly these bytes
    std::string file;
    std::uint16_t width, height; // of the pattern image it comes from
    Colours colours;
};

using File = std::pair<std::string, Bytes>;

File defaultPal(const std::string& name = "Pal/003W.PAL") {
    return {name, makePal(kDefault)};
}

Colours swapRedAndBlue(Colours colours) {
    for (Rgb& c : colours)
        std::swap(c.red, c.blue);
    return colours;
}

// The first `entries` colours from `top`, the rest from `base`.
Colours overlay(Colours base, const Colours& top, std::size_t entries) {
    std::copy(top.begin(), top.begin() + std::ptrdiff_t(entries), base.begin());
    return base;
}

// 767 bytes read blue-first over the default: entry 255 lacks its red.
Colours chosenBut255sRed() {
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

struct Case {
    const char* name;
    std::vector<Image> images;
    std::vector<File> files;          // palettes, other inputs, older outputs
    std::vector<std::string> folders; // made before the run
    std::vector<std::string> args;
    int status;
    std::vector<Output> outputs = {};     // written; nothing else may appear
    std::vector<std::string> errors = {}; // stderr, line by line
    rlim_t fileSizeLimit = RLIM_INFINITY;
    std::string outPrefix = {}; // how stdout starts
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Bpxconv : public ::testing::TestWithParam<Case> {};

TEST_P(Bpxconv, LeavesExactlyTheExpectedFiles) {
    const Case& c = GetParam();
    TempDir dir;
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
    EXPECT_EQ(run.out.substr(0, c.outPrefix.size()), c.outPrefix);
    for (const Output& output : c.outputs) {
        SCOPED_TRACE(output.file);
        expectedFiles.insert(output.file);
        Bytes pixels = patternPixels(output.width, output.height);
        EXPECT_EQ(readFile(dir.file(output.file)),
                  expectedBmp(output.width, output.height, pixels, output.colours, 256));
    }
    EXPECT_EQ(filesUnder(dir.path()), expectedFiles) << "no other file, no temporary file";
    for (const auto& [name, bytes] : c.files) {
        bool replaced = std::any_of(c.outputs.begin(), c.outputs.end(),
                                    [&](const Output& o) { return o.file == name; });
        if (!replaced) {
            EXPECT_EQ(readFile(dir.file(name)), bytes) << name << " must stay as it was";
        }
    }
}

const std::string k127 = std::string(127, 'a');
const std::string k128 = std::string(128, 'a');
const std::string kZhe = "\xD0\x96";     // Cyrillic Zhe, two bytes in UTF-8
const std::string kLatin1 = "\xE9t\xE9"; // not valid UTF-8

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
    // The palettes.
    {"default_palette_absent",
     {{"a.bpx", 5, 2}},
     {},
     {},
     {"a.bpx"},
     0,
     {{"a.bmp", 5, 2, blackColours()}}},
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
     {"bpxconv: none.pal: no such palette file", kUsage}},
    {"palette_folder",
     {{"a.bpx", 5, 2}},
     {defaultPal()},
     {},
     {"-p", "Pal", "a.bpx"},
     2,
     {},
     {"bpxconv: Pal: a folder, not a palette file", kUsage}},
    // Inputs that cannot be converted, among ones that can.
    {"invalid_inputs_among_valid_ones",
     {{"good1.bpx", 3, 2}, {"good2.bpx", 6, 1}},
     {defaultPal(),
      {"long.bpx", makeBpx(3, 2, Bytes(7, 1))},
      {"short.bpx", makeBpx(3, 2, Bytes(5, 1))},
      {"tiny.bpx", {1, 0, 1}}},
     {"folder.bpx"},
     {"good1.bpx", "long.bpx", "missing.bpx", "folder.bpx", "short.bpx", "tiny.bpx", "good2.bpx"},
     1,
     {{"good1.bmp", 3, 2, kDefault}, {"good2.bmp", 6, 1, kDefault}},
     {"bpxconv: long.bpx: not a BPX image (its size does not match its header)",
      "bpxconv: missing.bpx: cannot open file: No such file or directory",
      "bpxconv: folder.bpx: cannot open file: Is a directory",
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
    // The names.
    {"name_cut_at_first_dot",
     {{"a.b.c.bpx", 2, 2}},
     {},
     {},
     {"a.b.c.bpx"},
     0,
     {{"a.bmp", 2, 2, blackColours()}}},
    {"name_without_dot",
     {{"noext", 2, 2}},
     {},
     {},
     {"noext"},
     0,
     {{"bmp.bmp", 2, 2, blackColours()}}},
    {"name_only_an_extension",
     {{".bpx", 2, 2}},
     {},
     {},
     {".bpx"},
     0,
     {{".bmp", 2, 2, blackColours()}}},
    {"name_from_a_subfolder",
     {{"maps/tree.BPX", 2, 2}},
     {},
     {},
     {"maps/tree.BPX"},
     0,
     {{"tree.bmp", 2, 2, blackColours()}}},
    {"name_dot_at_100",
     {{repeat("n", 99) + ".x.bpx", 2, 2}},
     {},
     {},
     {repeat("n", 99) + ".x.bpx"},
     0,
     {{repeat("n", 99) + ".bmp", 2, 2, blackColours()}}},
    {"name_of_127_chars",
     {{k127 + ".bpx", 2, 2}},
     {},
     {},
     {k127 + ".bpx"},
     0,
     {{k127 + ".bmp", 2, 2, blackColours()}}},
    {"name_of_128_chars",
     {{k128 + ".bpx", 2, 2}},
     {},
     {},
     {k128 + ".bpx"},
     0,
     {{"bmp.bmp", 2, 2, blackColours()}}},
    {"name_cut_in_characters_not_bytes",
     {{repeat(kZhe, 120) + ".bpx", 2, 2}},
     {},
     {},
     {repeat(kZhe, 120) + ".bpx"},
     0,
     {{repeat(kZhe, 120) + ".bmp", 2, 2, blackColours()}}},
    {"name_dot_at_character_128",
     {{std::string(126, 'a') + kZhe + ".bpx", 2, 2}},
     {},
     {},
     {std::string(126, 'a') + kZhe + ".bpx"},
     0,
     {{std::string(126, 'a') + kZhe + ".bmp", 2, 2, blackColours()}}},
    {"name_dot_at_character_129",
     {{k127 + kZhe + ".bpx", 2, 2}},
     {},
     {},
     {k127 + kZhe + ".bpx"},
     0,
     {{"bmp.bmp", 2, 2, blackColours()}}},
    {"name_not_utf8",
     {{kLatin1 + ".bpx", 2, 2}},
     {},
     {},
     {kLatin1 + ".bpx"},
     0,
     {{kLatin1 + ".bmp", 2, 2, blackColours()}}},
    // Where the outputs go.
    {"output_folder",
     {{"a.bpx", 3, 1}, {"b.bpx", 1, 3}},
     {},
     {"out"},
     {"-o", "out", "a.bpx", "b.bpx"},
     0,
     {{"out/a.bmp", 3, 1, blackColours()}, {"out/b.bmp", 1, 3, blackColours()}}},
    {"output_folder_with_slash",
     {{"a.bpx", 3, 1}},
     {},
     {"out"},
     {"a.bpx", "-o", "out/"},
     0,
     {{"out/a.bmp", 3, 1, blackColours()}}},
    {"output_file_as_given",
     {{"a.bpx", 3, 1}},
     {},
     {},
     {"-o", "result.dat", "a.bpx"},
     0,
     {{"result.dat", 3, 1, blackColours()}}},
    {"output_file_without_extension",
     {{"a.bpx", 3, 1}},
     {},
     {},
     {"-o", "result", "a.bpx"},
     0,
     {{"result", 3, 1, blackColours()}}},
    {"output_file_for_several_inputs",
     {{"a.bpx", 3, 1}, {"b.bpx", 1, 3}},
     {},
     {},
     {"-o", "result.bmp", "a.bpx", "b.bpx"},
     2,
     {},
     {"bpxconv: result.bmp: not an existing folder, so it can take only one input", kUsage}},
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
     {{"a.x.bpx", 3, 2}, {"a.y.bpx", 5, 3}},
     {},
     {},
     {"a.x.bpx", "a.y.bpx"},
     1,
     {{"a.bmp", 3, 2, blackColours()}},
     {"bpxconv: a.y.bpx: not converted: its output a.bmp is already that of a.x.bpx"}},
    {"output_is_an_input",
     {{"pic.bmp", 3, 2}, {"pic.bpx", 2, 2}},
     {},
     {},
     {"pic.bpx", "./pic.bmp"},
     1,
     {},
     {"bpxconv: pic.bpx: not converted: its output pic.bmp is one of the inputs",
      "bpxconv: ./pic.bmp: not converted: its output pic.bmp is one of the inputs"}},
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
     {{"tree.bmp", 3, 2, blackColours()}}},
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
     {"bpxconv: big.bmp: cannot write file: File too large"},
     20000},
    // Usage.
    {"no_inputs", {}, {}, {}, {"-j", "2"}, 2, {}, {"bpxconv: no input files", kUsage}},
    {"unknown_option",
     {{"a.bpx", 1, 1}},
     {},
     {},
     {"--colour", "a.bpx"},
     2,
     {},
     {"bpxconv: unknown option '--colour'", kUsage}},
    {"unknown_short_option",
     {{"a.bpx", 1, 1}},
     {},
     {},
     {"-x", "a.bpx"},
     2,
     {},
     {"bpxconv: unknown option '-x'", kUsage}},
    {"option_without_its_value",
     {},
     {},
     {},
     {"-o"},
     2,
     {},
     {"bpxconv: option '-o' needs a value", kUsage}},
    {"value_to_a_switch",
     {{"a.bpx", 1, 1}},
     {},
     {},
     {"--sync=yes", "a.bpx"},
     2,
     {},
     {"bpxconv: option '--sync' takes no value", kUsage}},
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
     {"bpxconv: -j: N must be a whole number from 1 up, not 'x'", kUsage}},
    {"version", {}, {}, {}, {"--version"}, 0, {}, {}, RLIM_INFINITY, "bpxconv 0.1\n"},
    {"help", {}, {}, {}, {"--help"}, 0, {}, {}, RLIM_INFINITY, "Usage: bpxconv"},
};

INSTANTIATE_TEST_SUITE_P(Runs, Bpxconv, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the user asked to see must reach them: a write error on standard
// output is a failure with a message, not exit status 0.
TEST(BpxconvStandardOutput, AWriteErrorIsAFailure) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        TempDir logs;
        const std::string errLog = logs.file("stderr");
        int status = runInChild([&] {
            int full = ::open("/dev/full", O_WRONLY);
            int err = ::open(errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (full < 0 || err < 0 || ::dup2(full, 1) < 0 || ::dup2(err, 2) < 0)
                return 126;
            ::execl(BPXCONV_PATH, BPXCONV_PATH, option, static_cast<char*>(nullptr));
            return 127;
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(readText(errLog), "bpxconv: standard output: No space left on device\n");
    }
}

// The same batch, with valid, invalid, empty and colliding inputs, on one
// thread and on four: the same status, messages and files, byte for byte.
TEST(BpxconvJobs, OneThreadAndFourGiveTheSameResult) {
    std::vector<std::string> args;
    auto fill = [&args](const TempDir& dir) {
        dir.write("Pal/003W.PAL", makePal(kDefault));
        args.clear();
        for (int i = 0; i < 24; ++i) {
            std::string name = "img" + std::to_string(i % 20) + "." + std::to_string(i) + ".bpx";
            std::uint16_t side = static_cast<std::uint16_t>(1 + i * 11);
            if (i % 7 == 3)
                dir.write(name, Bytes(5, 9)); // not a BPX image
            else
                dir.write(name, makePatternBpx(side, static_cast<std::uint16_t>(i % 5 ? side : 0)));
            args.push_back(name);
        }
    };
    TempDir one, four;
    fill(one);
    std::vector<std::string> argsOne = args;
    argsOne.insert(argsOne.begin(), {"-j", "1"});
    fill(four);
    args.insert(args.begin(), {"-j", "4"});

    RunResult runOne = runBpxconv(one.path(), argsOne);
    RunResult runFour = runBpxconv(four.path(), args);

    EXPECT_EQ(runOne.status, 1);
    EXPECT_EQ(runFour.status, runOne.status);
    EXPECT_EQ(runFour.err, runOne.err);
    EXPECT_NE(runOne.err, "");
    std::set<std::string> files = filesUnder(one.path());
    ASSERT_EQ(filesUnder(four.path()), files);
    for (const std::string& file : files)
        EXPECT_EQ(readFile(four.file(file)), readFile(one.file(file))) << file;
}

// Runs bpxconv with a terminal as its stderr (and stdout); returns what it
// printed there.
std::string runOnTerminal(const std::filesystem::path& folder, std::vector<std::string> args) {
    args.insert(args.begin(), BPXCONV_PATH);
    std::vector<char*> argv = argvOf(args);
    int terminal = -1;
    pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (::chdir(folder.c_str()) == 0)
            ::execv(BPXCONV_PATH, argv.data());
        ::_exit(127);
    }
    std::string printed;
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
        printed.append(buffer, std::size_t(n));
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
    return printed;
}

TEST(BpxconvProgress, ShownOnATerminalForSeveralInputsOnly) {
    TempDir dir;
    for (const char* name : {"a.bpx", "b.bpx", "c.bpx"})
        dir.write(name, makePatternBpx(4, 4));

    EXPECT_NE(runOnTerminal(dir.path(), {"a.bpx", "b.bpx", "c.bpx"}).find("3/3 files"),
              std::string::npos);
    EXPECT_EQ(runOnTerminal(dir.path(), {"a.bpx"}), "");
    // Not a terminal: the padding_remainders case above expects an empty stderr.
}

} // namespace

namespace {

// ---- replacing files as an ordinary user ----

// A case of the shared table of targets, with unnamed temporary files or,
// as on a file system without them, named ones.
class BpxconvTargets : public ::testing::TestWithParam<std::tuple<SaveTargetCase, bool>> {};

TEST_P(BpxconvTargets, LeaveTheTargetAsACarefulEditorWould) {
    const auto& [c, unnamedFiles] = GetParam();
    SaveTargetSandbox sandbox(c);
    if (!sandbox.Usable())
        GTEST_SKIP() << "needs another user: run as root";
    TempDir inputs;
    openToEveryone(inputs.path());
    const std::string input = inputs.write("in.bpx", makePatternBpx(3, 2));

    RunResult run = runBpxconv(sandbox.Dir().path(), {"-o", c.target, input}, RLIM_INFINITY, [&] {
        return dropRootInChild() && (unnamedFiles || refuseUnnamedFiles());
    });

    ASSERT_NE(run.status, 125) << "could not become an ordinary user";
    EXPECT_EQ(run.status, c.refused ? 1 : 0);
    std::vector<std::string> errors;
    if (c.refused)
        errors.push_back("bpxconv: " + std::string(c.target) + ": cannot create file: " + c.reason);
    EXPECT_EQ(linesOf(run.err), errors);
    sandbox.ExpectAfterSave(expectedBmp(3, 2, patternPixels(3, 2), blackColours(), 256));
}

INSTANTIATE_TEST_SUITE_P(Table, BpxconvTargets,
                         ::testing::Combine(::testing::ValuesIn(kSaveTargets), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_unnamed" : "_named");
                         });

// ---- interruption ----

// A BPX file of 20000 x 20000 pixels that takes no room: its output takes
// long enough to be interrupted halfway.
std::string writeLargeSparseInput(const TempDir& dir) {
    const std::string name = dir.write("large.bpx", makeBpx(20000, 20000, {}));
    EXPECT_EQ(::truncate(name.c_str(), 4 + 20000LL * 20000), 0);
    return name;
}

struct Interruption {
    int signal;
    bool unnamedFiles;
};

void PrintTo(const Interruption& c, std::ostream* out) {
    *out << sigabbrev_np(c.signal) << (c.unnamedFiles ? " unnamed" : " named");
}

class BpxconvInterrupted : public ::testing::TestWithParam<Interruption> {};

TEST_P(BpxconvInterrupted, LeavesNothingAndEndsByTheSignal) {
    const Interruption& c = GetParam();
    TempDir dir;
    writeLargeSparseInput(dir);
    const std::string out = dir.mkdir("out");
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        if (::chdir(dir.path().c_str()) != 0 || null < 0 || ::dup2(null, 2) < 0 ||
            (!c.unnamedFiles && !refuseUnnamedFiles()))
            ::_exit(126);
        ::execl(BPXCONV_PATH, BPXCONV_PATH, "-o", "out", "large.bpx", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // At most 10 s for the output to begin (it takes milliseconds).
    bool begun = false;
    for (int i = 0; i < 10000 && !(begun = WritingBegun(pid, out)); ++i)
        ::usleep(1000);
    EXPECT_TRUE(begun) << "bpxconv never began its output";
    ::kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal) << "a shell shows " << 128 + WTERMSIG(status);
    EXPECT_EQ(listFolder(out), std::vector<std::string>{}) << "nothing new in the output folder";
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"large.bpx", "out"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, BpxconvInterrupted,
                         ::testing::Values(Interruption{SIGINT, true}, Interruption{SIGTERM, true},
                                           Interruption{SIGHUP, true}, Interruption{SIGINT, false},
                                           Interruption{SIGTERM, false},
                                           Interruption{SIGHUP, false}),
                         [](const auto& info) {
                             return std::string(sigabbrev_np(info.param.signal)) +
                                    (info.param.unnamedFiles ? "_unnamed" : "_named");
                         });

} // namespace
