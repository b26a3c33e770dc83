// BPX on the desktop, checked where it is installed: the desktop entry, the
// MIME type as the installed database answers it, the thumbnailer started
// through its own entry's Exec line (its PNG decoded by Qt and by Pillow),
// and the plugin's place. Each test installs the "desktop" component into a
// temporary prefix of its own, as a user would with --prefix.

#include "BpxFixtures.h"
#include "BuildFolder.h"
#include "NonRegularFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <gtest/gtest.h>
#include <map>

namespace {

// Runs cmake, the installed programs and a few helper tools as child processes, then checks their
// exit status, their printed text and the files they leave. Every start goes through run();
// install() builds on it, and the Installed fixture calls install() before each of its test
// bodies, so those begin with a filled prefix. Thumbnailer adds the way from the entry file to a
// running program. Expected pixels are computed here from block indices and palette colours and
// compared with two separate readings of the PNG. One test changes this process's environment,
// which children started later in the same process inherit.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A status of -1 means there is no exit code to report: the program did not start, ran out of time
// or crashed. Tests that expect 0 or 1 therefore fail in each of those cases.
struct Finished {
    int status = -1;
    QByteArray output;
};

// Runs a program to its end (at most a minute) with extra environment.
Finished run(const QString& program, const QStringList& arguments,
             const std::map<QString, QString>& environment = {}, const QStringList& unset = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removals come before insertions, so a name given in both ends up set.
    for (const QString& name : unset)
        env.remove(name);
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    // Error messages arrive in the same output as normal text, which lets tests look for a file
    // name in it without knowing which stream carried it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The wait also fails when the program could not be started. A crash counts as finished, so
    // the exit status needs its own check. A program still running after the minute is killed when
    // `process` is destroyed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, process.readAll()};
    return {process.exitCode(), process.readAll()};
}

// The component installed under `prefix`, staged under DESTDIR when given.
Finished install(const std::string& prefix, const std::string& destdir = {}) {
    QStringList arguments{"--install", qs(BuildFolder()), "--prefix",
                          qs(prefix),  "--component",     "desktop"};
    // Without a staging folder, a DESTDIR inherited from the caller is removed; cmake would
    // otherwise put it in front of the prefix and the tests would look in the wrong place.
    if (destdir.empty())
        return run(CMAKE_COMMAND, arguments, {}, {"DESTDIR"});
    return run(CMAKE_COMMAND, arguments, {{"DESTDIR", qs(destdir)}});
}

// The keys of a desktop-entry style file's one group.
std::map<std::string, std::string> readEntry(const std::string& fileName,
                                             const std::string& group) {
    QFile file(qs(fileName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName;
    std::map<std::string, std::string> keys;
    QTextStream in(&file);
    // The group header has to be the very first line. Later headers are not recognised, so keys of
    // a second group would land in the same map.
    EXPECT_EQ(in.readLine().toStdString(), "[" + group + "]") << fileName;
    while (!in.atEnd()) {
        QString line = in.readLine();
        // Splitting at the first equals sign keeps any later ones in the value. For "Exec=ostrevan
        // %f" the position is 4, giving the key "Exec" and the value "ostrevan %f". Lines without
        // the sign (-1) or with nothing before it (0) are skipped.
        qsizetype equals = line.indexOf('=');
        if (equals > 0)
            keys[line.left(equals).toStdString()] = line.mid(equals + 1).toStdString();
    }
    return keys;
}

// GoogleTest makes a new fixture object for each test, so every test gets its own `root` and its
// own install. That costs time but lets a test write freely beside the prefix.
class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        Finished installed = install(prefix());
        // A fatal failure in SetUp keeps the test body from running against a half-filled prefix.
        ASSERT_EQ(installed.status, 0) << installed.output.toStdString();
    }
    std::string prefix() const { return root.file("prefix"); }
    std::string share(const std::string& relative) const { return prefix() + "/share/" + relative; }

    TempDir root;
};

TEST_F(Installed, DesktopEntryIsValidAndOpensBpxFiles) {
    std::string entry = share("applications/ostrevan.desktop");
    Finished validated = run("desktop-file-validate", {qs(entry)});
    EXPECT_EQ(validated.status, 0) << validated.output.toStdString();
    auto keys = readEntry(entry, "Desktop Entry");
    // Indexing the map yields an empty string for an absent key, so a missing line shows up as a
    // failed comparison.
    EXPECT_EQ(keys["Exec"], "ostrevan %f");
    EXPECT_EQ(keys["MimeType"], "image/x-bpx;");
}

TEST_F(Installed, TheMimeDatabaseIsBuiltAndKnowsBpxInAnyLetterCase) {
    // Built by the install itself, not parsed from the package file.
    EXPECT_TRUE(QFile::exists(qs(share("mime/mime.cache"))));
    EXPECT_TRUE(QFile::exists(qs(share("mime/image/x-bpx.xml"))));

    // Only the prefix's database: set before Qt's first look at MIME types.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(qs(share(""))));
    // An empty home folder keeps the MIME types of the user running the tests out of the answer.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.mkdir("home").c_str()));
    QMimeDatabase database;
    for (const char* name : {"x.bpx", "X.BPX", "picture.Bpx"}) {
        // Matching by extension looks at the name alone, so none of these files has to exist.
        QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        EXPECT_EQ(type.name(), "image/x-bpx") << name;
        EXPECT_EQ(type.comment(), "BPX image") << name;
    }
    // The suffix must be the last one; a pattern that matched ".bpx" in mid-name would fail here.
    EXPECT_NE(database.mimeTypeForFile("x.bpx.txt", QMimeDatabase::MatchExtension).name(),
              "image/x-bpx");
}

TEST_F(Installed, ThePluginGoesToQtsImageFormatsFolder) {
    EXPECT_TRUE(QFile::exists(
        qs(prefix() + "/" + OSTREVAN_QT_PLUGINS + "/imageformats/libostrevan_bpx.so")));
}

// A plain TEST, not the fixture, because the install under test is itself the staged one. DESTDIR
// goes in front of the prefix, so /usr/local ends up as stage/usr/local and the real /usr/local is
// not written.
TEST(InstalledStaged, AStagedInstallLeavesTheDatabaseToThePackage) {
    TempDir root;
    Finished installed = install("/usr/local", root.file("stage"));
    ASSERT_EQ(installed.status, 0) << installed.output.toStdString();
    EXPECT_TRUE(
        QFile::exists(qs(root.file("stage/usr/local/share/mime/packages/ostrevan-bpx.xml"))));
    EXPECT_FALSE(QFile::exists(qs(root.file("stage/usr/local/share/mime/mime.cache"))));
}

// Everything staged as a package stages it: each man page's title line names
// the version its installed program prints, both filled in from one place.
// The pages are installed gzipped.
TEST(InstalledStaged, TheManPagesNameTheVersionTheProgramsPrint) {
    TempDir root;
    std::string stage = root.file("stage");
    // No component is named, so the programs and man pages are installed along with the desktop
    // files.
    Finished installed = run(CMAKE_COMMAND, {"--install", qs(BuildFolder()), "--prefix", "/usr"},
                             {{"DESTDIR", qs(stage)}});
    ASSERT_EQ(installed.status, 0) << installed.output.toStdString();
    for (std::string program : {"bpxconv", "ostrevan", "ostrevan-thumbnailer"}) {
        SCOPED_TRACE(program);
        Finished printed = run(qs(stage + "/usr/bin/" + program), {"--version"});
        std::string version = printed.output.toStdString();
        ASSERT_EQ(printed.status, 0) << version;
        // This check also guards the cut below: the text is at least the program's name plus two
        // characters long, so the length computed there cannot wrap below zero.
        ASSERT_TRUE(version.starts_with(program + " ") && version.ends_with("\n")) << version;
        // Drops the name and space in front and the newline at the end. "bpxconv 1.2\n" has 12
        // characters, so 3 are taken from position 8: "1.2".
        version = version.substr(program.size() + 1, version.size() - program.size() - 2);

        Finished page =
            run("gzip", {"-dc", qs(stage + "/usr/share/man/man1/" + program + ".1.gz")});
        ASSERT_EQ(page.status, 0) << page.output.toStdString();
        QString title;
        // Without a title line `title` stays empty and the comparison below fails.
        for (const QByteArray& line : page.output.split('\n'))
            if (line.startsWith(".TH "))
                title = QString::fromUtf8(line);
        std::string name = QString::fromStdString(program).toUpper().toStdString();
        EXPECT_EQ(title.toStdString(), ".TH " + name + " 1 \"\" \"Ostrevan Converter " + version +
                                           "\" \"User Commands\"");
    }
}

// The thumbnailer, started as a thumbnail service starts it: the program and
// its arguments from the entry's Exec line, found on PATH.
class Thumbnailer : public Installed {
protected:
    // Returns the result of the started program. Problems in the entry file itself are recorded as
    // non-fatal failures on the way, so the caller only judges the status, the output and the
    // image.
    Finished thumbnail(const std::string& input, const std::string& output, int size) {
        auto keys = readEntry(share("thumbnailers/ostrevan.thumbnailer"), "Thumbnailer Entry");
        EXPECT_EQ(keys["MimeType"], "image/x-bpx;");
        QStringList bin{qs(prefix() + "/bin")};
        EXPECT_FALSE(QStandardPaths::findExecutable(qs(keys["TryExec"]), bin).isEmpty());
        // The line is split before the placeholders are filled in, so a path containing spaces
        // remains one argument. Only a word that is exactly a placeholder is replaced, and quoting
        // is not interpreted.
        QStringList words = qs(keys["Exec"]).split(' ', Qt::SkipEmptyParts);
        for (QString& word : words)
            word = word == "%s"   ? QString::number(size)
                   : word == "%i" ? qs(input)
                   : word == "%o" ? qs(output)
                                  : word;
        // Taking the first word off leaves just the arguments in `words`. The search covers the
        // prefix's bin folder alone, so a copy installed elsewhere on the system is not picked up.
        QString program = QStandardPaths::findExecutable(words.takeFirst(), bin);
        EXPECT_FALSE(program.isEmpty()) << keys["Exec"];
        return run(program, words);
    }
};

// A picture of 4 × 4 blocks, each of one index: scaled to a quarter, every
// pixel picked falls in one block, whichever of its pixels is picked.
constexpr int BlocksWide = 64, BlocksHigh = 32, Block = 4;

// Neighbours differ by 5 across and 11 down, so a pixel taken from the next block has another
// index. The sum reaches 63 * 5 + 31 * 11 = 656 and wraps in the cast, to 144. The picture and the
// expected thumbnail both use this function and so agree on the wrap.
std::uint8_t blockIndex(int bx, int by) {
    return std::uint8_t(bx * 5 + by * 11);
}

// Gives 256 × 128 pixels, row by row. Pixel (9, 4) lies in block (2, 1) and gets index 2 * 5 + 11
// = 21.
Bytes blockPicture() {
    Bytes pixels;
    for (int y = 0; y < BlocksHigh * Block; ++y)
        for (int x = 0; x < BlocksWide * Block; ++x)
            pixels.push_back(blockIndex(x / Block, y / Block));
    return makeBpx(BlocksWide * Block, BlocksHigh * Block, pixels);
}

// The thumbnail's expected RGB bytes, row by row.
QByteArray expectedBlocks(const Colours& colours) {
    QByteArray rgb;
    for (int by = 0; by < BlocksHigh; ++by)
        for (int bx = 0; bx < BlocksWide; ++bx) {
            const Rgb& c = colours[blockIndex(bx, by)];
            rgb.append(char(c.red)).append(char(c.green)).append(char(c.blue));
        }
    return rgb;
}

QByteArray rgbOf(const QImage& image) {
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray out;
    // Qt pads scan lines to a multiple of four bytes, so each row is copied by its pixel width and
    // the padding stays out of the comparison.
    for (int y = 0; y < rgb.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return out;
}

// Pillow's reading of the same PNG, as RGB bytes.
QByteArray rgbByPillow(const std::string& png) {
    // The pixels come back as raw bytes on standard output. Since run() merges the streams, a
    // warning printed by Python would also end up in them and make the comparison fail.
    Finished pillow =
        run("/usr/bin/python3",
            {"-c",
             "import sys; from PIL import Image; "
             "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGB').tobytes())",
             qs(png)});
    EXPECT_EQ(pillow.status, 0) << pillow.output.toStdString();
    return pillow.output;
}

struct PaletteCase {
    const char* name;
    std::string palette; // where Pal/003W.PAL is written; empty: none
    int seed;            // -1: the grey ramp
};

void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << c.name;
}

// Installed already derives from Test, so the parameter comes through the interface class instead
// of TestWithParam.
class ThumbnailColours : public Thumbnailer, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(ThumbnailColours, PicksPixelsInThePaletteFoundForTheFile) {
    const PaletteCase& c = GetParam();
    // The path is relative to `root`, and the palette has to be in place before the thumbnailer
    // starts.
    if (!c.palette.empty())
        root.write(c.palette, makePal(makeColours(c.seed), true));
    std::string input = root.write("pictures/maps/blocks.bpx", blockPicture());
    std::string output = root.file("thumb.png");

