#pragma once
// bpxconv's palette files: -p PALETTE read in the format its name and content
// give (with --bgr and --vga6), and --palette-out FILE written in the format
// its name gives.

#include "Arguments.h"
#include "Format_BPX.h"

#include <string>

// Reads options.palette over `dest`:
//   .gpl  a GIMP palette        .act  an Adobe colour table
//   .png  an indexed PNG's colour table   .bmp  an 8-bit BMP's colour table
//   other names: as the viewer reads palette files (JASC-PAL and RIFF
//   palettes by content, otherwise raw triples), or with --vga6 raw triples
//   of 6-bit values.
// Extensions are matched without regard to letter case. --bgr exchanges red
// and blue for every format, as the viewer's cleared byte-order box does.
// Empty, or what is wrong, the file's name first ("x.act: offset 768: ...").
// A file that cannot be opened raises EFOpenError.
std::string ReadPaletteFile(const ConvertOptions& options, TPalette& dest);

// True when the extension of `name` is one --palette-out writes: .pal (768
// bytes red, green, blue), .gpl, .act (768 bytes), .png (a 256 × 256 swatch
// picture, 16 × 16 squares, index 0 at the top left, row by row).
bool IsPaletteOutName(const std::string& name);

// Writes the palette to `name` atomically. Empty, or what is wrong, the
// file's name first.
std::string WritePaletteFile(const std::string& name, const TPalette& palette, bool syncToDisk);
