#pragma once
// Palette files as a whole: read in every format we know, chosen by the
// file's name and then by its content, and written in the format a name
// gives. One place for bpxconv's -p and --palette-out and for the viewer.

#include "Format_BPX.h"

#include <optional>
#include <string>

struct PaletteReadOptions {
    // Raw triples are blue, green, red; every other format has red and blue
    // exchanged, as the viewer's cleared byte-order box does.
    bool blueFirst = false;
    // Raw triples hold 6-bit values (0 to 63), each v read as
    // (v << 2) | (v >> 4) so that 63 gives 255; only for .pal and other names
    // that are no format of their own.
    bool vga6 = false;
};

// What became of reading or writing a palette file.
struct PaletteFileResult {
    // Empty when it went well; otherwise what is wrong, naming the file
    // ("x.act: offset 768: a colour count of 300, not 1 to 256").
    std::string reason;

    bool Ok() const { return reason.empty(); }
};

// Reads the palette file over `dest`, which stays as it was when the file
// cannot be read. By extension, letter case ignored:
//   .gpl  a GIMP palette       .act  an Adobe colour table
//   .png  an indexed PNG's colour table   .bmp  an 8-bit BMP's colour table
// Any other name (.pal above all) by content: a well-formed JASC-PAL, RIFF or
// GIMP palette, or indexed PNG or 8-bit BMP picture, is read as such; every
// other file as raw triples, as LoadPalette reads it (so a file that only
// begins like one of them is raw too, and no such file is ever refused).
// With options.vga6 such a name is always raw triples of 6-bit values.
// A missing file, a folder, one that cannot be opened or read, or one that
// breaks the format its name gives, is a reason.
PaletteFileResult ReadPaletteFile(const std::string& path, const PaletteReadOptions& options,
                                  TPalette& dest);

// True when WritePaletteFile writes a file of this name: .pal and .act (the
// same 768 bytes, red, green, blue), .gpl (a GIMP palette named after the
// file), .png (a 256 × 256 indexed swatch picture: 16 × 16 squares, index 0 at
// the top left, row by row); letter case ignored.
bool IsWritablePaletteName(const std::string& path);

// Writes the palette in the format its name gives, replacing an existing
// file as TReplacingFileStream does (whole or not at all, but for a file that
// must be overwritten in place); `syncToDisk` forces it to disk before it is
// put in place. A name of no format it writes is a reason; nothing is made.
PaletteFileResult WritePaletteFile(const std::string& path, const TPalette& palette,
                                   bool syncToDisk);

// The formats a palette is written in.
enum class PaletteWriteFormat {
    RawRgb, // 768 bytes, red, green, blue: the game's files, read with the box ticked
    RawBgr, // 768 bytes, blue, green, red: read as such with the box cleared or --bgr
    Jasc,   // JASC-PAL text, lines ending in CR LF
    Riff,   // a RIFF palette, 1,048 bytes
    Gimp,   // a GIMP palette named after the file
    Act,    // an Adobe colour table: the same 768 bytes as RawRgb
    Png,    // the swatch picture
};

// The format WritePaletteFile gives a name of its own: .pal RawRgb, .gpl
// Gimp, .act Act, .png Png (letter case ignored); none for any other name.
std::optional<PaletteWriteFormat> PaletteWriteFormatByName(const std::string& path);

// True when ReadPaletteFile reads a file of this name written in `format`
// back: a .gpl, .act or .png name only in its own format (an .act also as
// RawRgb, the same bytes); .pal and names of no format of their own in any
// format, by content; a .bmp name in none.
bool NameTakesPaletteFormat(const std::string& path, PaletteWriteFormat format);

// Writes the palette in `format` whatever the name says, as the other
// WritePaletteFile does. A name that NameTakesPaletteFormat refuses is a
// reason; nothing is made.
PaletteFileResult WritePaletteFile(const std::string& path, const TPalette& palette,
                                   PaletteWriteFormat format, bool syncToDisk);

// The format to save a palette file in again so that it keeps its format: a
// .gpl, .act or .png name's own; otherwise as the viewer's list reads it
// (LoadPalette): a well-formed JASC-PAL or RIFF palette, else raw triples
// (RawRgb), also for a file that cannot be read.
PaletteWriteFormat ViewerPaletteFormat(const std::string& path);
