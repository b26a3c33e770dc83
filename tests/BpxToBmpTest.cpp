// BPXToBMP byte by byte, and its rejections.

#include "BpxFixtures.h"
#include "Exceptions.h"
#include "Format_BPX.h"
#include "MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace bpx_to_bmp_test {

// Copies Size() bytes from the start of the memory, wherever the position is. The copy is the
// caller's own, so it can be compared with the stream after a later change. An empty stream gives
// empty Bytes.
Bytes streamBytes(const TMemoryStream& stream) {
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

class BpxToBmpTest : public ::testing::Test {
protected:
    // Several tests write to the global Palette, while others set none and compare with
    // blackColours(), so each test depends on this call running first.
    void SetUp() override { Format_BPX::Initialization(); }
    TempDir dir;
};

struct ValidCase {
    const char* name;
    std::uint16_t width, height;
    // 1078 + height × width rounded up to a multiple of 4. For 5 x 3 that is 1078 + 3 × 8 = 1102.
    // The 1078 are 54 bytes of headers and 256 palette entries of 4 bytes.
    std::uint64_t streamSize;
};

void PrintTo(const ValidCase& c, std::ostream* os) {
    *os << c.name;
}

class ValidBpx : public BpxToBmpTest, public ::testing::WithParamInterface<ValidCase> {};

TEST_P(ValidBpx, ConvertsToTheExpectedBmp) {
    const ValidCase& c = GetParam();
    Colours colours = makeColours(3);
    // Entries are blue first with a zero fourth byte, the order of a BMP colour table.
    for (std::size_t i = 0; i < 256; ++i)
        Palette[i] = {colours[i].blue, colours[i].green, colours[i].red, 0};
    Bytes pixels = patternPixels(c.width, c.height);
    std::string path = dir.write("image.bpx", makeBpx(c.width, c.height, pixels));

    TMemoryStream stream;
    ASSERT_TRUE(BPXToBMP(path, stream));
    EXPECT_EQ(stream.Position(), 0u);
    EXPECT_EQ(stream.Size(), c.streamSize);
    EXPECT_EQ(streamBytes(stream), expectedBmp(c.width, c.height, pixels, colours, 0));
}

// Widths 4 to 7 cover each padding from 0 to 3 bytes. With either side 0 there are no rows, and
// the BMP is the 1078 bytes before the pixels alone.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ValidBpx,
    ::testing::Values(ValidCase{"w4_no_padding", 4, 1, 1082}, ValidCase{"w5_pad3", 5, 3, 1102},
                      ValidCase{"w6_pad2", 6, 2, 1094}, ValidCase{"w7_pad1", 7, 3, 1102},
                      ValidCase{"width0", 0, 5, 1078}, ValidCase{"height0", 7, 0, 1078},
                      ValidCase{"one_pixel", 1, 1, 1082}, ValidCase{"wide", 1000, 2, 3078},
                      ValidCase{"tall", 1, 300, 2278}),
    [](const auto& info) { return std::string(info.param.name); });

