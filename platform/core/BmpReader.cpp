#include "BmpReader.h"

#include "Exceptions.h"
#include "LittleEndian.h"
#include "MemoryStream.h"
#include "Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Where the pixel rows come from and how many bytes of them the stream gives.
struct PixelSection {
    std::uint64_t stride = 0;   // bytes in one row, pad bytes included
    std::uint64_t size = 0;     // stride × height
    std::uint64_t supplied = 0; // bytes read from the stream; the rest are zero
};

void readFileHeader(TStream& stream) {
    std::array<std::uint8_t, BMP_FILEHDR_SIZE> bytes{};
    stream.ReadBuffer(bytes.data(), bytes.size());
    // The file size and pixel offset are not used: the colour table follows
    // the headers at once and the pixels follow the table.
    if (DecodeFileHeader(bytes).signature != BMP_SIGNATURE)
        throw EInvalidGraphic();
}

void validateInfoHeader(const BitmapInfoHeader& h) {
    bool supported =
        h.planes == 1 && h.bitCount == 8 && h.compression == 0 && h.clrUsed <= BMP_COLOURS_8BIT;
    // A negative height (rows stored top row first) is never written by this
    // program and is refused; so are empty and negative widths.
    bool sized = h.width > 0 && h.height > 0;
    if (!supported || !sized)
        throw EInvalidGraphic();
}

BitmapInfoHeader readInfoHeader(TStream& stream) {
    std::array<std::uint8_t, BMP_INFOHDR_SIZE> bytes{};
    // The header's own size tells its kind; nothing else is read for another kind.
    // Only the 40-byte header is taken: the kind this program writes.
    stream.ReadBuffer(bytes.data(), 4);
    if (ReadU32LE(bytes.data()) != BMP_INFOHDR_SIZE)
        throw EInvalidGraphic();
    stream.ReadBuffer(bytes.data() + 4, bytes.size() - 4);
    BitmapInfoHeader info = DecodeInfoHeader(bytes).info;
    validateInfoHeader(info);
    return info;
}

BmpColourTable readColourTable(TStream& stream, const BitmapInfoHeader& info) {
    std::array<std::uint8_t, BMP_COLOUR_TABLE_8BIT> bytes{};
    std::size_t count = BmpColourCount(info); // clrUsed checked: at most 256
    stream.ReadBuffer(bytes.data(), count * 4);
    return DecodeColourTable(std::span(bytes.data(), count * 4));
}

std::uint64_t bytesLeft(const TStream& stream) {
    std::uint64_t size = stream.Size();
    return size > stream.Position() ? size - stream.Position() : 0;
}

PixelSection planPixels(const BitmapInfoHeader& info, std::uint64_t available) {
    PixelSection p;
    p.stride = BmpRowStride(static_cast<std::uint64_t>(info.width), 8);
    p.size = p.stride * static_cast<std::uint64_t>(info.height); // both below 2^32: no overflow
    // The file written back must state its size in 32 bits.
    if (p.size > std::numeric_limits<std::uint32_t>::max() - BMP_PIXELS_OFFSET_8BIT)
        throw EInvalidGraphic();
    std::uint64_t claimed = info.sizeImage == 0 ? p.size : info.sizeImage;
    p.supplied = std::min({claimed, p.size, available});
    if (p.size - p.supplied > std::max(p.supplied, BMP_ZERO_FILL_ALLOWANCE))
        throw EInvalidGraphic();
    return p;
}

MallocBuffer allocatePixels(const Bmp8Image& image, std::uint64_t size) {
    void* memory = size <= std::numeric_limits<std::size_t>::max()
                       ? std::malloc(static_cast<std::size_t>(size))
                       : nullptr;
    if (memory == nullptr)
        throw EOutOfMemory("Out of memory: " + std::to_string(size) + " bytes for a " +
                           std::to_string(image.width) + " x " + std::to_string(image.height) +
                           " bitmap");
    return MallocBuffer(static_cast<std::uint8_t*>(memory));
}

// Memory holds the rows in the stream's order, bottom row first, so the
// section is one run of bytes. Rows the stream does not reach, the top ones,
// are zero. Read in pieces: a system read moves at most 2 GB at a time.
void readRows(TStream& stream, const PixelSection& p, std::uint8_t* pixels) {
    constexpr std::uint64_t piece = std::uint64_t(1) << 26;
    for (std::uint64_t done = 0; done < p.supplied; done += piece)
        stream.ReadBuffer(pixels + done,
                          static_cast<std::size_t>(std::min(piece, p.supplied - done)));
    std::memset(pixels + p.supplied, 0, static_cast<std::size_t>(p.size - p.supplied));
}

// The headers and colour table read and checked, and the plan of the pixels.
struct Prepared {
    Bmp8Image image;
    PixelSection section;
};

Prepared readUpToPixels(TStream& stream) {
    readFileHeader(stream);
    BitmapInfoHeader info = readInfoHeader(stream);
    Prepared p;
    p.image.colours = readColourTable(stream, info);
    p.section = planPixels(info, bytesLeft(stream));
    p.image.width = info.width;
    p.image.height = info.height;
    p.image.stride = static_cast<std::size_t>(p.section.stride);
    p.image.xPelsPerMeter = info.xPelsPerMeter;
    p.image.yPelsPerMeter = info.yPelsPerMeter;
    p.image.clrImportant = info.clrImportant;
    return p;
}

Bmp8Image readPixels(TStream& stream, Prepared p) {
    p.image.storage = allocatePixels(p.image, p.section.size);
    readRows(stream, p.section, p.image.storage.get());
    return std::move(p.image);
}

} // namespace

Bmp8Image ReadBmp8Image(TStream& stream) {
    return readPixels(stream, readUpToPixels(stream));
}

Bmp8Image TakeBmp8Image(TMemoryStream& stream) {
    Prepared p = readUpToPixels(stream);
    if (p.section.supplied != p.section.size)
        return readPixels(stream, std::move(p));
    p.image.pixelOffset = static_cast<std::size_t>(stream.Position());
    p.image.storage = stream.Release();
    return std::move(p.image);
}
