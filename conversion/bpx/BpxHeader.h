#pragma once
// The 4-byte header of a BPX file: a 16-bit width and a 16-bit height,
// little-endian, then width × height index bytes, top row first. The format
// has no signature: a file is a BPX image when its size is exactly what its
// header says, and every reader checks that the same way, here.

#include <cstdint>
#include <span>

class TStream;

struct BpxHeader {
    static constexpr std::uint32_t Size = 4; // bytes before the first pixel
    // The largest width or height: the header holds 16-bit sizes.
    static constexpr std::uint32_t MaxSide = 65535;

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

// Why a file cannot be a BPX image.
enum class BpxFault {
    None,
    ShorterThanHeader, // fewer than 4 bytes
    SizeDoesNotMatch,  // other than 4 + width × height bytes
};

// A file's header, or why the file is no BPX image. A picture without pixels
// is a BPX image: the readers that cannot show one refuse it themselves.
struct BpxHeaderCheck {
    BpxHeader header; // what the first 4 bytes say, when the file has them
    BpxFault fault = BpxFault::None;

    explicit operator bool() const { return fault == BpxFault::None; }
};

// Checks a file from its first bytes (`start`, all 4 header bytes when the
// file has them) and its size in bytes.
BpxHeaderCheck CheckBpxHeader(std::span<const std::uint8_t> start, std::uint64_t fileSize);

// Reads the header at the start of `file` and checks it against the
// stream's size; the stream is left after what was read. A stream that
// fails to give the 4 bytes counts as shorter than the header.
BpxHeaderCheck ReadBpxHeader(TStream& file);
