#pragma once
// The two headers of a Windows bitmap file, described field by field, and
// their little-endian encoding. Encoding goes field by field, never by
// copying a struct's memory, so it does not depend on padding or byte order.

#include <array>
#include <cstdint>
#include <span>

class TStream;

constexpr std::uint32_t BMP_FILEHDR_SIZE = 14; // BITMAPFILEHEADER
constexpr std::uint32_t BMP_INFOHDR_SIZE = 40; // BITMAPINFOHEADER
// The other kinds of information header, each known by its size, its first field.
constexpr std::uint32_t BMP_COREHDR_SIZE = 12;   // BITMAPCOREHEADER (OS/2 1.x): 16-bit sizes
constexpr std::uint32_t BMP_MASKEDHDR_SIZE = 52; // BITMAPINFOHEADER with red, green, blue masks
constexpr std::uint32_t BMP_ALPHAHDR_SIZE = 56;  // ... and the alpha mask
constexpr std::uint32_t BMP_V4HDR_SIZE = 108;    // BITMAPV4HEADER
constexpr std::uint32_t BMP_V5HDR_SIZE = 124;    // BITMAPV5HEADER
constexpr std::uint32_t BMP_LARGEST_INFOHDR_SIZE = BMP_V5HDR_SIZE;
constexpr std::uint32_t BMP_HEADERS_SIZE = BMP_FILEHDR_SIZE + BMP_INFOHDR_SIZE;
constexpr std::uint32_t BMP_COLOURS_8BIT = 256;
constexpr std::uint32_t BMP_COLOUR_TABLE_8BIT = BMP_COLOURS_8BIT * 4;
constexpr std::uint32_t BMP_PIXELS_OFFSET_8BIT = BMP_HEADERS_SIZE + BMP_COLOUR_TABLE_8BIT; // 1078

// The first two bytes of every BMP file.
constexpr std::array<std::uint8_t, 2> BMP_SIGNATURE{'B', 'M'};

struct BitmapFileHeader {
    std::array<std::uint8_t, 2> signature = BMP_SIGNATURE;
    std::uint32_t fileSize = 0; // bytes in the whole file
    std::uint16_t reserved1 = 0;
    std::uint16_t reserved2 = 0;
    std::uint32_t pixelOffset = 0; // where the pixel rows start, from the file's start
};

struct BitmapInfoHeader {
    std::uint32_t size = BMP_INFOHDR_SIZE; // biSize: bytes in this header
    std::int32_t width = 0;                // biWidth: pixels per row
    std::int32_t height = 0;               // biHeight: rows; positive means bottom row first
    std::uint16_t planes = 1;              // biPlanes: always 1
    std::uint16_t bitCount = 8;            // biBitCount: bits per pixel
    std::uint32_t compression = 0;         // biCompression: 0 = uncompressed rows
    std::uint32_t sizeImage = 0;           // biSizeImage: bytes of pixel rows, 0 = computed
    std::int32_t xPelsPerMeter = 0;        // biXPelsPerMeter: horizontal resolution
    std::int32_t yPelsPerMeter = 0;        // biYPelsPerMeter: vertical resolution
    std::uint32_t clrUsed = 0;             // biClrUsed: colour-table entries, 0 = all
    std::uint32_t clrImportant = 0;        // biClrImportant: 0 = all colours matter
};

// One colour-table entry (RGBQUAD), in the order of its bytes in the file.
// The converter's palette entries are the same thing (TPaletteEntry).
struct RgbQuad {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    std::uint8_t Reserved = 0;

    bool operator==(const RgbQuad&) const = default;
};
static_assert(sizeof(RgbQuad) == 4, "a colour-table entry is 4 bytes");
using BmpColourTable = std::array<RgbQuad, BMP_COLOURS_8BIT>;

std::array<std::uint8_t, BMP_FILEHDR_SIZE> EncodeFileHeader(const BitmapFileHeader& header);
std::array<std::uint8_t, BMP_INFOHDR_SIZE> EncodeInfoHeader(const BitmapInfoHeader& header);
BitmapFileHeader DecodeFileHeader(const std::array<std::uint8_t, BMP_FILEHDR_SIZE>& bytes);

// Every kind of information header, read the same way by the viewer's bitmap
// and by the converter's way back from BMP.
bool IsKnownInfoHeaderSize(std::uint32_t size);
struct BmpInfoFields {
    BitmapInfoHeader info; // a core header's 16-bit sizes widened, its missing fields 0
    // Red, green, blue, alpha: as a header of 52 bytes or more holds them; 0
    // where the header has none.
    std::array<std::uint32_t, 4> masks{};
};
// `bytes` holds a whole header of a known size, its size field first.
BmpInfoFields DecodeInfoHeader(std::span<const std::uint8_t> bytes);
// Colours in the table of an indexed picture (1, 4 or 8 bits): all
// 2^bitCount unless the header gives a smaller count.
std::uint32_t BmpColourCount(const BitmapInfoHeader& info);
// One colour-table entry: 4 bytes, or 3 (blue, green, red) after a core header.
RgbQuad DecodeColourEntry(const std::uint8_t* bytes, std::uint32_t entryBytes);

std::array<std::uint8_t, BMP_COLOUR_TABLE_8BIT> EncodeColourTable(const BmpColourTable& table);
// The entries held in `bytes` (4 bytes each, at most 256); the rest are black.
BmpColourTable DecodeColourTable(std::span<const std::uint8_t> bytes);

void WriteHeaders(TStream& stream, const BitmapFileHeader& file, const BitmapInfoHeader& info);

// Bytes in one stored row: width × bits, made up to a multiple of 32 bits.
constexpr std::uint64_t BmpRowStride(std::uint64_t width, std::uint32_t bitCount) {
    return ((width * bitCount + 31) >> 5) << 2;
}
