#pragma once
// GIMP palettes (.gpl), text:
//   GIMP Palette
//   Name: <name>          optional
//   Columns: <n>          optional
//   # comment
//   <red> <green> <blue> <colour name>     one line per colour, name optional
// Lines end with LF or CR LF; blank lines are skipped.

#include "PaletteColours.h"

#include <optional>
#include <span>
#include <string>

// Generous for 256 colour lines with long names.
inline constexpr std::size_t MaxGimpPaletteBytes = 1024 * 1024;

// The colours of a GIMP palette of at most 256 colours. Empty otherwise, with
// `fault` saying where and what: "line 7: a value over 255".
std::optional<PaletteColours> ParseGimpPalette(std::span<const std::uint8_t> bytes,
                                               std::string& fault);

// The 256 colours as a GIMP palette named `name` (control characters become
// spaces), 16 columns, each colour named after its index.
std::string GimpPaletteText(const TPalette& palette, const std::string& name);
