#pragma once
// Colours read from a palette file and how they go into a palette: the
// placement every palette format shares, whatever the file's layout.

#include "Format_BPX.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Colours in index order, entry 0 first, red, green and blue as the file
// defines them; Reserved is 0. At most 256.
using PaletteColours = std::vector<TPaletteEntry>;

inline constexpr std::size_t MaxPaletteColours = 256;

// Puts the colours into entries 0, 1, 2, ... of Dest. Reverse false (the
// byte-order box cleared) exchanges red and blue, as it does for raw files.
// Entries past the colours keep what they had; every reserved byte becomes 0.
void PutColours(const PaletteColours& colours, bool Reverse, TPalette& Dest);

// Raw triples: byte 3i + k of `bytes` goes to entry i, red, green, blue for
// k = 0, 1, 2 with Reverse, blue, green, red without. Only the first 768
// bytes count; bytes past the end leave their target as it was; every
// reserved byte becomes 0.
void PutRawTriples(std::span<const std::uint8_t> bytes, bool Reverse, TPalette& Dest);
