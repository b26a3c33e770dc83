#pragma once
// Adobe colour tables (.act): 256 triples red, green, blue, 768 bytes; or 772
// bytes, whose last 4 give the number of colours in use (16-bit big-endian,
// 1 to 256) and the index of the transparent colour (16-bit big-endian,
// 0xFFFF for none; a palette of ours has no transparency, so it is not kept).

#include "PaletteColours.h"

#include <array>
#include <optional>
#include <span>
#include <string>

inline constexpr std::size_t ActTableBytes = 768;
inline constexpr std::size_t ActFileWithCountBytes = 772;

// The colours in use. Empty otherwise, with `fault` saying where and what:
// "offset 768: a colour count of 300, over 256".
std::optional<PaletteColours> ParseActPalette(std::span<const std::uint8_t> bytes,
                                              std::string& fault);

// The 256 colours as a 768-byte colour table.
std::array<std::uint8_t, ActTableBytes> ActPaletteBytes(const TPalette& palette);
