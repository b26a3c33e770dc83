// TBitmap: its load rules, the BMP it writes, and saving to a file.

#include "Bitmap.h"
#include "BpxFixtures.h"
#include "ChildProcess.h"
#include "Exceptions.h"
#include "Format_BPX.h"
#include "MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace bitmap_test {

// The text expected when a header value or the picture's size is refused. The one below is for a
// stream that ends inside the headers or the colour table; a short pixel section never gives it in
// these tests.
const std::string kNotValid = "Bitmap image is not valid";
const std::string kReadError = "Stream read error";

// Offsets of the fields that the tests change.
constexpr std::size_t kFileSize = 2, kPixelOffset = 10, kHeaderSize = 14, kWidth = 18, kHeight = 22,
                      kPlanes = 26, kBitCount = 28, kCompression = 30, kSizeImage = 34, kXPels = 38,
                      kYPels = 42, kClrUsed = 46, kClrImportant = 50, kTable = 54, kPixels = 1078;

// Stores the value low byte first over bytes that b already holds. It does not grow b, so at +
// width must stay within its size. Putting 256 at kClrUsed gives 00 01 00 00.
void put(Bytes& b, std::size_t at, std::uint32_t value, int width = 4) {
    for (int i = 0; i < width; ++i)
        b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Copies the whole stream from its first byte, wherever the position stands.
Bytes bytesOf(const TMemoryStream& s) {
    return Bytes(s.Memory(), s.Memory() + s.Size());
}

void fill(TMemoryStream& stream, const Bytes& bytes) {
    stream.WriteBuffer(bytes.data(), bytes.size());
    // Writing leaves the position behind the last byte, so without this a load would start at the
    // end and find nothing.
    stream.SetPosition(0);
}

void load(TBitmap& bitmap, const Bytes& bytes) {
    TMemoryStream stream;
    fill(stream, bytes);
    bitmap.LoadFromStream(stream);
}

// Gives the complete BMP image as bytes, which lets a test compare headers, colours and rows in
// one step. An empty bitmap gives no bytes.
Bytes saved(const TBitmap& bitmap) {
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return bytesOf(stream);
}

// The rows as the bitmap holds them, top row first, Stride() bytes each.
Bytes heldRows(const TBitmap& bitmap) {
    // Pad bytes are copied along with the pixels, so a comparison of two results also notices a
    // change in the padding.
    Bytes rows;
    for (int y = 0; y < bitmap.Height(); ++y)
        rows.insert(rows.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Stride());
    return rows;
}

// The rows a BMP file's pixel section gives, top row first: the section's
// rows in reverse order.
Bytes rowsOfSection(const Bytes& section, std::size_t stride) {
    Bytes rows;
    // Walks back from the end one row at a time: 24 bytes with a stride of 8 give bytes 16 to 23,
    // then 8 to 15, then 0 to 7. The section must be a whole number of rows, because the unsigned
    // end would otherwise wrap below zero and the loop would run on.
    for (std::size_t end = section.size(); end > 0; end -= stride)
        rows.insert(rows.end(), section.begin() + std::ptrdiff_t(end - stride),
                    section.begin() + std::ptrdiff_t(end));
    return rows;
}

// Puts the colours into the order of a BMP colour entry, blue first, with the reserved byte 0.
// Tests that use another reserved byte must set it themselves.
BmpColourTable tableOf(const Colours& colours) {
    BmpColourTable table{};
    for (std::size_t i = 0; i < 256; ++i)
        table[i] = {colours[i].blue, colours[i].green, colours[i].red, 0};
    return table;
}

const Bytes kThreeByTwoPixels{0xA1, 0xA2, 0xA3, 0xB1, 0xB2, 0xB3};

// The converter's image of the 3 × 2 example.
Bytes threeByTwo() {
    // The file is 1086 bytes long: 1078 up to the pixels, then two rows of 3 pixels and 1 pad
    // byte. Its colour count field is 0, which stands for all 256.
    return expectedBmp(3, 2, kThreeByTwoPixels, makeColours(1), 0);
}

// A picture different from every malformed case: 5 × 3, pad bytes not zero,
// resolution and important-colour fields set.
Bytes previousPicture() {
    // Five pixels make rows of 8 bytes, so the three pad bytes of the rows start at 1083, 1091 and
    // 1099. Filling them with 0xEE shows whether padding is carried over or replaced by zeros.
    Bytes b = expectedBmp(5, 3, patternPixels(5, 3), makeColours(2), 0);
    for (std::size_t row = 0; row < 3; ++row)
        std::fill_n(b.begin() + std::ptrdiff_t(kPixels + row * 8 + 5), 3, 0xEE);
    put(b, kXPels, 2835);
    put(b, kYPels, 1000);
    put(b, kClrImportant, 9);
    return b;
}

// A stream that holds `bytes` and then claims to go on, with zeros, up to
// `size` bytes: a huge stream that costs no memory.
class ClaimedSizeStream : public TStream {
public:
    // Keeps its own copy of the real bytes; the claimed size is held apart from them and may be
    // far larger.
    ClaimedSizeStream(Bytes bytes, std::uint64_t size) : bytes_(std::move(bytes)), size_(size) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        // The rest is worked out in 64 bits and is 0 at or past the claimed end, so the
        // subtraction cannot wrap and a read there returns 0 bytes.
        std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(count, size_ > position_ ? size_ - position_ : 0));
        auto* out = static_cast<std::uint8_t*>(buffer);
        // Past the real bytes the answer is zeros made up on the spot, which is why a claim of
        // more than 4 GiB needs no such memory.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = position_ + i < bytes_.size() ? bytes_[position_ + i] : 0;
        position_ += n;
        return n;
    }
    // Accepts nothing, as these streams are only read from.
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::uint64_t Size() const override { return size_; }

