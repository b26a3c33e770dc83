#pragma once
// The palette formats LoadPalette recognises by content, beside raw triples.

#include "PaletteColours.h"

#include <optional>
#include <span>

// LoadPalette reads this much of a file that begins like one of the formats
// below; a longer file is raw.
inline constexpr std::size_t MaxSignedPaletteBytes = 64 * 1024;

// The file's first bytes (12 suffice) begin with the signature of a JASC-PAL
// or a RIFF palette.
bool BeginsLikeSignedPalette(std::span<const std::uint8_t> head);

// The colours of a well-formed JASC-PAL or RIFF palette; empty for anything
// else, which is then read as raw triples.
std::optional<PaletteColours> ParseSignedPalette(std::span<const std::uint8_t> bytes);
