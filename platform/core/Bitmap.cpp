/*
 * Holds one 8-bit picture and turns it back into BMP bytes. Loading replaces the whole image_ with
 * what the reader returns; saving builds fresh headers, then writes them, a full 256-entry colour
 * table and the rows. SaveToFile runs the same SaveToStream on a replacing file stream and commits
 * only once every row is written.
 */
#include "Bitmap.h"

#include "Exceptions.h"
#include "ReplacingFileStream.h"
#include "Stream.h"

namespace {

struct BmpHeaders {
    BitmapFileHeader file;
    BitmapInfoHeader info;
};

// A 5 x 2 picture has a stride of 8, so 16 pixel bytes and a file size of 1078 + 16 = 1094.
BmpHeaders headersFor(const Bmp8Image& image) {
    // Fits in 32 bits with the headers: the load refuses larger pictures.
    auto pixelBytes = static_cast<std::uint32_t>(image.stride * std::size_t(image.height));
    BmpHeaders h;
    h.file.fileSize = BMP_PIXELS_OFFSET_8BIT + pixelBytes;
    h.file.pixelOffset = BMP_PIXELS_OFFSET_8BIT;
    h.info.width = image.width;
    h.info.height = image.height;
    h.info.sizeImage = pixelBytes;
    h.info.xPelsPerMeter = image.xPelsPerMeter;
    h.info.yPelsPerMeter = image.yPelsPerMeter;
    h.info.clrUsed = BMP_COLOURS_8BIT;
    h.info.clrImportant = image.clrImportant;
    return h;
}

} // namespace

const std::uint8_t* TBitmap::ScanLine(int y) const {
    if (y < 0 || y >= image_.height)
        throw Exception("Scan line index out of range");
    // With height 3, row 0 lies two strides above bottomRow() and row 2 at bottomRow() itself.
    return image_.bottomRow() + std::size_t(image_.height - 1 - y) * image_.stride;
}

void TBitmap::LoadFromStream(TStream& stream) {
    // A throw in the reader comes before the assignment, which leaves image_ untouched.
    image_ = ReadBmp8Image(stream);
}

void TBitmap::TakeFromStream(TMemoryStream& stream) {
    image_ = TakeBmp8Image(stream);
}

void TBitmap::SetColourTable(const BmpColourTable& colours) {
    if (!Empty())
        image_.colours = colours;
}

void TBitmap::SaveToStream(TStream& stream) const {
    if (Empty())
        return;
    BmpHeaders h = headersFor(image_);
    stream.Reserve(stream.Position() + h.file.fileSize);
    WriteHeaders(stream, h.file, h.info);
    auto table = EncodeColourTable(image_.colours);
    stream.WriteBuffer(table.data(), table.size());
    for (int y = image_.height - 1; y >= 0; --y) // bottom row first, as held
        stream.WriteBuffer(ScanLine(y), image_.stride);
}

bool TBitmap::SaveToFile(const std::string& fileName) const {
    if (Empty())
        return false;
    TReplacingFileStream file(fileName);
    SaveToStream(file);
    file.Commit(true);
    return true;
}