private:
    Bytes bytes_;
    std::uint64_t size_;
};

// ---------------------------------------------------------------------------
// Malformed streams: each fails with its message and leaves the picture held
// before as it was.

struct MalformedCase {
    const char* name;
    std::function<void(Bytes&)> damage; // applied to the 3 × 2 example
    // The exact text that the exception must carry, so a case also fixes which check refuses the
    // stream.
    std::string message;
    std::uint64_t claimedSize = 0; // when set, the stream claims this size
};

// GoogleTest finds this overload by the argument's type and prints the case name in its reports in
// place of the struct's raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

// Returns the change as a function for the case table. The arguments are captured by value because
// the function runs long after this call has returned.
auto setField(std::size_t at, std::uint32_t value, int width = 4) {
    return [=](Bytes& b) { put(b, at, value, width); };
}

auto cutTo(std::size_t size) {
    return [=](Bytes& b) { b.resize(size); };
}

// Changes the stated size but not the pixel bytes. The default keep ends the stream right after
// the colour table; 1086 keeps the example's 8 pixel bytes, and a larger value adds zeros.
auto claimSize(std::uint32_t width, std::uint32_t height, std::size_t keep = 1078) {
    return [=](Bytes& b) {
        put(b, kWidth, width);
        put(b, kHeight, height);
        b.resize(keep);
    };
}

