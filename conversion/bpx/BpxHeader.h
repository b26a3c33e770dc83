#pragma once
// The 4-byte header of a BPX file, for readers that take the file apart
// themselves (the thumbnailer, the Qt image plugin): a 16-bit width and a
// 16-bit height, little-endian, then width × height index bytes.

#include <cstdint>

struct BpxHeader {
    static constexpr std::uint32_t Size = 4; // bytes before the first pixel

    std::uint16_t width = 0;  // pixels per row
    std::uint16_t height = 0; // rows, the top row first

    // Decodes the header's 4 bytes.
    static BpxHeader FromBytes(const std::uint8_t (&bytes)[Size]);
    // The header's 4 bytes for a picture of this size.
    void ToBytes(std::uint8_t (&bytes)[Size]) const;

    // The size of the whole file: 4 + width × height, up to 4,294,836,229.
    std::uint64_t FileSize() const { return Size + PixelCount(); }
    std::uint64_t PixelCount() const { return std::uint64_t(width) * height; }
    // The byte offset of row y.
    std::uint64_t RowOffset(std::uint32_t y) const { return Size + std::uint64_t(y) * width; }
};
