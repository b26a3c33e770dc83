#include "BmpReader.h"

#include "Exceptions.h"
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
    if (DecodeFileHeader(bytes).signature != std::array<std::uint8_t, 2>{'B', 'M'})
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
    stream.ReadBuffer(bytes.data(), 4);
    if (DecodeInfoHeader(bytes).size != BMP_INFOHDR_SIZE)
        throw EInvalidGraphic();
    stream.ReadBuffer(bytes.data() + 4, bytes.size() - 4);
    BitmapInfoHeader info = DecodeInfoHeader(bytes);
    validateInfoHeader(info);
    return info;
}

BmpColourTable readColourTable(TStream& stream, const BitmapInfoHeader& info) {
    std::array<std::uint8_t, BMP_COLOUR_TABLE_8BIT> bytes{};
    std::size_t count = info.clrUsed == 0 ? BMP_COLOURS_8BIT : info.clrUsed;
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

PixelBuffer allocatePixels(const BitmapInfoHeader& info, std::uint64_t size) {
    void* memory = size <= std::numeric_limits<std::size_t>::max()
                       ? std::malloc(static_cast<std::size_t>(size))
                       : nullptr;
    if (memory == nullptr)
        throw EOutOfMemory("Out of memory: " + std::to_string(size) + " bytes for a " +
                           std::to_string(info.width) + " x " + std::to_string(info.height) +
                           " bitmap");
    return PixelBuffer(static_cast<std::uint8_t*>(memory));
}

// The stream holds the bottom row first; memory holds the top row first.
// Rows the stream does not reach, the top ones, are zero.
void readRows(TStream& stream, const PixelSection& p, std::uint64_t height, std::uint8_t* pixels) {
    for (std::uint64_t done = 0; done < p.supplied; done += p.stride) {
        std::uint64_t y = height - 1 - done / p.stride;
        auto count = static_cast<std::size_t>(std::min(p.stride, p.supplied - done));
        stream.ReadBuffer(pixels + y * p.stride, count);
    }
    std::uint64_t partial = p.supplied % p.stride;
    std::uint64_t untouchedRows = height - p.supplied / p.stride - (partial != 0 ? 1 : 0);
    std::uint8_t* firstReached = pixels + untouchedRows * p.stride;
    std::memset(pixels, 0, static_cast<std::size_t>(untouchedRows * p.stride));
    if (partial != 0)
        std::memset(firstReached + partial, 0, static_cast<std::size_t>(p.stride - partial));
}

} // namespace

Bmp8Image ReadBmp8Image(TStream& stream) {
    readFileHeader(stream);
    BitmapInfoHeader info = readInfoHeader(stream);
    Bmp8Image image;
    image.colours = readColourTable(stream, info);
    PixelSection section = planPixels(info, bytesLeft(stream));
    image.pixels = allocatePixels(info, section.size);
    readRows(stream, section, static_cast<std::uint64_t>(info.height), image.pixels.get());
    image.width = info.width;
    image.height = info.height;
    image.stride = static_cast<std::size_t>(section.stride);
    image.xPelsPerMeter = info.xPelsPerMeter;
    image.yPelsPerMeter = info.yPelsPerMeter;
    image.clrImportant = info.clrImportant;
    return image;
}
