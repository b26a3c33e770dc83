#pragma once
// TBitmap: an 8-bit palette-indexed picture, loaded from and written as a
// BMP file. The rows are kept top row first with the file's own row length,
// so a painter can wrap any run of rows as it is, without converting the
// whole picture.

#include "BmpReader.h"

#include <cstdint>
#include <string>

class TStream;

class TBitmap {
public:
    bool Empty() const { return !image_.pixels; }
    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    // Bytes from one row to the next: the width made up to a multiple of 4.
    std::size_t Stride() const { return image_.stride; }
    // Row y, counted from 0 at the top; Stride() bytes, pad bytes as loaded.
    const std::uint8_t* ScanLine(int y) const;
    const BmpColourTable& ColourTable() const { return image_.colours; }
    std::int32_t XPelsPerMeter() const { return image_.xPelsPerMeter; }
    std::int32_t YPelsPerMeter() const { return image_.yPelsPerMeter; }
    std::uint32_t ClrImportant() const { return image_.clrImportant; }

    // Reads a BMP file from the stream's position to its end and takes its
    // picture. On any error the picture held before stays. Errors:
    // EInvalidGraphic "Bitmap image is not valid", the stream's EReadError
    // when it ends inside the headers or the colour table, EOutOfMemory.
    void LoadFromStream(TStream& stream);
    // Writes the picture at the stream's position as a BMP file: 256 colours,
    // rows bottom row first. An empty bitmap writes nothing.
    void SaveToStream(TStream& stream) const;
    // Writes the BMP file as TReplacingFileStream does: an older file of that
    // name stays intact when the picture cannot be written completely
    // (EFCreateError, EWriteError), and one that may not be written is
    // refused. An empty bitmap writes nothing, creates no file and returns
    // false.
    bool SaveToFile(const std::string& fileName) const;

private:
    Bmp8Image image_;
};