// Pictures of several blocks of rows, the last one cut short, dense or with
// holes (a sparse file whose pixels are partly never written), into an empty
// stream (the viewer's: the rows go straight into its memory) and into one
// that already holds bytes (row by row through the stream).
struct BlockCase {
    const char* name;
    std::uint16_t width, height;
    bool sparse;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class ManyBlocks : public BpxToBmpTest,
                   public ::testing::WithParamInterface<std::tuple<BlockCase, bool>> {};

// Bands of the pattern, each a few rows at the start of every 2 MiB of the
// file, the rest left as holes; the pixels as the file reads.
Bytes writeSparseBpx(const std::string& path, std::uint16_t width, std::uint16_t height) {
    // Starts as zeros because a hole in a file reads as zeros. Only the bands are copied in below,
    // so the result equals what a reader of the file sees.
    Bytes pixels(std::size_t(width) * height, 0);
    const Bytes pattern = patternPixels(width, height);
    std::ofstream out(path, std::ios::binary);
    // Each side goes low byte first: 4095 is 0x0FFF, written FF 0F.
    const char header[4] = {char(width & 0xFF), char(width >> 8), char(height & 0xFF),
                            char(height >> 8)};
    out.write(header, 4);
    // 12,288 bytes: exactly three rows at width 4096, and three rows and 3 bytes at width 4095,
    // where the band ends inside a row.
    constexpr std::size_t band = 3 * 4096;
    for (std::size_t start = 0; start < pixels.size(); start += std::size_t(2) << 20) {
        // The last band may start less than a band before the end, so it is cut at the end of the
        // pixels.
        const std::size_t end = std::min(pixels.size(), start + band);
        std::copy(pattern.begin() + long(start), pattern.begin() + long(end),
                  pixels.begin() + long(start));
        // Offsets in the file are 4 past those in the pixels, for the header. Seeking past the end
        // before writing is what leaves the gap between bands.
        out.seekp(long(4 + start));
        out.write(reinterpret_cast<const char*>(pixels.data() + start), long(end - start));
    }
    out.close();
    // The last band can stop short of the picture's end: 4096 x 1100 has 4,505,600 pixels, but its
    // third band ends at 4,206,592. Extending the file gives it the size its header calls for,
    // without which it would be rejected. The close above comes first so that buffered bytes are
    // on file by then.
    std::filesystem::resize_file(path, 4 + pixels.size());
    return pixels;
}

TEST_P(ManyBlocks, ConvertsToTheExpectedBmp) {
    const auto& [c, streamHoldsBytes] = GetParam();
    const std::string path = (dir.path() / "image.bpx").string();
    const Bytes pixels =
        c.sparse ? writeSparseBpx(path, c.width, c.height) : patternPixels(c.width, c.height);
    if (!c.sparse)
        dir.write("image.bpx", makeBpx(c.width, c.height, pixels));
    TMemoryStream stream;
    // Leaves the position at 7. The BMP is still expected from offset 0, over these bytes, so the
    // comparison below needs no offset.
    if (streamHoldsBytes)
        stream.WriteBuffer("earlier", 7);
    ASSERT_TRUE(BPXToBMP(path, stream));
    EXPECT_EQ(stream.Position(), 0u);
    EXPECT_TRUE(streamBytes(stream) == expectedBmp(c.width, c.height, pixels, blackColours(), 0));
}

// Four pictures times two kinds of stream make eight tests. The name joins both parts, since test
// names within a suite must differ.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ManyBlocks,
    ::testing::Combine(::testing::Values(BlockCase{"dense_pad3", 1001, 2300, false},
                                         BlockCase{"sparse_pad1", 4095, 1700, true},
                                         BlockCase{"sparse_no_padding", 4096, 1100, true},
                                         BlockCase{"dense_one_column", 1, 65535, false}),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "_into_a_used_stream" : "_into_an_empty_stream");
    });