    Finished made = thumbnail(input, output, BlocksWide);
    ASSERT_EQ(made.status, 0) << made.output.toStdString();
    QImage png(qs(output), "PNG");
    ASSERT_EQ(png.size(), QSize(BlocksWide, BlocksHigh));
    QByteArray expected = expectedBlocks(c.seed < 0 ? greyColours() : makeColours(c.seed));
    EXPECT_EQ(rgbOf(png), expected);
    EXPECT_EQ(rgbByPillow(output), expected);
}

// A different seed for each palette makes the colours show which one was used. The second case
// also has other letter case in both folder and file name.
INSTANTIATE_TEST_SUITE_P(Palettes, ThumbnailColours,
                         ::testing::Values(PaletteCase{"beside", "pictures/maps/Pal/003W.PAL", 2},
                                           PaletteCase{"above", "pictures/PAL/003w.pal", 3},
                                           PaletteCase{"none", "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Thumbnailer, KeepsTheAspectRatioAndNeverEnlarges) {
    struct SizeCase {
        int width, height, size, thumbWidth, thumbHeight;
    };
    // The longer side shrinks to the asked size and the other follows: 300 × 100 at 256 gives 100
    // * 256 / 300 = 85.3, so 85. 4000 × 1 at 128 would give a height of 0.03, which is held at 1.
    // 10 × 5 already fits and stays as it is.
    const SizeCase cases[] = {
        {300, 100, 256, 256, 85}, {100, 300, 256, 85, 256}, {257, 257, 256, 256, 256},
        {10, 5, 256, 10, 5},      {4000, 1, 128, 128, 1},   {1, 4000, 128, 1, 128},
        {3, 2, 1, 1, 1},
    };
    for (const SizeCase& c : cases) {
        std::string input =
            root.write("p.bpx", makeBpx(std::uint16_t(c.width), std::uint16_t(c.height),
                                        Bytes(std::size_t(c.width) * c.height, 9)));
        std::string output = root.file("p.png");
        Finished made = thumbnail(input, output, c.size);
        ASSERT_EQ(made.status, 0) << made.output.toStdString();
        EXPECT_EQ(QImage(qs(output), "PNG").size(), QSize(c.thumbWidth, c.thumbHeight))
            << c.width << "x" << c.height << " at " << c.size;
    }
}

TEST_F(Thumbnailer, AFileThatIsNoReadablePictureGivesStatus1AndNoOutput) {
    // The bad files are one step away from this valid one, so a byte too many or too few is the
    // sole reason for refusal.
    Bytes valid = makePatternBpx(6, 4);
    Bytes longer = valid;
    longer.push_back(0);
    struct BadCase {
        const char* name;
        std::string input;
    };
    // The files, the folder and the pipe are made while this table is initialised; "missing" only
    // forms a path. Opening a pipe without a writer for reading would block, which run() would
    // report as -1 after its minute.
    const BadCase cases[] = {
        {"one_byte_more", root.write("long.bpx", longer)},
        {"one_byte_less", root.write("short.bpx", Bytes(valid.begin(), valid.end() - 1))},
        {"shorter_than_its_header", root.write("tiny.bpx", {1, 0})},
        {"no_pixels", root.write("empty.bpx", makeBpx(0, 9, {}))},
        {"missing", root.file("gone.bpx")},
        {"a_folder", root.mkdir("folder.bpx")},
        {"a_named_pipe", makeFifo(root, "pipe.bpx")},
    };
    for (const BadCase& c : cases) {
        // Each case has its own output name, so a file left by one cannot be blamed on another.
        std::string output = root.file(std::string(c.name) + ".png");
        Finished made = thumbnail(c.input, output, 128);
        EXPECT_EQ(made.status, 1) << c.name << ": " << made.output.toStdString();
        EXPECT_TRUE(made.output.contains(c.input.c_str())) << c.name << ": names the file";
        EXPECT_FALSE(QFile::exists(qs(output))) << c.name;
    }
}

TEST_F(Thumbnailer, AnOutputThatCannotBeMadeGivesStatus1AndNoFile) {
    std::string input = root.write("p.bpx", makePatternBpx(6, 4));
    // The outputs get a folder apart from the input and the prefix, so that the listing at the end
    // shows exactly what the attempts left behind.
    TempDir out;
    out.write("plain.txt", {'x'});
    struct OutputCase {
        const char* name;
        std::string output;
    };
    const OutputCase cases[] = {
        {"in_a_missing_folder", out.file("missing/thumb.png")},
        {"under_a_plain_file", out.file("plain.txt/thumb.png")},
        {"a_folder", out.mkdir("thumb.png")},
    };
    for (const OutputCase& c : cases) {
        Finished made = thumbnail(input, c.output, 128);
        EXPECT_EQ(made.status, 1) << c.name << ": " << made.output.toStdString();
        EXPECT_TRUE(made.output.contains(c.output.c_str())) << c.name << ": names the file";
    }
    // The list also shows that the missing folder was not created on the way.
    EXPECT_EQ(listFolder(out.path()), (std::vector<std::string>{"plain.txt", "thumb.png"}))
        << "no temporary file left";
    // The folder standing at the output path must not have been replaced by a picture.
    EXPECT_TRUE(std::filesystem::is_directory(out.file("thumb.png")));
}

} // namespace
