#pragma once
// RIFF palettes: a RIFF file of form type "PAL " whose "data" chunk holds a
// LOGPALETTE: a 16-bit version, a 16-bit number of entries, then one
// 4-byte palPalEntry per colour (red, green, blue, flags). All numbers are
// little-endian; chunks are padded to an even length.

#include "PaletteColours.h"

#include <optional>
#include <span>
#include <vector>

// A RIFF palette of 256 colours is 1,048 bytes; other chunks may come with
// it, but a file past this is no palette of ours.
inline constexpr std::size_t MaxRiffPaletteBytes = 64 * 1024;

// The colours of a well-formed RIFF palette of at most 256 colours; empty for
// anything else: another form type, a RIFF size past the file's end, a chunk
// past the RIFF's end, no "data" chunk, a "data" chunk shorter than its
// entries, more than 256 entries, a file over MaxRiffPaletteBytes. The flags
// of each entry are not kept. Bytes after the RIFF's end are ignored.
std::optional<PaletteColours> ParseRiffPalette(std::span<const std::uint8_t> bytes);

// True when `head` (the file's first 12 bytes or more) begins like a RIFF
// palette: "RIFF", a size, "PAL ".
bool BeginsLikeRiffPalette(std::span<const std::uint8_t> head);

// The 256 colours as a RIFF palette of the "data" chunk alone, version 0x0300,
// every entry's flags 0: 1,048 bytes.
std::vector<std::uint8_t> RiffPaletteBytes(const TPalette& palette);