// A cut stream expects the read error, a wrong value the other one. The last two cases both come
// to 4 GiB of rows: 65536 × 65536 is 2^32, and a width of 0x7FFFFFFF is padded to 2^31 bytes a
// row, times two rows. With the headers added, neither file size fits in 32 bits.
const MalformedCase malformedCases[] = {
    {"empty_stream", cutTo(0), kReadError},
    {"file_header_cut", cutTo(13), kReadError},
    {"signature_BA", setField(1, 'A', 1), kNotValid},
    {"signature_lower_case", setField(0, 'b', 1), kNotValid},
    {"info_header_missing", cutTo(14), kReadError},
    {"header_size_12", setField(kHeaderSize, 12), kNotValid},
    {"header_size_12_and_nothing_more",
     [](Bytes& b) {
         // Only the size field of the information header is left, 14 + 4 = 18 bytes. The expected
         // message shows that the size is judged before the rest of the header is asked for;
         // otherwise this would be a read error.
         put(b, kHeaderSize, 12);
         b.resize(18);
     },
     kNotValid},
    {"header_size_41", setField(kHeaderSize, 41), kNotValid},
    {"header_size_108", setField(kHeaderSize, 108), kNotValid},
    {"header_size_0", setField(kHeaderSize, 0), kNotValid},
    {"info_header_cut", cutTo(53), kReadError},
    {"planes_0", setField(kPlanes, 0, 2), kNotValid},
    {"planes_2", setField(kPlanes, 2, 2), kNotValid},
    {"compression_rle8", setField(kCompression, 1), kNotValid},
    {"compression_bitfields", setField(kCompression, 3), kNotValid},
    {"bit_count_0", setField(kBitCount, 0, 2), kNotValid},
    {"bit_count_1", setField(kBitCount, 1, 2), kNotValid},
    {"bit_count_4", setField(kBitCount, 4, 2), kNotValid},
    {"bit_count_24", setField(kBitCount, 24, 2), kNotValid},
    {"bit_count_32", setField(kBitCount, 32, 2), kNotValid},
    {"colour_count_257", setField(kClrUsed, 257), kNotValid},
    {"colour_count_max", setField(kClrUsed, 0xFFFFFFFF), kNotValid},
    {"width_0", setField(kWidth, 0), kNotValid},
    {"height_0", setField(kHeight, 0), kNotValid},
    {"width_negative", setField(kWidth, std::uint32_t(-3)), kNotValid},
    {"height_negative_top_down", setField(kHeight, std::uint32_t(-2)), kNotValid},
    {"colour_table_cut", cutTo(kPixels - 1), kReadError},
    {"short_colour_table_cut",
     [](Bytes& b) {
         // Sixteen colours end at 54 + 64 = 118, so 117 bytes cut the last entry by one byte. The
         // count in the header, not 256, decides how much table must be there.
         put(b, kClrUsed, 16);
         b.resize(kTable + 16 * 4 - 1);
     },
     kReadError},
    {"65535x65535_without_pixels", claimSize(65535, 65535), kNotValid},
    {"65535x65535_with_8_pixel_bytes", claimSize(65535, 65535, 1086), kNotValid},
    {"int32_max_square", claimSize(0x7FFFFFFF, 0x7FFFFFFF), kNotValid},
    {"int32_max_width_one_row", claimSize(0x7FFFFFFF, 1), kNotValid},
    {"8MiB_claimed_by_1MiB", claimSize(4096, 2048, kPixels + (1 << 20)), kNotValid},
    // Streams that do hold the bytes, but a picture whose BMP file could not
    // state its own size in 32 bits.
    {"65536x65536_on_a_stream_that_holds_it", claimSize(65536, 65536), kNotValid,
     kPixels + (std::uint64_t(1) << 32)},
    {"int32_max_width_two_rows_on_a_stream_that_holds_it", claimSize(0x7FFFFFFF, 2), kNotValid,
     kPixels + (std::uint64_t(1) << 32)},
};

// Builds a new damaged example on each call. A load moves the stream's position, so every attempt
// needs a stream of its own.
std::unique_ptr<TStream> streamFor(const MalformedCase& c) {
    Bytes bytes = threeByTwo();
    c.damage(bytes);
    if (c.claimedSize != 0)
        return std::make_unique<ClaimedSizeStream>(bytes, c.claimedSize);
    auto memory = std::make_unique<TMemoryStream>();
    fill(*memory, bytes);
    return memory;
}

class MalformedStream : public ::testing::TestWithParam<MalformedCase> {};

