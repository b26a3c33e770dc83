// The BPX header reader every BPX reader goes through: a file is a BPX image
// exactly when its size is 4 + width × height.

#include "BpxHeader.h"
#include "FileStream.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace bpx_header_test {

struct HeaderCase {
    const char* name;
    Bytes start;            // the file's first bytes (what it holds beyond them is zeros)
    std::uint64_t fileSize; // the whole file
    BpxFault fault;
    std::uint16_t width = 0, height = 0; // expected when there is no fault
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr std::uint64_t kLargest = 4 + 65535ULL * 65535; // 4,294,836,229

const HeaderCase kCases[] = {
    {"three_by_two", {3, 0, 2, 0}, 10, BpxFault::None, 3, 2},
    {"one_byte_more", {3, 0, 2, 0}, 11, BpxFault::SizeDoesNotMatch},
    {"one_byte_less", {3, 0, 2, 0}, 9, BpxFault::SizeDoesNotMatch},
    {"header_only_of_a_picture_with_pixels", {1, 0, 1, 0}, 4, BpxFault::SizeDoesNotMatch},
    {"empty", {}, 0, BpxFault::ShorterThanHeader},
    {"one_byte", {1}, 1, BpxFault::ShorterThanHeader},
    {"three_bytes", {1, 0, 0}, 3, BpxFault::ShorterThanHeader},
    {"width_0", {0, 0, 9, 0}, 4, BpxFault::None, 0, 9},
    {"height_0", {7, 0, 0, 0}, 4, BpxFault::None, 7, 0},
    {"both_0", {0, 0, 0, 0}, 4, BpxFault::None, 0, 0},
    {"both_0_one_byte_more", {0, 0, 0, 0}, 5, BpxFault::SizeDoesNotMatch},
    {"little_endian_sides", {0x01, 0x02, 0x03, 0x00}, 4 + 0x0201ULL * 3, BpxFault::None, 0x0201, 3},
    {"widest", {0xFF, 0xFF, 1, 0}, 4 + 65535, BpxFault::None, 65535, 1},
    {"tallest", {1, 0, 0xFF, 0xFF}, 4 + 65535, BpxFault::None, 1, 65535},
    {"largest", {0xFF, 0xFF, 0xFF, 0xFF}, kLargest, BpxFault::None, 65535, 65535},
    {"largest_one_byte_more", {0xFF, 0xFF, 0xFF, 0xFF}, kLargest + 1, BpxFault::SizeDoesNotMatch},
    {"largest_one_byte_less", {0xFF, 0xFF, 0xFF, 0xFF}, kLargest - 1, BpxFault::SizeDoesNotMatch},
};

class BpxHeaderRead : public ::testing::TestWithParam<HeaderCase> {
protected:
    void expectOutcome(const BpxHeaderCheck& check) {
        const HeaderCase& c = GetParam();
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(bool(check), c.fault == BpxFault::None);
        if (c.fault == BpxFault::None) {
            EXPECT_EQ(check.header.width, c.width);
            EXPECT_EQ(check.header.height, c.height);
            EXPECT_EQ(check.header.FileSize(), c.fileSize);
        }
    }
};

TEST_P(BpxHeaderRead, FromTheFirstBytesAndTheSize) {
    const HeaderCase& c = GetParam();
    expectOutcome(CheckBpxHeader(c.start, c.fileSize));
}

// The same through a real file of that size (sparse past its first bytes,
// so the largest takes no room on disk).
TEST_P(BpxHeaderRead, FromAFile) {
    const HeaderCase& c = GetParam();
    TempDir dir;
    std::string path = dir.write("picture.bpx", c.start);
    ASSERT_EQ(::truncate(path.c_str(), off_t(c.fileSize)), 0);
    TFileStream file(path, TFileStream::Mode::OpenRead);
    expectOutcome(ReadBpxHeader(file));
    if (c.fault == BpxFault::None) {
        EXPECT_EQ(file.Position(), BpxHeader::Size) << "the pixels follow";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BpxHeaderRead, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stream already read from is read from its start.
TEST(BpxHeaderReadStream, ReadsFromTheStartWhereverTheStreamIs) {
    TempDir dir;
    TFileStream file(dir.write("p.bpx", {2, 0, 1, 0, 0xAA, 0xBB}), TFileStream::Mode::OpenRead);
    file.SetPosition(5);
    BpxHeaderCheck check = ReadBpxHeader(file);
    ASSERT_TRUE(check);
    EXPECT_EQ(check.header.width, 2);
    std::uint8_t pixels[2];
    file.ReadBuffer(pixels, 2);
    EXPECT_EQ(pixels[0], 0xAA);
}

TEST(BpxHeaderBytes, RoundTripsTheLargestSides) {
    for (std::uint16_t side : {std::uint16_t(0), std::uint16_t(1), std::uint16_t(256),
                               std::uint16_t(BpxHeader::MaxSide)}) {
        std::uint8_t bytes[BpxHeader::Size];
        BpxHeader{side, std::uint16_t(BpxHeader::MaxSide - side)}.ToBytes(bytes);
        BpxHeader back = BpxHeader::FromBytes(bytes);
        EXPECT_EQ(back.width, side);
        EXPECT_EQ(back.height, BpxHeader::MaxSide - side);
    }
}

} // namespace bpx_header_test
