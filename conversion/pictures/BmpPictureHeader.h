#pragma once
// The headers of any BMP picture we turn into a BPX image, read and checked
// before a pixel is touched: the 12-byte core header or the 40-, 52-, 56-,
// 108- and 124-byte info headers, bit fields, colour table.

#include "Format_BPX.h"

#include <array>
#include <cstdint>
#include <vector>

class TFileStream;

enum class BmpCompression : std::uint32_t {
    None = 0,          // BI_RGB
    Rle8 = 1,          // BI_RLE8
    Rle4 = 2,          // BI_RLE4
    BitFields = 3,     // BI_BITFIELDS (Huffman 1D on a 1-bit OS/2 picture)
    Jpeg = 4,          // BI_JPEG
    Png = 5,           // BI_PNG
    AlphaBitFields = 6 // BI_ALPHABITFIELDS
};

struct BmpPictureHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false; // a negative height: the top row is stored first
    std::uint16_t bitCount = 0;
    BmpCompression compression = BmpCompression::None;
    std::array<std::uint32_t, 4> masks{};   // red, green, blue, alpha (true colour)
    std::vector<TPaletteEntry> colourTable; // 1, 4 and 8 bits
    std::uint64_t pixelOffset = 0;          // where the pixel data starts
    std::uint64_t pixelEnd = 0;             // where it ends at the latest (the file's end)

    bool Indexed() const { return bitCount <= 8; }
    // Bytes of pixels in one stored row, without the row's padding.
    std::uint64_t RowBytes() const { return (std::uint64_t(width) * bitCount + 7) / 8; }
};

// Reads and checks the headers of the BMP file; EPictureFault with the
// reason for anything we cannot read, including a picture larger than a BPX
// image and uncompressed rows that the file is too short to hold.
BmpPictureHeader ReadBmpPictureHeader(TFileStream& file);
