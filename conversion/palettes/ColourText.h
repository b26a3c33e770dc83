#pragma once
// Colours as text, for the clipboard: one "#RRGGBB" a line, as paint programs
// and web pages give them, or a GIMP palette's text.

#include "PaletteColours.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// "#RRGGBB\n" for each colour, upper-case hexadecimal digits.
std::string HexColourLines(std::span<const TPaletteEntry> colours);

// The colours of such text: lines of "#RRGGBB" (the '#' may be left out,
// letter case ignored, blank lines and blanks around skipped), or a GIMP
// palette. None for anything else, or for no colour; at most 256.
std::optional<PaletteColours> ParseColourText(std::string_view text);
