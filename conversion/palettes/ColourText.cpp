/*
 * Writes colours as lines of hex digits, and reads them from text that holds either such lines or
 * a GIMP palette. The opening words of the text decide which reader gets it, with no second try by
 * the other.
 */
#include "ColourText.h"

#include "GimpPalette.h"
#include "PaletteText.h"

#include <cstdio>

namespace {

std::optional<std::uint8_t> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return std::uint8_t(c - '0');
    if (c >= 'a' && c <= 'f')
        return std::uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return std::uint8_t(c - 'A' + 10);
    return std::nullopt;
}

// Needs at least two characters, which hexColour ensures by checking the length first. "7F" gives
// 7 * 16 + 15 = 127.
std::optional<std::uint8_t> hexByte(std::string_view two) {
    std::optional<std::uint8_t> high = hexDigit(two[0]), low = hexDigit(two[1]);
    if (!high || !low)
        return std::nullopt;
    return std::uint8_t(*high << 4 | *low);
}

std::optional<TPaletteEntry> hexColour(std::string_view line) {
    if (line.starts_with('#'))
        line.remove_prefix(1);
    // Only the six-digit form passes, with or without the hash; "#FFF" is refused.
    if (line.size() != 6)
        return std::nullopt;
    std::optional<std::uint8_t> red = hexByte(line.substr(0, 2)),
                                green = hexByte(line.substr(2, 2)),
                                blue = hexByte(line.substr(4, 2));
    if (!red || !green || !blue)
        return std::nullopt;
    TPaletteEntry colour;
    colour.Red = *red;
    colour.Green = *green;
    colour.Blue = *blue;
    return colour;
}

std::optional<PaletteColours> hexLines(std::string_view text) {
    PaletteColours colours;
    for (std::string_view line : PaletteText::Lines(text)) {
        line = PaletteText::Trimmed(line);
        if (line.empty())
            continue;
        std::optional<TPaletteEntry> colour = hexColour(line);
        // One bad line, or one colour too many, rejects the whole text; nothing is skipped or cut
        // short.
        if (!colour || colours.size() == MaxPaletteColours)
            return std::nullopt;
        colours.push_back(*colour);
    }
    // Text of blank lines alone is no palette, so a returned one has at least one colour.
    if (colours.empty())
        return std::nullopt;
    return colours;
}

} // namespace

std::string HexColourLines(std::span<const TPaletteEntry> colours) {
    std::string text;
    for (const TPaletteEntry& colour : colours) {
        // Each line takes eight characters and a terminating null, well within the 16.
        char line[16];
        std::snprintf(line, sizeof line, "#%02X%02X%02X\n", colour.Red, colour.Green, colour.Blue);
        text += line;
    }
    return text;
}

std::optional<PaletteColours> ParseColourText(std::string_view text) {
    if (text.size() > MaxGimpPaletteBytes)
        return std::nullopt; // no palette of ours
    // Trimming serves this test only: the parser gets the text whole, and its fault message is
    // dropped.
    if (PaletteText::Trimmed(text).starts_with("GIMP Palette")) {
        std::string fault;
        std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
        std::optional<PaletteColours> colours = ParseGimpPalette(bytes, fault);
        if (!colours || colours->empty())
            return std::nullopt;
        return colours;
    }
    return hexLines(text);
}