// Tries each stream on an empty bitmap and on one that holds a picture. A load that changed the
// bitmap before its last check would show in one of the two.
TEST_P(MalformedStream, FailsWithItsMessageAndKeepsThePictureHeldBefore) {
    const MalformedCase& c = GetParam();
    TBitmap empty;
    EXPECT_THROW(empty.LoadFromStream(*streamFor(c)), Exception);
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(empty.Width(), 0);

    TBitmap bitmap;
    load(bitmap, previousPicture());
    // Taken after a good load, so the comparison at the end covers header fields, colours, pixels
    // and pad bytes together.
    Bytes before = saved(bitmap);
    try {
        bitmap.LoadFromStream(*streamFor(c));
        // Reached only when the load raised nothing; without it such a case would pass the message
        // check unnoticed.
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(saved(bitmap), before);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(LoadRules, MalformedStream, ::testing::ValuesIn(malformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Round trips through the converter's image.

class ConvertedImage : public ::testing::Test {
protected:
    // The converter takes its colours from the global Palette. They are set after the
    // initialization so that the fixture's colours are the ones in force when a test converts.
    void SetUp() override {
        Format_BPX::Initialization();
        setPalette(colours);
    }
    // Changes the global Palette, which outlives the test; SetUp sets it anew for each one.
    static void setPalette(const Colours& c) {
        for (std::size_t i = 0; i < 256; ++i)
            Palette[i] = {c[i].blue, c[i].green, c[i].red, 0};
    }
    // Writes the picture as a BPX file into the fixture's folder, converts it and returns the BMP
    // bytes. Each call overwrites image.bpx. The check is an EXPECT because GoogleTest's ASSERT
    // macros need a function that returns void.
    Bytes converted(std::uint16_t width, std::uint16_t height, const Bytes& pixels) {
        std::string path = dir.write("image.bpx", makeBpx(width, height, pixels));
        TMemoryStream stream;
        EXPECT_TRUE(BPXToBMP(path, stream));
        return bytesOf(stream);
    }

    TempDir dir;
    // Must stay the same colours that SetUp puts into Palette, since the tests compare their
    // results with this member.
    Colours colours = makeColours(4);
};

struct SizeCase {
    const char* name;
    std::uint16_t width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter comes through WithParamInterface because ConvertedImage already derives from Test;
// TestWithParam would bring in that base a second time.
class RoundTrip : public ConvertedImage, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RoundTrip, HoldsTheRowsTopDownAndWritesTheConvertersImageWith256Colours) {
    const SizeCase& c = GetParam();
    Bytes pixels = patternPixels(c.width, c.height);
    TBitmap bitmap;
    load(bitmap, converted(c.width, c.height, pixels));

    // Rounds the width up to a multiple of four: 4 stays 4, 5 becomes 8 and 1001 becomes 1004.
    const std::size_t stride = (c.width + 3u) & ~3u;
    // These three are ASSERTs because the loop below reads memory by these sizes and must not run
    // on wrong ones.
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), c.height);
    ASSERT_EQ(bitmap.Stride(), stride);
    for (int y = 0; y < c.height; ++y) {
        // The pattern has no padding and starts with the top row, so row y is a plain slice of it.
        // The resize adds the zero pad bytes that the converter is expected to write.
        Bytes row(pixels.begin() + y * c.width, pixels.begin() + (y + 1) * c.width);
        row.resize(stride, 0);
        EXPECT_EQ(Bytes(bitmap.ScanLine(y), bitmap.ScanLine(y) + stride), row) << "row " << y;
    }
    EXPECT_EQ(bitmap.ColourTable(), tableOf(colours));
    EXPECT_EQ(saved(bitmap), expectedBmp(c.width, c.height, pixels, colours, 256));
}

INSTANTIATE_TEST_SUITE_P(Widths, RoundTrip,
                         ::testing::Values(SizeCase{"w4_no_padding", 4, 3},
                                           SizeCase{"w5_pad3", 5, 3}, SizeCase{"w6_pad2", 6, 2},
                                           SizeCase{"w7_pad1", 7, 3}, SizeCase{"one_pixel", 1, 1},
                                           SizeCase{"wide", 1001, 2}, SizeCase{"tall", 3, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertedImage, ThreeByTwoExampleDiffersFromTheConverterOnlyInTheColourCount) {
    TBitmap bitmap;
    Bytes image = converted(3, 2, kThreeByTwoPixels);
    load(bitmap, image);
    Bytes out = saved(bitmap);
    // Two rows of 4 bytes after the 1078 bytes of headers and table. It must hold before the slice
    // of bytes 46 to 49 below is taken.
    ASSERT_EQ(out.size(), 1086u);
    Bytes expected = image;
    // The converter leaves the count at 0, while the bitmap writes the number out.
    put(expected, kClrUsed, 256);
    EXPECT_EQ(out, expected);
    // Repeats the check with literal offsets and bytes, so that it does not depend on put or the
    // offset constants.
    EXPECT_EQ(Bytes(out.begin() + 46, out.begin() + 50), (Bytes{0x00, 0x01, 0x00, 0x00}));
}

// What the window does to recolour: write out, replace the colour table in
// the stream, load back.
TEST_F(ConvertedImage, RecolouringThroughAStreamChangesOnlyTheColourTable) {
    Bytes pixels = patternPixels(7, 5);
    TBitmap bitmap;
    load(bitmap, converted(7, 5, pixels));
    Bytes rows = heldRows(bitmap);
    Colours next = makeColours(11);
    // Three rounds with the same colours: whatever a single pass altered in the rows or the header
    // would add up or show here.
    for (int round = 0; round < 3; ++round) {
        TMemoryStream stream;
        bitmap.SaveToStream(stream);
        Bytes table = colourTable(next);
        // The 1024 table bytes cover offsets 54 to 1077 exactly, so the pixels from 1078 on are
        // not touched.
        stream.SetPosition(kTable);
        stream.WriteBuffer(table.data(), table.size());
        // The position now stands at the first pixel byte; the load has to start at the file
        // header.
        stream.SetPosition(0);
        bitmap.LoadFromStream(stream);
    }
    EXPECT_EQ(bitmap.ColourTable(), tableOf(next));
    EXPECT_EQ(heldRows(bitmap), rows);
    EXPECT_EQ(saved(bitmap), expectedBmp(7, 5, pixels, next, 256));
}

// The round trip that recolouring stands for, done with the bitmap's own
// stream functions: write the bitmap out, put `colours` over bytes 54 to
// 1077 of the written image, load it back.
void recolourThroughAStream(TBitmap& bitmap, const Bytes& colours) {
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    stream.SetPosition(kTable);
    stream.WriteBuffer(colours.data(), colours.size());
    // Back to the file header, as the table was written in the middle of the image.
    stream.SetPosition(0);
    bitmap.LoadFromStream(stream);
}

// Pad bytes, resolution and important colours set, a short colour table and
// a reserved colour byte that is not zero: everything the round trip keeps
// or changes shows.
TEST(BitmapRecolour, SettingTheColourTableGivesTheRoundTripsPicture) {
    struct {
        const char* name;
        std::uint32_t width;
        std::vector<int> seeds; // colour tables chosen one after the other
    } cases[] = {
        {"no padding", 8, {7}},      {"pad 3", 5, {7, 9}},       {"pad 2", 6, {7, 7, 9}},
        {"pad 1", 7, {9, 7, 9, 11}}, {"one pixel", 1, {11, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t stride = (c.width + 3) & ~3u;
        Bytes image =
            expectedBmp(c.width, 3, patternPixels(std::uint16_t(c.width), 3), makeColours(2), 16);
        // The padding has to be set while the table still has 256 entries, because kPixels is the
        // right offset only until the erase below. At width 8 there is no padding and nothing is
        // filled.
        for (std::size_t row = 0; row < 3; ++row)
            std::fill_n(image.begin() + std::ptrdiff_t(kPixels + row * stride + c.width),
                        stride - c.width, 0xEE);
        // Removes the 240 entries that a count of 16 does not cover, so the pixels move up from
        // 1078 to 118.
        image.erase(image.begin() + kTable + 16 * 4, image.begin() + kPixels);
        image[kTable + 3] = 0x77;
        put(image, kXPels, 2835);
        put(image, kClrImportant, 9);
        TBitmap direct, reference;
        load(direct, image);
        load(reference, image);
        // Both bitmaps keep their state from one table to the next, so a repeated seed checks
        // setting the same colours again and a later one checks replacing colours already set.
        for (int seed : c.seeds) {
            Bytes table = colourTable(makeColours(seed));
            // Byte 4 * seed + 3 is the reserved byte of the entry with that index: for seed 7,
            // byte 31 of entry 7.
            table[4 * seed + 3] = std::uint8_t(seed); // a reserved byte goes as it is
            direct.SetColourTable(DecodeColourTable(table));
            recolourThroughAStream(reference, table);
            EXPECT_EQ(direct.ColourTable(), reference.ColourTable()) << "seed " << seed;
            EXPECT_EQ(heldRows(direct), heldRows(reference)) << "seed " << seed;
            EXPECT_EQ(saved(direct), saved(reference)) << "seed " << seed;
        }
    }
}

// A colour table alone does not make a picture: the bitmap must still count as empty and write
// nothing.
TEST(BitmapRecolour, AnEmptyBitmapStaysEmpty) {
    TBitmap bitmap;
    bitmap.SetColourTable(tableOf(makeColours(3)));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(saved(bitmap), Bytes{});
}

// ---------------------------------------------------------------------------
// Taking a memory stream's image: the same picture as a load, one copy.

TEST(BitmapTake, TakesTheStreamsMemoryWhenItHoldsTheWholePicture) {
    struct {
        const char* name;
        Bytes prefix;    // bytes before the image in the stream
        std::size_t cut; // pixel bytes missing at the end
        bool takesMemory;
    } cases[] = {
        {"whole image", {}, 0, true},
        {"after other bytes", {'a', 'b', 'c'}, 0, true},
        {"last row cut short", {}, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = previousPicture();
        // The whole image is 1078 + 24 = 1102 bytes. Cutting 3 removes only the pad bytes of the
        // last row in the file, which is the top row of the picture, and even that is enough for
        // the memory not to be taken.
        image.resize(image.size() - c.cut);
        Bytes bytes = c.prefix;
        bytes.insert(bytes.end(), image.begin(), image.end());

        TBitmap loaded, taken;
        TMemoryStream forLoad, forTake;
        fill(forLoad, bytes);
        fill(forTake, bytes);
        forLoad.SetPosition(c.prefix.size());
        forTake.SetPosition(c.prefix.size());
        loaded.LoadFromStream(forLoad);
        // Noted before the call, because afterwards the stream may no longer own this memory.
        const std::uint8_t* memory = forTake.Memory();
        taken.TakeFromStream(forTake);

        EXPECT_EQ(saved(taken), saved(loaded));
        EXPECT_EQ(heldRows(taken), heldRows(loaded));
        EXPECT_EQ(taken.XPelsPerMeter(), 2835);
        if (c.takesMemory) {
            EXPECT_EQ(forTake.Size(), 0u) << "the stream gave its memory away";
            // The file stores the bottom row first, so row 2 of 3 lies right at the start of the
            // pixel section: 1078 bytes in, or 1081 after the three prefix bytes. An equal address
            // proves that no copy was made.
            EXPECT_EQ(taken.ScanLine(2), memory + c.prefix.size() + kPixels)
                << "the bottom row stays where the stream had it";
        } else {
            EXPECT_EQ(bytesOf(forTake), bytes) << "the stream keeps its bytes";
        }
    }
}

TEST(BitmapTake, AnImageThatDoesNotLoadLeavesTheStreamAndThePicture) {
    TBitmap bitmap;
    load(bitmap, previousPicture());
    const Bytes before = saved(bitmap);
    // One zero dimension at a time, so each of the two is shown to be refused by itself.
    for (std::size_t field : {kWidth, kHeight}) {
        Bytes bytes = threeByTwo();
        put(bytes, field, 0);
        TMemoryStream stream;
        fill(stream, bytes);
        EXPECT_THROW(bitmap.TakeFromStream(stream), EInvalidGraphic);
        // Taking must not empty the stream before the image has been accepted; the caller still
        // has all its bytes after a failure.
        EXPECT_EQ(bytesOf(stream), bytes);
        EXPECT_EQ(saved(bitmap), before);
    }
}

// ---------------------------------------------------------------------------
// What the load takes from the stream, and what the picture keeps.

TEST(BitmapLoad, ShortPixelSectionLoadsWithTheRestZero) {
    // 5 × 3: rows of 8 bytes, 24 pixel bytes, bottom row first in the file.
    const Bytes full = previousPicture();
    // The 24 bytes in file order, with the bottom row first; rowsOfSection turns them round for
    // the comparison.
    const Bytes section(full.begin() + kPixels, full.end());
    struct {
        const char* name;
        std::size_t streamPixels; // pixel bytes left in the stream
        std::uint32_t sizeImage;  // the header's image size
        std::size_t expectedRead; // bytes that must come from the stream
    } cases[] = {
        {"whole", 24, 24, 24},
        {"image size 0 means all", 24, 0, 24},
        {"top row cut inside", 21, 24, 21},
        {"top row missing", 16, 24, 16},
        {"no pixel bytes", 0, 24, 0},
        {"image size smaller than the rows", 24, 10, 10},
        {"image size larger than the rows", 24, 1000, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = full;
        put(bytes, kSizeImage, c.sizeImage);
        bytes.resize(kPixels + c.streamPixels);
        // What was read stays and the rest is zero. With an image size of 10 that is the whole
        // bottom row and two bytes of the middle one; the top row is all zero.
        Bytes expectedSection(section.begin(), section.begin() + std::ptrdiff_t(c.expectedRead));
        expectedSection.resize(section.size(), 0);

        TMemoryStream stream;
        fill(stream, bytes);
        TBitmap bitmap;
        bitmap.LoadFromStream(stream);
        EXPECT_EQ(heldRows(bitmap), rowsOfSection(expectedSection, 8));
        // The load stops right behind the bytes it used: an image size of 10 leaves the position
        // at 1088 although 14 more bytes follow.
        EXPECT_EQ(stream.Position(), kPixels + c.expectedRead);
    }
}

TEST(BitmapLoad, ZeroFillIsBoundedByTheBytesSupplied) {
    // 1 MiB of rows may be missing from a small picture; beyond that, no more
    // zeros than bytes read.
    struct {
        const char* name;
        std::uint32_t width, height;
        std::size_t supplied;
        bool loads;
    } cases[] = {
        {"1 MiB, no pixel bytes", 1024, 1024, 0, true},
        {"1 MiB and one row, no pixel bytes", 1024, 1025, 0, false},
        {"2 MiB, half supplied", 1024, 2048, 1 << 20, true},
        {"2 MiB, one byte short of half", 1024, 2048, (1 << 20) - 1, false},
    };
    // The 1025 rows lack 1 MiB and 1024 bytes with nothing read. The last case reads 1048575 bytes
    // and lacks 1048577, just more than it read and more than 1 MiB, so both are refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = threeByTwo();
        put(bytes, kWidth, c.width);
        put(bytes, kHeight, c.height);
        // An image size of 0 means all rows, so the number of bytes supplied alone decides how
        // much is missing.
        put(bytes, kSizeImage, 0);
        bytes.resize(kPixels + c.supplied, 0x5A);
        TBitmap bitmap;
        if (c.loads) {
            load(bitmap, bytes);
            EXPECT_EQ(bitmap.Height(), int(c.height));
            // The top row comes last in the file and is therefore the one left out; a 0x5A here
            // would mean that supplied bytes had landed in the wrong row.
            EXPECT_EQ(bitmap.ScanLine(0)[0], 0);
        } else {
            EXPECT_THROW(load(bitmap, bytes), EInvalidGraphic);
        }
    }
}

TEST(BitmapLoad, FewerColoursThan256AreFollowedAtOnceByThePixels) {
    const Colours colours = makeColours(5);
    Bytes bytes = expectedBmp(3, 2, kThreeByTwoPixels, colours, 2);
    // Takes out entries 2 to 255, so the pixels follow at 54 + 8 = 62.
    bytes.erase(bytes.begin() + kTable + 2 * 4, bytes.begin() + kPixels);
    TBitmap bitmap;
    load(bitmap, bytes);

    // Entries that the file does not give are expected to be black, and the saved image then
    // states all 256.
    Colours kept = blackColours();
    kept[0] = colours[0];
    kept[1] = colours[1];
    EXPECT_EQ(bitmap.ColourTable(), tableOf(kept));
    EXPECT_EQ(saved(bitmap), expectedBmp(3, 2, kThreeByTwoPixels, kept, 256));
}

TEST(BitmapLoad, KeepsHeaderFieldsAndPadBytesAsLoaded) {
    Bytes bytes = previousPicture(); // pad bytes 0xEE, resolution and importance set
    put(bytes, kFileSize, 1);        // neither of these is read
    put(bytes, kPixelOffset, 99999);
    bytes[kTable + 3] = 0x77; // a reserved colour byte that is not zero
    TBitmap bitmap;
    load(bitmap, bytes);
    EXPECT_EQ(bitmap.XPelsPerMeter(), 2835);
    EXPECT_EQ(bitmap.YPelsPerMeter(), 1000);
    EXPECT_EQ(bitmap.ClrImportant(), 9u);
    // Index 5 is the first pad byte of a row that is five pixels wide.
    EXPECT_EQ(bitmap.ScanLine(0)[5], 0xEE);

    Bytes expected = previousPicture();
    put(expected, kClrUsed, 256);
    expected[kTable + 3] = 0x77;
    EXPECT_EQ(saved(bitmap), expected);
}

TEST(BitmapLoad, ReadsFromTheStreamsPositionAndWritesAtIt) {
    Bytes image = threeByTwo();
    TMemoryStream in;
    in.WriteBuffer("prefix", 6);
    in.WriteBuffer(image.data(), image.size());
    in.SetPosition(6);
    TBitmap bitmap;
    bitmap.LoadFromStream(in);
    // Neither the start of the stream nor bytes behind the image count: the load begins at 6 and
    // ends exactly one image later.
    EXPECT_EQ(in.Position(), 6 + image.size());

    TMemoryStream out;
    // Leaves the position at 2, so the image has to be added after these bytes and not written
    // over them.
    out.WriteBuffer("xy", 2);
    bitmap.SaveToStream(out);
    Bytes expected{'x', 'y'};
    put(image, kClrUsed, 256);
    expected.insert(expected.end(), image.begin(), image.end());
    EXPECT_EQ(bytesOf(out), expected);
}

TEST(BitmapLoad, ScanLineOutsideThePictureIsAnError) {
    TBitmap bitmap;
    load(bitmap, threeByTwo());
    // The picture has rows 0 and 1, so 2 is the first index past the end. An empty bitmap has no
    // valid row, not even 0.
    EXPECT_THROW(bitmap.ScanLine(2), Exception);
    EXPECT_THROW(bitmap.ScanLine(-1), Exception);
    EXPECT_THROW(TBitmap().ScanLine(0), Exception);
}

// ---------------------------------------------------------------------------
// Saving to a file.

TEST(BitmapSave, EmptyBitmapWritesNothing) {
    TempDir dir;
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(saved(bitmap), Bytes{});
    // The false result reports that nothing was saved, and the folder listing shows that no empty
    // file was made either.
    EXPECT_FALSE(bitmap.SaveToFile(dir.file("out.bmp")));
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{});
}

TEST(BitmapSave, ReplacesAnExistingFileWithTheBmp) {
    TempDir dir;
    // The old file is longer than the new image of 1102 bytes, so a tail left over from it would
    // show in the comparison.
    std::string target = dir.write("out.bmp", Bytes(5000, 'o'));
    TBitmap bitmap;
    load(bitmap, previousPicture());
    EXPECT_TRUE(bitmap.SaveToFile(target));
    EXPECT_EQ(readFile(target), saved(bitmap));
    EXPECT_TRUE(bitmap.SaveToFile(target));
    EXPECT_EQ(readFile(target), saved(bitmap)) << "saving twice gives the same file";
    // The listing must name the target alone, with no helper file left beside it.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.bmp"});
}

TEST(BitmapSave, MissingFolderCannotBeCreated) {
    TempDir dir;
    TBitmap bitmap;
    load(bitmap, threeByTwo());
    // The folder "no" does not exist, and saving must neither create it nor hide the failure. The
    // message names the full target path.
    std::string target = dir.file("no/out.bmp");
    try {
        bitmap.SaveToFile(target);
        ADD_FAILURE() << "no error raised";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + target);
    }
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{});
}

TEST(BitmapSave, DiskFullKeepsTheOlderFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    Bytes old(3000, 'o');
    std::string target = dir.write("out.bmp", old);
    TBitmap bitmap;
    // The image takes 1078 + 200 × 200 = 41078 bytes, far more than the limit of 4096 set below,
    // so the write has to fail part of the way.
    load(bitmap, expectedBmp(200, 200, patternPixels(200, 200), makeColours(3), 0));
    // The work runs in a child process because the lowered limit and the ignored signal hold for a
    // whole process and would disturb the tests that follow.
    int status = runInChild([&] {
        // By default this signal ends the process when a file passes its size limit. Ignored, it
        // lets the write itself fail, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            bitmap.SaveToFile(target);
        } catch (const EWriteError& e) {
            return e.Message() == "Stream write error" ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0) << "1: no error raised, 2: wrong message";
    // The older file must survive byte for byte, so the new image may not be written over it
    // before it is complete.
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.bmp"});
}

} // namespace bitmap_test
