// Files that are not what their listing promised: special files under image
// and palette names, files that vanish or change between listing and
// reading. Each gives a clear error or a refusal, never a hang, a crash or a
// picture of garbage.

#include "BpxFixtures.h"
#include "BpxToBmpFile.h"
#include "ChildProcess.h"
#include "DeferredOutputFile.h"
#include "Exceptions.h"
#include "Format_BPX.h"
#include "MemoryStream.h"
#include "NonRegularFiles.h"
#include "Sanitizers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fault_injection_test {

// What a reader did with the file it was handed.
struct Outcome {
    bool accepted = false;
    std::string error; // the message of the error raised, empty for none
};

Outcome convert(const std::string& path, TMemoryStream& stream) {
    try {
        return {BPXToBMP(path, stream), ""};
    } catch (const Exception& e) {
        return {false, e.Message()};
    }
}

Outcome loadPalette(const std::string& path, TPalette& palette) {
    try {
        return {LoadPalette(path, true, palette), ""};
    } catch (const Exception& e) {
        return {false, e.Message()};
    }
}

struct ImageCase {
    const char* name;
    // Makes the file as it is when the user opens it; returns its path.
    std::function<std::string(const TempDir&)> make;
    bool opens; // false: "Cannot open file <path>"; true: rejected as no BPX image
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

const ImageCase imageCases[] = {
    {"named pipe", [](auto& d) { return makeFifo(d, "x.bpx"); }, false},
    {"socket", [](auto& d) { return makeSocket(d, "x.bpx"); }, false},
    {"dev zero linked", [](auto& d) { return makeLink(d, "x.bpx", "/dev/zero"); }, false},
    {"dangling link", [](auto& d) { return makeLink(d, "x.bpx", d.file("gone")); }, false},
    {"deleted after listing",
     [](auto& d) {
         std::string p = d.write("x.bpx", makePatternBpx(4, 4));
         std::filesystem::remove(p);
         return p;
     },
     false},
    {"truncated after listing",
     [](auto& d) {
         std::string p = d.write("x.bpx", makePatternBpx(40, 40));
         std::filesystem::resize_file(p, 900);
         return p;
     },
     true},
    {"grown after listing",
     [](auto& d) {
         Bytes b = makePatternBpx(8, 8);
         b.push_back(0);
         return d.write("x.bpx", b);
     },
     true},
};

class ImageFaults : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageFaults, GiveAClearOutcomeAndLeaveTheStreamEmpty) {
    TempDir dir;
    std::string path = GetParam().make(dir);
    TMemoryStream stream;
    Outcome outcome = convert(path, stream);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.error, GetParam().opens ? "" : "Cannot open file " + path);
    EXPECT_EQ(stream.Size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(All, ImageFaults, ::testing::ValuesIn(imageCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

// A destination that cuts the source file short to its first row once the
// colour table has arrived, before the pixels: the file shrinks while it is
// read, whether the rows come through the stream or straight into its memory.
class ShrinkingSourceStream : public TMemoryStream {
public:
    explicit ShrinkingSourceStream(std::string source, std::uintmax_t width)
        : source_(std::move(source)), width_(width) {}
    std::size_t Write(const void* buffer, std::size_t count) override {
        if (count == sizeof(TPalette))
            std::filesystem::resize_file(source_, 4 + width_);
        return TMemoryStream::Write(buffer, count);
    }

private:
    std::string source_;
    std::uintmax_t width_;
};

TEST(ImageFaultsWhileReading, FileThatShrinksIsAReadErrorNotAPicture) {
    TempDir dir;
    std::string path = dir.write("x.bpx", makePatternBpx(16, 16));
    ShrinkingSourceStream stream(path, 16);
    Outcome outcome = convert(path, stream);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.error, "Stream read error");
}

// bpxconv's BMP writer, given an output that cuts the input short once the
// first rows have arrived: the next read of the input finds it too short.
class ShrinkingSourceOutput : public DeferredOutputFile {
public:
    ShrinkingSourceOutput(std::string target, std::string source, std::uintmax_t sizeAfter)
        : DeferredOutputFile(std::move(target)), source_(std::move(source)), sizeAfter_(sizeAfter) {
    }
    void WriteGather(const iovec* pieces, int count) override {
        if (!shrunk_)
            std::filesystem::resize_file(source_, sizeAfter_);
        shrunk_ = true;
        DeferredOutputFile::WriteGather(pieces, count);
    }

private:
    std::string source_;
    std::uintmax_t sizeAfter_;
    bool shrunk_ = false;
};

TEST(ImageFaultsWhileReading, BpxconvFileThatShrinksIsAReadErrorAndNoOutput) {
    TempDir dir;
    // More rows than one read takes: the writer reads again after writing.
    const std::uint16_t width = 1027, height = 2100;
    ASSERT_GT(std::size_t(width) * height, BpxRowBlockBytes);
    std::string path = dir.write("x.bpx", makePatternBpx(width, height));
    std::string target = dir.file("x.bmp");
    for (std::uintmax_t sizeAfter : {std::uintmax_t(4), std::uintmax_t(4 + width)}) {
        SCOPED_TRACE(sizeAfter);
        dir.write("x.bpx", makePatternBpx(width, height));
        {
            ShrinkingSourceOutput out(target, path, sizeAfter);
            EXPECT_THROW(WriteBpxAsBmp(path, out, Palette), EReadError);
        }
        EXPECT_FALSE(std::filesystem::exists(target)) << "nothing put in place";
    }
}

TEST(ImageFaultsWhileReading, HugeHeaderOnATinyFileAllocatesNothing) {
    if (UnderAddressSanitizer())
        GTEST_SKIP() << "an address-space limit and the address sanitizer do not mix";
    TempDir dir;
    std::string path = dir.write("x.bpx", {0xFF, 0xFF, 0xFF, 0xFF});
    int status = runInChild([&] {
        rlimit limit{64 << 20, 64 << 20}; // far below the 4 GB the header claims
        ::setrlimit(RLIMIT_AS, &limit);
        TMemoryStream stream;
        return !BPXToBMP(path, stream) && stream.Size() == 0 ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "1: accepted, 98: an error was raised, other: died";
}

struct PaletteCase {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    bool loads;      // LoadPalette's result
    bool raisesOpen; // "Cannot open file <path>"
};

void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << c.name;
}

const PaletteCase paletteCases[] = {
    {"named pipe", [](auto& d) { return makeFifo(d, "x.pal"); }, false, false},
    {"socket", [](auto& d) { return makeSocket(d, "x.pal"); }, false, false},
    {"dev zero linked", [](auto& d) { return makeLink(d, "x.pal", "/dev/zero"); }, false, false},
    {"vanished after listing",
     [](auto& d) {
         std::string p = d.write("x.pal", makePal(makeColours(4)));
         std::filesystem::remove(p);
         return p;
     },
     false, false},
    {"palette folder removed",
     [](auto& d) {
         std::string p = d.write("Pal/x.pal", makePal(makeColours(4)));
         std::filesystem::remove_all(d.file("Pal"));
         return p;
     },
     false, false},
    {"unreadable", [](auto& d) { return unreadableRegularFile(d); }, false, true},
};

class PaletteFaults : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteFaults, LeaveThePaletteAsItWas) {
    TempDir dir;
    std::string path = GetParam().make(dir);
    if (path.empty())
        GTEST_SKIP() << "no such file on this system";
    TPalette palette;
    palette.fill({1, 2, 3, 0});
    const TPalette before = palette;
    Outcome outcome = loadPalette(path, palette);
    EXPECT_EQ(outcome.accepted, GetParam().loads);
    EXPECT_EQ(outcome.error, GetParam().raisesOpen ? "Cannot open file " + path : "");
    EXPECT_EQ(palette, before);
}

INSTANTIATE_TEST_SUITE_P(All, PaletteFaults, ::testing::ValuesIn(paletteCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace fault_injection_test
