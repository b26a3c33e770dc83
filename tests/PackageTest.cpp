// The Debian package as ./package builds it: its file list, its control
// fields, no maintainer scripts, and each program in it working when unpacked
// with dpkg-deb -x into a temporary folder and run from there. The package is
// built once for all the cases, into a build folder of its own that later
// runs reuse, compiled as the tests' own build is (./package --test-build), so
// that ccache hands it that build's objects and only its links are made anew.
//   package_tests SOURCE_FOLDER PACKAGE_BUILD_FOLDER VERSION QT_PLUGIN_FOLDER BUILD_TYPE

#include "BpxFixtures.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

namespace {

struct Settings {
    std::string source;    // the checkout holding ./package
    std::string build;     // the package's build folder
    std::string version;   // the project's version
    std::string qtPlugins; // Qt's plugin folder, relative to the prefix
    std::string buildType; // the CMake build type of the tests' own build
} settings;

struct Finished {
    int status = -1;
    std::string output; // standard output and error, merged
};

Finished run(const std::string& program, const QStringList& arguments, int timeoutMs = 60000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(program), arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return {-1, process.readAll().toStdString()};
    return {process.exitCode(), process.readAll().toStdString()};
}

std::string lastLine(const std::string& text) {
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.rfind('\n') + 1);
}

std::string trimmed(const std::string& text) {
    return text.substr(0, text.find_last_not_of("\n ") + 1);
}

bool haveDpkgDeb() {
    return !QStandardPaths::findExecutable("dpkg-deb").isEmpty();
}

class Package : public ::testing::Test {
protected:
    // Built once: the first case pays for the build, the others reuse it.
    static void SetUpTestSuite() {
        if (!haveDpkgDeb())
            return;
        built_ = run(settings.source + "/package",
                     {"--no-lintian", "--test-build", qs(settings.buildType), qs(settings.build)},
                     30 * 60 * 1000);
        if (built_.status == 0)
            deb_ = lastLine(built_.output);
        unpacked_ = std::make_unique<TempDir>();
        if (!deb_.empty())
            unpackStatus_ = run("dpkg-deb", {"-x", qs(deb_), qs(unpacked_->file("root"))}).status;
    }
    static void TearDownTestSuite() { unpacked_.reset(); }

    void SetUp() override {
        if (!haveDpkgDeb())
            GTEST_SKIP() << "dpkg-deb is not installed: no Debian package can be built here";
        ASSERT_EQ(built_.status, 0) << "./package failed:\n" << built_.output;
        ASSERT_EQ(unpackStatus_, 0) << "dpkg-deb -x " << deb_;
    }

    static QString qs(const std::string& text) { return QString::fromStdString(text); }
    static std::string field(const std::string& name) {
        return trimmed(run("dpkg-deb", {"-f", qs(deb_), qs(name)}).output);
    }
    // A path inside the unpacked package, given as installed ("/usr/bin/x").
    static std::string unpacked(const std::string& installed) {
        return unpacked_->file("root") + installed;
    }
    static std::string architecture() {
        return trimmed(run("dpkg", {"--print-architecture"}).output);
    }

    static inline Finished built_;
    static inline std::string deb_;
    static inline std::unique_ptr<TempDir> unpacked_;
    static inline int unpackStatus_ = -1;
};

TEST_F(Package, IsNamedAfterTheProjectVersionAndTheArchitecture) {
    std::string name = deb_.substr(deb_.rfind('/') + 1);
    EXPECT_EQ(name, "ostrevan_" + settings.version + "_" + architecture() + ".deb");
}

