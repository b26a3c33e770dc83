#pragma once
// Format_BPX: the current palette, palette files, and the conversion of BPX
// images (a 16-bit width, a 16-bit height, then one palette index a pixel,
// top row first) into complete 8-bit BMP images.

#include "BmpLayout.h"
#include "BpxHeader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

class TStream;

// One colour, a BMP colour-table entry: Blue, Green, Red, and Reserved (0
// after every load).
using TPaletteEntry = RgbQuad;

using TPalette = std::array<TPaletteEntry, 256>;
static_assert(sizeof(TPalette) == BMP_COLOUR_TABLE_8BIT);

// The current palette, indexed by pixel value; all black until a load.
extern TPalette Palette;

// The 54 header bytes every conversion writes: the fixed fields are set at
// start-up, the per-image ones (file size, width, height, image size) in each
// conversion's own copy (BMPHeaderFor).
struct TBMPHeader {
    BitmapFileHeader File;
    BitmapInfoHeader Info;
};
extern TBMPHeader BMPHeader;

constexpr std::uint32_t PalFileSize = 768; // 256 colour triples

// Reads a palette file into Dest. Reverse: the triples are red, green, blue
// (otherwise blue, green, red). False, with Dest untouched, when no such file
// exists; EFOpenError when it exists but cannot be opened, EReadError (with
// the system's reason) when it cannot be read. A short file changes only the
// bytes it holds; bytes past 768 are not used.
// A well-formed JASC-PAL or RIFF palette (recognised by its content) gives its
// colours to entries 0, 1, 2, ...; without Reverse, red and blue exchanged.
// A file that begins like one of them but breaks its format is raw triples.
bool LoadPalette(const std::string& FileName, bool Reverse, TPalette& Dest);

// Converts a BPX file into a BMP image written into Stream from offset 0,
// coloured with Palette, and leaves Stream at offset 0. False, with Stream
// untouched, when the file's size is not 4 + width × height. EFOpenError when
// the file cannot be opened; the stream's own errors escape as well.
// Conversions may run on several threads at once, as long as no palette is
// loaded meanwhile.
bool BPXToBMP(const std::string& FileName, TStream& Stream);
// As above, coloured with `palette`: for conversions that run while the
// palette in effect may change.
bool BPXToBMP(const std::string& FileName, TStream& Stream, const TPalette& palette);

// The 54 header bytes BPXToBMP writes for an image of this size, without
// touching BMPHeader.
TBMPHeader BMPHeaderFor(const BpxHeader& image);

namespace Format_BPX {

// The palettes' folder, relative to the working directory, and the default
// palette in it. Their letter case is not significant.
inline constexpr char PaletteFolderName[] = "Pal";
inline constexpr char DefaultPaletteFileName[] = "003W.PAL";

namespace detail {
// "folder/name" made at compile time.
template <std::size_t FolderSize, std::size_t NameSize>
constexpr std::array<char, FolderSize + NameSize> folderAndName(const char (&folder)[FolderSize],
                                                                const char (&name)[NameSize]) {
    std::array<char, FolderSize + NameSize> path{};
    std::copy_n(folder, FolderSize - 1, path.begin());
    path[FolderSize - 1] = '/';
    std::copy_n(name, NameSize, path.begin() + FolderSize);
    return path;
}
inline constexpr auto DefaultPalettePath = folderAndName(PaletteFolderName, DefaultPaletteFileName);
} // namespace detail

// The default palette's path, "Pal/003W.PAL".
inline constexpr const char* DefaultPaletteName = detail::DefaultPalettePath.data();

// Start-up: the palette all black, then the default palette read over it
// (red, green, blue), then the header template's fixed fields. The open error
// of a default palette that exists but cannot be opened escapes; the palette
// is all black then. True when the default palette was found and read.
bool Initialization();
void Finalization();

} // namespace Format_BPX
