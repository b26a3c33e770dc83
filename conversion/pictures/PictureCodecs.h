#pragma once
// Pictures in the formats image editors use, both ways: a BPX image written as
// an 8-bit indexed PNG, and a BMP or PNG picture turned back into a BPX image
// whose indices refer to the current palette.

#include "ColourMapping.h"
#include "Exceptions.h"
#include "Format_BPX.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TStream;

// A picture that cannot be written in the format asked for (a PNG picture
// has at least one row of at least one pixel), or libpng's refusal.
class EPictureWriteError : public Exception {
public:
    using Exception::Exception;
};

// Streams an 8-bit indexed PNG (colour type 3): IHDR, PLTE with the 256
// colours of `palette` in index order, tRNS when `transparent` is set (that
// index fully transparent, all others opaque), IDAT, IEND; nothing else.
// Rows are given top row first, `width` indices each. Stream errors escape;
// EPictureWriteError for a width or height of 0.
class PngIndexedWriter {
public:
    PngIndexedWriter(TStream& out, std::uint32_t width, std::uint32_t height,
                     const TPalette& palette, std::optional<std::uint8_t> transparent);
    ~PngIndexedWriter();
    PngIndexedWriter(const PngIndexedWriter&) = delete;
    PngIndexedWriter& operator=(const PngIndexedWriter&) = delete;

    void WriteRow(const std::uint8_t* indices);
    void Finish(); // after the last row

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Writes the BPX file as an indexed PNG coloured with `palette`. False, with
// `out` untouched, when the file is not a BPX image (its size does not match
// its header), as BPXToBMP. EFOpenError / EReadError for the input's faults;
// the output stream's errors escape as they are; EPictureWriteError for an
// image of width or height 0, which PNG cannot hold.
bool BPXToPNG(const std::string& fileName, TStream& out, const TPalette& palette,
              std::optional<std::uint8_t> transparent);

// Alpha is a property of the pixels only in true-colour pictures: there a
// pixel of alpha 0 needs `transparent`, and partial alpha is refused unless
// the mapping gives an alpha threshold. In a colour table it is not: indexed
// pictures are converted by their indices and colours as if the table had no
// alpha, except that with `transparent` the pixels of entries of alpha 0
// become that index (whatever the other options).
//
// The mapping's distance and allowed entries apply to both kinds of picture
// (an indexed picture's colours are mapped entry by entry; its indices are
// kept only when they are all allowed); its dither, alpha threshold and
// matte to true-colour pictures.
struct ToBpxOptions {
    const TPalette* palette = nullptr;       // nullptr: no palette at all
    bool keepIndices = false;                // copy indices whatever the colour table says
    bool nearest = false;                    // colours not in the palette: the nearest one
    std::optional<std::uint8_t> transparent; // what pixels of alpha 0 become (see above)
    ColourMapping mapping;                   // how colours are mapped into the palette
};

struct ToBpxResult {
    bool converted = false;
    std::string reason;                       // when not converted: why, without the file's name
    bool indicesCopiedWithoutPalette = false; // an indexed picture and no palette at all
    // Faults that another choice of options mends, for a program that asks
    // its user: colours missing from the palette (`nearest` maps them), with
    // how many there are and the first few as "#FF0000 at x 4, y 0"; and a
    // true-colour pixel of alpha 0 without `transparent`.
    std::uint64_t missingColours = 0;
    std::vector<std::string> missingExamples;
    bool transparentNeedsIndex = false;
    // A true-colour pixel of partial alpha, and no alpha threshold.
    bool partlyTransparent = false;
};

// Reads the BMP or PNG picture (recognised by its content) and writes the BPX
// image into `out`: 4-byte header, then width × height indices, top row first.
// Faults of the picture come back as `reason`; EFOpenError when the file
// cannot be opened; the output stream's errors escape as they are. A fault
// found part-way (a truncated file, a colour missing from the palette) may
// come after some bytes were written: write into a temporary file that is
// dropped unless `converted`. Indexed pictures whose colour table differs
// from the palette are checked whole before the first byte is written.
ToBpxResult PictureToBPX(const std::string& fileName, TStream& out, const ToBpxOptions& options);

// The colour table of an indexed PNG or an 8-bit BMP (recognised by content),
// up to 256 colours in index order; for palette files taken from pictures.
// An empty optional, with `reason` set, when the file is neither (any
// picture we cannot read, or a true-colour one); EFOpenError when it cannot
// be opened.
std::optional<std::vector<TPaletteEntry>> ReadPictureColourTable(const std::string& fileName,
                                                                 std::string& reason);
