#pragma once
// TBitmap: an 8-bit palette-indexed picture, loaded from and written as a
// BMP file. The rows are kept as the file stores them, bottom row first with
// the file's own row length, so that a BMP image built in memory becomes the
// picture without a copy.

#include "BmpReader.h"

#include <cstdint>
#include <string>

class TMemoryStream;
class TStream;

class TBitmap {
public:
    bool Empty() const { return !image_.storage; }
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
    // The same load, taking the stream's memory as the picture's storage
    // when the stream holds the whole picture; the stream is empty then.
    // Opening a large picture so costs one copy of it, not two.
    void TakeFromStream(TMemoryStream& stream);
    // Replaces the colour table; the pixels and header fields stay. The same
    // picture as writing the bitmap out, overwriting the colour table in the
    // written bytes and loading them back, without the two copies of the
    // picture that would take. Nothing happens to an empty bitmap.
    void SetColourTable(const BmpColourTable& colours);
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
