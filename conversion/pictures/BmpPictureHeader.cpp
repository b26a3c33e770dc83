/*
 * Reads a BMP file's headers from front to back into one BmpPictureHeader. The order matters: the
 * info header tells whether masks follow it and how large the colour table is, and each of those
 * two steps returns where its part ends. The last end serves as the pixel offset if the file gives
 * none. Unsupported or contradictory values, and files too short for what they announce, end in
 * EPictureFault.
 */
#include "BmpPictureHeader.h"

#include "FileStream.h"
#include "LittleEndian.h"
#include "PictureReader.h"

#include <limits>
#include <string>

namespace {

// Sets the position on each call, so callers need not care where the last read stopped.
void readAt(TFileStream& file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
    file.SetPosition(offset);
    if (file.Read(buffer, count) != count)
        throw EPictureFault("the file ends inside the BMP headers");
}

// Returns for the pairs of compression and depth that can be read. A `break` leads to the shared
// error at the end, for a known compression with the wrong depth, such as Rle8 with 4 bits.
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
    // Both kinds of bit fields need 16 or 32 bits; 24 bits fall out to the mismatch error.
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
    // Also replaces masks that a longer header carries without using bit fields. 0x7C00, 0x03E0
    // and 0x001F are five bits each; the alpha mask of 0 makes the picture opaque.
    if (h.bitCount == 16)
        h.masks = {0x7C00, 0x03E0, 0x001F, 0};
    else if (h.bitCount == 24 || h.bitCount == 32)
        h.masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
}

// Reads the info header after the file header and checks what it says of
// the picture.
BmpInfoFields readInfoHeader(TFileStream& file, BmpPictureHeader& h) {
    std::uint8_t b[BMP_LARGEST_INFOHDR_SIZE] = {};
    // The first four bytes hold the header's own size, which must be known before that many bytes
    // are read into `b`.
    readAt(file, BMP_FILEHDR_SIZE, b, 4);
    std::uint32_t size = ReadU32LE(b);
    if (!IsKnownInfoHeaderSize(size))
        throw EPictureFault("a BMP info header of " + std::to_string(size) +
                            " bytes is not supported");
    readAt(file, BMP_FILEHDR_SIZE, b, size);
    BmpInfoFields fields = DecodeInfoHeader(std::span(b, size));
    const BitmapInfoHeader& info = fields.info;
    h.bitCount = info.bitCount;
    h.compression = BmpCompression(info.compression);
    h.masks = fields.masks;
    if (info.width < 0)
        throw EPictureFault("the BMP picture has a negative width");
    // Widened to 64 bits so that the lowest 32-bit height, -2147483648, can be negated; the result
    // still fits the unsigned field.
    std::int64_t height = info.height;
    h.topDown = height < 0;
    h.width = std::uint32_t(info.width);
    h.height = std::uint32_t(height < 0 ? -height : height);
    CheckBpxSize(h.width, h.height);
    checkCompression(h);
    return fields;
}

// The masks a 40-byte header leaves to the 12 or 16 bytes after it; returns
// where they end.
std::uint64_t readMasksAfterHeader(TFileStream& file, std::uint32_t headerSize,
                                   BmpPictureHeader& h) {
    std::uint64_t end = BMP_FILEHDR_SIZE + std::uint64_t(headerSize);
    bool bitFields = h.compression == BmpCompression::BitFields;
    bool alphaBitFields = h.compression == BmpCompression::AlphaBitFields;
    // Longer headers hold the masks themselves. Here they start at 14 + 40 = 54 and end at 66, or
    // at 70 with alpha.
    if (headerSize == BMP_INFOHDR_SIZE && (bitFields || alphaBitFields)) {
        std::uint8_t b[16];
        std::size_t count = alphaBitFields ? 16 : 12;
        readAt(file, end, b, count);
        h.masks = {ReadU32LE(b), ReadU32LE(b + 4), ReadU32LE(b + 8),
                   alphaBitFields ? ReadU32LE(b + 12) : 0};
        end += count;
    }
    // So short a header has no alpha mask of its own with plain bit fields; 0 makes the pixels
    // opaque.
    if (bitFields && headerSize < BMP_ALPHAHDR_SIZE)
        h.masks[3] = 0;
    defaultMasks(h);
    return end;
}

// Reads the colour table of an indexed picture at `at`; returns where it ends.
std::uint64_t readColourTable(TFileStream& file, std::uint64_t at, const BitmapInfoHeader& info,
                              BmpPictureHeader& h) {
    // True colour has no table to read here, so the end of the masks is passed on unchanged.
    if (!h.Indexed())
        return at;
    std::uint32_t count = BmpColourCount(info);
    // The core header goes with entries of three bytes: 256 colours take 768 bytes there and 1024
    // after the other headers.
    std::uint32_t entryBytes = info.size == BMP_COREHDR_SIZE ? 3 : 4;
    std::vector<std::uint8_t> table(std::size_t(count) * entryBytes);
    file.SetPosition(at);
    if (file.Read(table.data(), table.size()) != table.size())
        throw EPictureFault("the file ends inside the BMP colour table");
    h.colourTable.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        h.colourTable[i] =
            DecodeColourEntry(table.data() + std::size_t(i) * entryBytes, entryBytes);
        h.colourTable[i].Reserved = 0; // not a colour: nothing we keep
    }
    return at + table.size();
}

} // namespace

BmpPictureHeader ReadBmpPictureHeader(TFileStream& file) {
    BmpPictureHeader h;
    std::array<std::uint8_t, BMP_FILEHDR_SIZE> fileBytes{};
    readAt(file, 0, fileBytes.data(), fileBytes.size());
    BitmapFileHeader fileHeader = DecodeFileHeader(fileBytes);
    if (fileHeader.signature != BMP_SIGNATURE)
        throw EPictureFault("not a BMP picture");
    BmpInfoFields fields = readInfoHeader(file, h);
    std::uint64_t masksEnd = readMasksAfterHeader(file, fields.info.size, h);
    std::uint64_t tableEnd = readColourTable(file, masksEnd, fields.info, h);
    // Taken from the real file length, not from a size stated in the headers.
    h.pixelEnd = file.Size();
    h.pixelOffset = fileHeader.pixelOffset;
    if (h.pixelOffset == 0)
        h.pixelOffset = tableEnd; // some writers leave it out
    // Pixels cannot start before the smallest pair of headers ends, at 14 + 12 = 26. An offset
    // equal to the file's end passes here, which suits a picture without pixels.
    if (h.pixelOffset < BMP_FILEHDR_SIZE + BMP_COREHDR_SIZE || h.pixelOffset > h.pixelEnd)
        throw EPictureFault("the BMP pixel data offset " + std::to_string(h.pixelOffset) +
                            " lies outside the file");
    // RLE rows have no fixed length, so the size test below cannot judge them; BmpRleRows finds
    // their faults when it walks the codes.
    bool rle = h.compression == BmpCompression::Rle8 || h.compression == BmpCompression::Rle4;
    // An empty picture needs no pixel data, and a height of 0 would make height - 1 wrap.
    if (!rle && h.width && h.height) {
        std::uint64_t stride = BmpRowStride(h.width, h.bitCount);
        // The last row may lack its padding: 3 x 2 pixels of 24 bits need 12 + 9 = 21 bytes, not
        // 24.
        if (h.pixelOffset + stride * (h.height - 1) + h.RowBytes() > h.pixelEnd)
            throw EPictureFault("the file is truncated: it is too short for its " +
                                std::to_string(h.width) + " x " + std::to_string(h.height) +
                                " pixels");
    }
    return h;
}
