#pragma once
// Reading an 8-bit Windows bitmap from a stream, in stages: the file header,
// the information header (every field checked before anything is
// allocated), the colour table, then the pixel rows.

#include "BmpLayout.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

class TStream;

struct FreeBytes {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using PixelBuffer = std::unique_ptr<std::uint8_t[], FreeBytes>;

// An 8-bit picture in memory. The rows run from the top row down, each
// `stride` bytes long: the row length of the file, pad bytes included, so
// that any run of rows can be handed to a painter as it is.
struct Bmp8Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t stride = 0;
    BmpColourTable colours{};
    // Header fields kept as loaded, for writing the picture back.
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrImportant = 0;
    PixelBuffer pixels; // stride × height bytes; empty picture when null
};

// The most zero bytes a load may add beyond those the stream supplies, when
// that is more than the bytes supplied: a short pixel section still loads,
// but a header cannot make a few bytes claim gigabytes.
constexpr std::uint64_t BMP_ZERO_FILL_ALLOWANCE = 1 << 20;

// Reads a BMP file from the stream's position to its end. Throws
// EInvalidGraphic for anything but an uncompressed 8-bit bottom-up picture
// with a BITMAPINFOHEADER, or one too large to be written back as a BMP file;
// the stream's EReadError when it ends inside the headers or the colour
// table; EOutOfMemory when the pixels find no room. Pixel bytes missing at
// the stream's end are zero.
Bmp8Image ReadBmp8Image(TStream& stream);
