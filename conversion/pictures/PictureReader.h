#pragma once
// A BMP or PNG picture read row by row, top row first, so that turning it
// into a BPX image never needs the whole picture in memory.

#include "Exceptions.h"
#include "Format_BPX.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFileStream;

// A fault of the picture itself (unsupported, truncated, corrupt, too
// large); the message is the reason, without the file's name.
class EPictureFault : public Exception {
public:
    using Exception::Exception;
};

// EPictureFault naming the size when the picture is larger than a BPX image.
void CheckBpxSize(std::uint64_t width, std::uint64_t height);

struct PictureLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool indexed = false;                   // rows of indices, else of red, green, blue, alpha
    std::vector<TPaletteEntry> colourTable; // indexed: the picture's colours (at most 256)
    std::array<std::uint8_t, 256> alpha{};  // indexed: each index's alpha (a PNG's tRNS)
};

class PictureReader {
public:
    virtual ~PictureReader() = default;
    PictureReader() = default;
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    const PictureLayout& Layout() const { return layout_; }
    // The next row: `width` indices, or `width` × 4 bytes (red, green, blue,
    // alpha). EPictureFault when the picture turns out corrupt.
    virtual void ReadRow(std::uint8_t* row) = 0;
    // After the last row: checks what follows the rows in the file.
    virtual void Finish() {}
    // Starts again at the top row.
    virtual void Rewind() = 0;

protected:
    PictureLayout layout_;
};

// Opens a BMP or PNG picture, recognised by its first bytes, and reads its
// headers. EFOpenError when the file cannot be opened; EPictureFault when it
// is not a picture we can read.
std::unique_ptr<PictureReader> OpenPicture(const std::string& fileName);

std::unique_ptr<PictureReader> OpenBmpPicture(std::unique_ptr<TFileStream> file);
std::unique_ptr<PictureReader> OpenPngPicture(std::unique_ptr<TFileStream> file);
