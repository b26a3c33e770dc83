#pragma once
// Reading an 8-bit Windows bitmap from a stream, in stages: the file header,
// the information header (every field checked before anything is
// allocated), the colour table, then the pixel rows.

#include "BmpLayout.h"
#include "MallocBuffer.h"

#include <cstdint>

class TMemoryStream;
class TStream;

// An 8-bit picture in memory. The rows lie as a BMP file stores them: the
// bottom row first, each `stride` bytes long, pad bytes included. So a whole
// BMP file image in memory can become the picture's storage as it is.
struct Bmp8Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t stride = 0;
    BmpColourTable colours{};
    // Header fields kept as loaded, for writing the picture back.
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrImportant = 0;
    // The rows start `pixelOffset` bytes into `storage`: 0 when they were
    // read into storage of their own, the offset of the pixel section when
    // the storage is a whole file image taken over from a memory stream.
    MallocBuffer storage; // empty picture when null
    std::size_t pixelOffset = 0;

    const std::uint8_t* bottomRow() const { return storage.get() + pixelOffset; }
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

// The same load from a memory stream. When the stream holds every pixel byte
// from its position on, the picture takes the stream's memory as its
// storage instead of a copy, and the stream is left empty; otherwise the
// rows are read as ReadBmp8Image reads them. Errors as ReadBmp8Image; on an
// error the stream keeps its bytes.
Bmp8Image TakeBmp8Image(TMemoryStream& stream);
