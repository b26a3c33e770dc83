#include "BmpPictureHeader.h"

#include "FileStream.h"
#include "PictureReader.h"

#include <limits>
#include <string>

namespace {

constexpr std::uint32_t CoreHeaderSize = 12;   // BITMAPCOREHEADER (OS/2 1.x)
constexpr std::uint32_t InfoHeaderSize = 40;   // BITMAPINFOHEADER
constexpr std::uint32_t MaskedHeaderSize = 52; // with the red, green, blue masks
constexpr std::uint32_t AlphaHeaderSize = 56;  // and the alpha mask
constexpr std::uint32_t V4HeaderSize = 108;    // BITMAPV4HEADER
constexpr std::uint32_t V5HeaderSize = 124;    // BITMAPV5HEADER

std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

void readAt(TFileStream& file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
    file.SetPosition(offset);
    if (file.Read(buffer, count) != count)
        throw EPictureFault("the file ends inside the BMP headers");
}

bool knownInfoSize(std::uint32_t size) {
    return size == InfoHeaderSize || size == MaskedHeaderSize || size == AlphaHeaderSize ||
           size == V4HeaderSize || size == V5HeaderSize;
}

void checkCompression(const BmpPictureHeader& h) {
    using C = BmpCompression;
    std::uint16_t bits = h.bitCount;
    switch (h.compression) {
    case C::None:
        if (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)
            return;
        throw EPictureFault("BMP pictures of " + std::to_string(bits) +
                            " bits a pixel are not supported");
    case C::Rle8:
        if (bits == 8)
            return;
        break;
    case C::Rle4:
        if (bits == 4)
            return;
        break;
    case C::BitFields:
        if (bits == 1)
            throw EPictureFault("Huffman-coded BMP pictures are not supported");
        [[fallthrough]];
    case C::AlphaBitFields:
        if (bits == 16 || bits == 32)
            return;
        break;
    case C::Jpeg:
        throw EPictureFault("a JPEG picture inside a BMP file is not supported");
    case C::Png:
        throw EPictureFault("a PNG picture inside a BMP file is not supported");
    default:
        throw EPictureFault("BMP compression " + std::to_string(std::uint32_t(h.compression)) +
                            " is not supported");
    }
    throw EPictureFault("BMP compression " + std::to_string(std::uint32_t(h.compression)) +
                        " does not go with " + std::to_string(bits) + " bits a pixel");
}

// Fills in the masks the format implies when the file gives none.
void defaultMasks(BmpPictureHeader& h) {
    bool given = h.compression == BmpCompression::BitFields ||
                 h.compression == BmpCompression::AlphaBitFields;
    if (given)
        return;
    if (h.bitCount == 16)
        h.masks = {0x7C00, 0x03E0, 0x001F, 0};
    else if (h.bitCount == 24 || h.bitCount == 32)
        h.masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
}

// Reads the info header after the file header; returns where the colour
// table starts.
std::uint64_t readInfoHeader(TFileStream& file, BmpPictureHeader& h) {
    std::uint8_t sizeBytes[4];
    readAt(file, BMP_FILEHDR_SIZE, sizeBytes, 4);
    std::uint32_t size = le32(sizeBytes);
    std::uint8_t b[V5HeaderSize] = {};
    std::int64_t width = 0, height = 0;
    if (size == CoreHeaderSize) {
        readAt(file, BMP_FILEHDR_SIZE, b, size);
        width = le16(b + 4);
        height = le16(b + 6);
        h.bitCount = le16(b + 10);
    } else if (knownInfoSize(size)) {
        readAt(file, BMP_FILEHDR_SIZE, b, size);
        width = std::int32_t(le32(b + 4));
        height = std::int32_t(le32(b + 8));
        h.bitCount = le16(b + 14);
        h.compression = BmpCompression(le32(b + 16));
        if (size >= MaskedHeaderSize)
            h.masks = {le32(b + 40), le32(b + 44), le32(b + 48), 0};
        if (size >= AlphaHeaderSize)
            h.masks[3] = le32(b + 52);
    } else {
        throw EPictureFault("a BMP info header of " + std::to_string(size) +
                            " bytes is not supported");
    }
    if (width < 0)
        throw EPictureFault("the BMP picture has a negative width");
    h.topDown = height < 0;
    h.width = std::uint32_t(width);
    h.height = std::uint32_t(height < 0 ? -height : height);
    CheckBpxSize(h.width, h.height);
    checkCompression(h);

    std::uint64_t end = BMP_FILEHDR_SIZE + std::uint64_t(size);
    if (size == InfoHeaderSize && h.compression == BmpCompression::BitFields) {
        readAt(file, end, b, 12);
        h.masks = {le32(b), le32(b + 4), le32(b + 8), 0};
        end += 12;
    } else if (size == InfoHeaderSize && h.compression == BmpCompression::AlphaBitFields) {
        readAt(file, end, b, 16);
        h.masks = {le32(b), le32(b + 4), le32(b + 8), le32(b + 12)};
        end += 16;
    }
    if (h.compression == BmpCompression::BitFields && size < AlphaHeaderSize)
        h.masks[3] = 0;
    defaultMasks(h);
    // The colour count follows the header fields read above.
    if (h.Indexed()) {
        std::uint32_t count = 1u << h.bitCount;
        if (size != CoreHeaderSize && le32(b + 32) != 0 && le32(b + 32) < count)
            count = le32(b + 32);
        std::uint32_t entryBytes = size == CoreHeaderSize ? 3 : 4;
        std::vector<std::uint8_t> table(std::size_t(count) * entryBytes);
        file.SetPosition(end);
        if (file.Read(table.data(), table.size()) != table.size())
            throw EPictureFault("the file ends inside the BMP colour table");
        h.colourTable.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = table.data() + std::size_t(i) * entryBytes;
            h.colourTable[i] = {e[0], e[1], e[2], 0};
        }
        end += table.size();
    }
    return end;
}

} // namespace

BmpPictureHeader ReadBmpPictureHeader(TFileStream& file) {
    BmpPictureHeader h;
    std::uint8_t fileHeader[BMP_FILEHDR_SIZE];
    readAt(file, 0, fileHeader, sizeof fileHeader);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        throw EPictureFault("not a BMP picture");
    std::uint64_t tableEnd = readInfoHeader(file, h);
    h.pixelEnd = file.Size();
    h.pixelOffset = le32(fileHeader + 10);
    if (h.pixelOffset == 0)
        h.pixelOffset = tableEnd; // some writers leave it out
    if (h.pixelOffset < BMP_FILEHDR_SIZE + CoreHeaderSize || h.pixelOffset > h.pixelEnd)
        throw EPictureFault("the BMP pixel data offset " + std::to_string(h.pixelOffset) +
                            " lies outside the file");
    bool rle = h.compression == BmpCompression::Rle8 || h.compression == BmpCompression::Rle4;
    if (!rle && h.width && h.height) {
        std::uint64_t stride = BmpRowStride(h.width, h.bitCount);
        std::uint64_t lastRow = (std::uint64_t(h.width) * h.bitCount + 7) / 8;
        if (h.pixelOffset + stride * (h.height - 1) + lastRow > h.pixelEnd)
            throw EPictureFault("the file is truncated: it is too short for its " +
                                std::to_string(h.width) + " x " + std::to_string(h.height) +
                                " pixels");
    }
    return h;
}