TEST_F(BpxToBmpTest, ThreeByTwoExampleIsExact) {
    std::string path =
        dir.write("3x2.bpx", {0x03, 0x00, 0x02, 0x00, 0xA1, 0xA2, 0xA3, 0xB1, 0xB2, 0xB3});
    TMemoryStream stream;
    ASSERT_TRUE(BPXToBMP(path, stream));
    Bytes out = streamBytes(stream);
    ASSERT_EQ(out.size(), 1086u);
    // The file size at offset 2, low byte first: 1086 = 0x043E, from 1078 + 2 rows of 4 bytes.
    EXPECT_EQ(Bytes(out.begin() + 2, out.begin() + 6), (Bytes{0x3E, 0x04, 0, 0})); // 1086
    // Width 3 and height 2. A positive height in a BMP means that the rows are stored bottom
    // first.
    EXPECT_EQ(Bytes(out.begin() + 18, out.begin() + 26), (Bytes{3, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(Bytes(out.begin() + 34, out.begin() + 38), (Bytes{8, 0, 0, 0}));
    // The BPX file holds row A on top, so row B comes first here. Each row of 3 pixels ends with
    // one zero byte to make 4.
    EXPECT_EQ(Bytes(out.begin() + 1078, out.end()),
              (Bytes{0xB1, 0xB2, 0xB3, 0, 0xA1, 0xA2, 0xA3, 0}));
}

TEST_F(BpxToBmpTest, RejectsFilesWhoseSizeDoesNotMatchTheHeader) {
    const Bytes threeByTwo{0x03, 0x00, 0x02, 0x00, 0xA1, 0xA2, 0xA3, 0xB1, 0xB2, 0xB3};
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"one byte more", {0x03, 0x00, 0x02, 0x00, 0xA1, 0xA2, 0xA3, 0xB1, 0xB2, 0xB3, 0x00}},
        {"one byte less", Bytes(threeByTwo.begin(), threeByTwo.end() - 1)},
        {"empty", {}},
        {"1 byte", {0x01}},
        {"2 bytes", {0x01, 0x00}},
        {"3 bytes", {0x01, 0x00, 0x01}},
        {"largest header, no pixels", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write("bad.bpx", c.bytes);
        TMemoryStream stream;
        EXPECT_FALSE(BPXToBMP(path, stream));
        EXPECT_EQ(stream.Size(), 0u);
        EXPECT_EQ(stream.Position(), 0u);
        // The last case claims 65535 x 65535 pixels, so allocating by the header before checking
        // the file size would ask for about 4 GB.
        EXPECT_EQ(stream.Memory(), nullptr) << "nothing may be allocated for a rejected file";
    }
}

TEST_F(BpxToBmpTest, RejectionLeavesAnExistingStreamUntouched) {
    // A 2 x 2 picture needs 4 + 4 = 8 bytes, and this file has 7.
    std::string path = dir.write("bad.bpx", {0x02, 0x00, 0x02, 0x00, 1, 2, 3});
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    // A position in the middle shows up both a rewind to 0 and a move to the end.
    stream.SetPosition(2);
    EXPECT_FALSE(BPXToBMP(path, stream));
    EXPECT_EQ(streamBytes(stream), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
    EXPECT_EQ(stream.Position(), 2u);
}

TEST_F(BpxToBmpTest, UnopenablePathsRaiseTheOpenErrorWithThePath) {
    std::string folder = dir.mkdir("folder.bpx");
    // A missing file, a folder and an empty path. The folder is a case of its own because POSIX
    // lets a directory be opened for reading, so a successful open does not prove there is a file.
    for (const std::string& path : {dir.file("missing.bpx"), folder, std::string()}) {
        SCOPED_TRACE(path);
        TMemoryStream stream;
        try {
            BPXToBMP(path, stream);
            ADD_FAILURE() << "no error raised";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + path);
        }
        EXPECT_EQ(stream.Size(), 0u);
    }
}

TEST_F(BpxToBmpTest, DoesNotShortenALongerStream) {
    std::string path = dir.write("1x1.bpx", {1, 0, 1, 0, 0x42});
    TMemoryStream stream;
    // A 1 x 1 BMP takes 1082 bytes, so 918 bytes of the old length stay after it.
    stream.SetSize(2000);
    ASSERT_TRUE(BPXToBMP(path, stream));
    EXPECT_EQ(stream.Size(), 2000u);
    EXPECT_EQ(stream.Memory()[1078], 0x42);
}

TEST_F(BpxToBmpTest, LaterPaletteLoadDoesNotChangeAStreamConvertedEarlier) {
    std::string image = dir.write("image.bpx", makePatternBpx(3, 3));
    std::string pal = dir.write("new.pal", makePal(makeColours(9)));
    TMemoryStream before;
    ASSERT_TRUE(BPXToBMP(image, before));
    Bytes earlier = streamBytes(before);
    ASSERT_TRUE(LoadPalette(pal, true, Palette));
    EXPECT_EQ(streamBytes(before), earlier);

    TMemoryStream after;
    ASSERT_TRUE(BPXToBMP(image, after));
    Bytes table = colourTable(makeColours(9));
    // The colour table lies between the 54 bytes of headers and the pixels at 1078: 256 × 4 = 1024
    // bytes.
    EXPECT_EQ(Bytes(after.Memory() + 54, after.Memory() + 1078), table);
}

// A palette given to the conversion colours it, whatever the palette in
// effect, both when the rows go in place (an empty memory stream) and when
// they are written on row by row (any other stream).
TEST_F(BpxToBmpTest, GivenPaletteColoursTheImageWhateverThePaletteInEffect) {
    const Colours inEffect = makeColours(3), given = makeColours(9);
    TPalette palette{};
    for (std::size_t i = 0; i < 256; ++i) {
        Palette[i] = {inEffect[i].blue, inEffect[i].green, inEffect[i].red, 0};
        palette[i] = {given[i].blue, given[i].green, given[i].red, 0};
    }
    const TPalette before = Palette;
    const Bytes pixels = patternPixels(5, 3);
    const std::string path = dir.write("image.bpx", makeBpx(5, 3, pixels));
    const Bytes expected = expectedBmp(5, 3, pixels, given, 0);

    TMemoryStream empty;
    ASSERT_TRUE(BPXToBMP(path, empty, palette));
    EXPECT_EQ(streamBytes(empty), expected);
    TMemoryStream written;
    // One byte is enough to make the stream non-empty and so take the row by row way. It is
    // overwritten, as the result must equal the expected BMP exactly.
    written.WriteBuffer("x", 1);
    ASSERT_TRUE(BPXToBMP(path, written, palette));
    EXPECT_EQ(streamBytes(written), expected);
    EXPECT_TRUE(Palette == before) << "the palette in effect was changed";
}

// Keeps the headers and counts the rest, so the largest image converts
// without holding 4 GB; the rows are skipped, not read, so that the test
// checks the sizes without streaming gigabytes of zeros.
class HeaderKeepingStream : public TStream {
public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        // Stores only what falls within the first 54 bytes. Once the position is past them the
        // loop ends at once, so later writes cost next to nothing.
        for (std::size_t i = 0; i < count && position_ + i < head.size(); ++i)
            head[position_ + i] = bytes[i];
        position_ += count;
        // The size is the furthest position reached, so going back to the start does not shrink
        // it.
        size_ = std::max(size_, position_);
        return count;
    }
    std::uint64_t Size() const override { return size_; }
    void CopyFrom(TStream& source, std::uint64_t count) override {
        // Moves the source on by the bytes a real copy would have read, so both streams end where
        // the converter would find them after copying.
        source.SetPosition(source.Position() + count);
        position_ += count;
        size_ = std::max(size_, position_);
        ++copies;
    }
    std::array<std::uint8_t, 54> head{};
    std::uint64_t copies = 0;

private:
    std::uint64_t size_ = 0;
};

TEST_F(BpxToBmpTest, LargestImageConvertsWithSixtyFourBitSizes) {
    // A sparse file: 4 + 65535 × 65535 bytes that take no room on disk.
    std::string path = dir.write("largest.bpx", {0xFF, 0xFF, 0xFF, 0xFF});
    // truncate lengthens the 4-byte file here, and the added bytes read as zeros.
    ASSERT_EQ(::truncate(path.c_str(), 4 + 65535LL * 65535), 0);
    HeaderKeepingStream stream;
    ASSERT_TRUE(BPXToBMP(path, stream));
    // Fits in an unsigned 32-bit field, 64,458 below 2^32, but would turn negative in a signed
    // one.
    const std::uint64_t fileSize = 4294902838ULL; // 1078 + 65536 × 65535
    EXPECT_EQ(stream.Size(), fileSize);
    auto field = [&](int at) {
        // Reads four bytes, low byte first. The top byte is made unsigned before the shift, since
        // 0xFF << 24 does not fit in an int.
        return std::uint32_t(stream.head[at]) | stream.head[at + 1] << 8 |
               stream.head[at + 2] << 16 | std::uint32_t(stream.head[at + 3]) << 24;
    };
    EXPECT_EQ(field(2), fileSize);
    EXPECT_EQ(field(18), 65535u);
    EXPECT_EQ(field(22), 65535u);
    EXPECT_EQ(field(34), fileSize - 1078);
    EXPECT_EQ(stream.copies, 65535u); // one copy a row
}

// Conversions running at once (the batch converter does this) must each get
// the header of their own image, not one set by a conversion beside them.
TEST_F(BpxToBmpTest, ConcurrentConversionsEachWriteTheirOwnImage) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 1000;
    std::vector<std::string> paths;
    std::vector<Bytes> expected;
    for (int t = 0; t < kThreads; ++t) {
        // The images are 3 x 5, 4 x 4, 5 x 3 and 6 x 2, so a header taken from another thread
        // shows up in the comparison. More than five threads would make 5 - t negative and wrap
        // the height to a huge value.
        std::uint16_t width = static_cast<std::uint16_t>(3 + t),
                      height = static_cast<std::uint16_t>(5 - t);
        paths.push_back(
            dir.write("image" + std::to_string(t) + ".bpx", makePatternBpx(width, height)));
        expected.push_back(
            expectedBmp(width, height, patternPixels(width, height), blackColours(), 0));
    }
    // Each thread changes only its own element, so the counts need no lock. They are read after
    // the joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the threads run. The paths
    // and expected bytes are complete by now and only read.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                TMemoryStream stream;
                if (!BPXToBMP(paths[t], stream) || streamBytes(stream) != expected[t])
                    ++mismatches[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

} // namespace bpx_to_bmp_test