TEST_F(Package, ControlFieldsNameTheProgramAndWhatItLinks) {
    EXPECT_EQ(field("Package"), "ostrevan");
    EXPECT_EQ(field("Version"), settings.version);
    EXPECT_EQ(field("Architecture"), architecture());
    // Computed from the binaries by dpkg-shlibdeps, not written by hand.
    std::string depends = field("Depends");
    for (const char* library : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libpng16-16"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    EXPECT_FALSE(field("Maintainer").empty());
    EXPECT_FALSE(field("Description").empty());
}

TEST_F(Package, HoldsEveryInstalledFileUnderUsrAndNothingElse) {
    const std::string plugins = "/usr/" + settings.qtPlugins + "/imageformats/";
    const std::set<std::string> expected = {
        "/usr/bin/ostrevan",
        "/usr/bin/bpxconv",
        "/usr/bin/ostrevan-thumbnailer",
        plugins + "libostrevan_bpx.so",
        "/usr/share/man/man1/ostrevan.1.gz",
        "/usr/share/man/man1/bpxconv.1.gz",
        "/usr/share/man/man1/ostrevan-thumbnailer.1.gz",
        "/usr/share/applications/ostrevan.desktop",
        "/usr/share/icons/hicolor/scalable/apps/ostrevan.svg",
        "/usr/share/mime/packages/ostrevan-bpx.xml",
        "/usr/share/thumbnailers/ostrevan.thumbnailer",
        "/usr/share/doc/ostrevan/copyright",
        "/usr/share/doc/ostrevan/changelog.gz",
    };
    std::set<std::string> found;
    const std::filesystem::path root = unpacked_->file("root");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (!entry.is_directory())
            found.insert("/" + std::filesystem::relative(entry.path(), root).string());
    // A MIME or desktop database built into the package would clash with the
    // system's own: dpkg's triggers build those.
    EXPECT_EQ(found, expected);
}

TEST_F(Package, HasNoMaintainerScripts) {
    TempDir control;
    ASSERT_EQ(run("dpkg-deb", {"-e", qs(deb_), qs(control.file("DEBIAN"))}).status, 0);
    EXPECT_EQ(listFolder(control.file("DEBIAN")), (std::vector<std::string>{"control", "md5sums"}));
}

TEST_F(Package, BpxconvUsesTheSystemsLibpng) {
    Finished needed = run("readelf", {"-d", qs(unpacked("/usr/bin/bpxconv"))});
    ASSERT_EQ(needed.status, 0) << needed.output;
    EXPECT_NE(needed.output.find("libpng16.so"), std::string::npos) << needed.output;
}

struct ProgramCase {
    const char* program;  // as installed
    const char* argument; // what makes it answer without a window or input
    const char* answer;   // the start of what it prints
};

class PackagedProgram : public Package, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(PackagedProgram, StartsFromTheUnpackedPackage) {
    const ProgramCase& c = GetParam();
    Finished started = run(unpacked(c.program), {c.argument});
    EXPECT_EQ(started.status, 0) << started.output;
    EXPECT_EQ(started.output.rfind(c.answer, 0), 0u) << started.output;
}

INSTANTIATE_TEST_SUITE_P(
    Each, PackagedProgram,
    ::testing::Values(
        ProgramCase{"/usr/bin/ostrevan", "--version", "ostrevan "},
        ProgramCase{"/usr/bin/ostrevan", "--help", "Usage: ostrevan"},
        ProgramCase{"/usr/bin/bpxconv", "--version", "bpxconv "},
        ProgramCase{"/usr/bin/bpxconv", "--help", "Usage: bpxconv"},
        ProgramCase{"/usr/bin/ostrevan-thumbnailer", "--version", "ostrevan-thumbnailer "},
        ProgramCase{"/usr/bin/ostrevan-thumbnailer", "--help", "Usage: ostrevan-thumbnailer"}),
    [](const auto& info) {
        std::string name = std::string(info.param.program).substr(9) + info.param.argument;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST_F(Package, VersionsAgreeWithTheProject) {
    for (const char* program : {"ostrevan", "bpxconv", "ostrevan-thumbnailer"}) {
        Finished answered = run(unpacked(std::string("/usr/bin/") + program), {"--version"});
        EXPECT_EQ(trimmed(answered.output), std::string(program) + " " + settings.version);
    }
}

TEST_F(Package, ItsBpxconvAndThumbnailerConvertAPicture) {
    TempDir work;
    std::string input = work.write("unit.bpx", makePatternBpx(5, 3));
    Finished converted = run(unpacked("/usr/bin/bpxconv"),
                             {"-t", "png", "-o", qs(work.file("unit.png")), qs(input)});
    ASSERT_EQ(converted.status, 0) << converted.output;
    QImage png(qs(work.file("unit.png")));
    EXPECT_EQ(png.size(), QSize(5, 3));

    Finished thumbnailed = run(unpacked("/usr/bin/ostrevan-thumbnailer"),
                               {"-s", "128", qs(input), qs(work.file("thumb.png"))});
    ASSERT_EQ(thumbnailed.status, 0) << thumbnailed.output;
    EXPECT_FALSE(QImage(qs(work.file("thumb.png"))).isNull());
}

TEST_F(Package, QtReadsBpxThroughThePackagedPluginAlone) {
    TempDir work;
    std::string input = work.write("unit.bpx", makePatternBpx(6, 4));
    // Only the package's plugin folder: not the build tree's, not the system's.
    QCoreApplication::setLibraryPaths({qs(unpacked("/usr/" + settings.qtPlugins))});
    QImageReader reader(qs(input));
    EXPECT_EQ(reader.format(), "bpx");
    QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(6, 4));
    Bytes pixels = patternPixels(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.pixelIndex(x, y), pixels[std::size_t(y) * 6 + std::size_t(x)]);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s SOURCE BUILD VERSION QT_PLUGIN_FOLDER BUILD_TYPE\n",
                     argv[0]);
        return 2;
    }
    settings = {argv[1], argv[2], argv[3], argv[4], argv[5]};
    return RUN_ALL_TESTS();
}
