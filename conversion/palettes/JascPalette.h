#pragma once
// JASC-PAL text palettes:
//   JASC-PAL
//   0100
//   <number of colours>
//   <red> <green> <blue>     one line per colour, 0 to 255 each
// Lines end with CR LF or LF.

#include "PaletteColours.h"

#include <optional>
#include <span>
#include <string>

// A JASC-PAL file of 256 colours is about 3 KB; anything past this is no
// palette of ours.
inline constexpr std::size_t MaxJascPaletteBytes = 64 * 1024;

// The colours of a well-formed JASC-PAL file of at most 256 colours; empty
// for anything else: another signature or version, a count that its colour
// lines do not match, a value over 255, a file over MaxJascPaletteBytes.
// Blank lines may follow the colours.
std::optional<PaletteColours> ParseJascPalette(std::span<const std::uint8_t> bytes);

// True when `head` (the file's first bytes) begins with the JASC-PAL signature.
bool BeginsLikeJascPalette(std::span<const std::uint8_t> head);

// The 256 colours as a JASC-PAL file, lines ending in CR LF as paint programs
// write them.
std::string JascPaletteText(const TPalette& palette);
