#pragma once
// Pieces shared by the text palette formats: lines ended by LF or CR LF, and
// lines that begin with red, green and blue as decimal numbers.

#include "Format_BPX.h"

#include <span>
#include <string_view>
#include <vector>

namespace PaletteText {

std::string_view AsText(std::span<const std::uint8_t> bytes);

// The lines of `text`, each without its LF and one CR before it; the last
// line counts when it has no LF. The caller bounds the text's size first.
std::vector<std::string_view> Lines(std::string_view text);

// `text` without the spaces and tabs at either end.
std::string_view Trimmed(std::string_view text);

enum class RgbFault { None, Missing, NotANumber, Over255 };

struct RgbLine {
    TPaletteEntry colour;  // red, green, blue; Reserved 0
    std::string_view rest; // what follows the third number, blanks first
    RgbFault fault = RgbFault::None;
};

// Reads three decimal numbers separated by spaces or tabs at the start of
// `line` (after leading blanks). Each must be 0 to 255 and end at a blank or
// the end of the line.
RgbLine ReadRgb(std::string_view line);

} // namespace PaletteText
