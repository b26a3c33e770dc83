/*
 * Turns GIMP palette text into colours and back. Parsing checks the size, cuts the bytes into
 * lines, demands the header on the first, then takes three numbers from each later line that is
 * not blank, a comment or a field. The first line that breaks the format ends the parse, and
 * `fault` gets its place and the reason.
 */
#include "GimpPalette.h"

#include "PaletteText.h"

#include <cstdio>

namespace {

constexpr std::string_view Header = "GIMP Palette";

bool isHeaderOrComment(std::string_view line) {
    // Tested on the trimmed line anywhere after the header. Field names must match in case: "name:
    // x" goes on to ReadRgb and is refused as not a number.
    return line.empty() || line.starts_with('#') || line.starts_with("Name:") ||
           line.starts_with("Columns:");
}

std::string rgbFaultText(PaletteText::RgbFault fault) {
    switch (fault) {
    case PaletteText::RgbFault::Over255:
        return "a value over 255";
    case PaletteText::RgbFault::NotANumber:
        return "red, green and blue must be whole numbers from 0 to 255";
    default:
        return "red, green and blue expected";
    }
}

std::string atLine(std::size_t index, const std::string& what) {
    return "line " + std::to_string(index + 1) + ": " + what;
}

} // namespace

std::optional<PaletteColours> ParseGimpPalette(std::span<const std::uint8_t> bytes,
                                               std::string& fault) {
    using namespace PaletteText;
    if (bytes.size() > MaxGimpPaletteBytes) {
        fault = "over " + std::to_string(MaxGimpPaletteBytes / 1024) +
                " KiB, more than a palette of 256 colours holds";
        return std::nullopt;
    }
    std::vector<std::string_view> lines = Lines(AsText(bytes));
    if (lines.empty() || Trimmed(lines[0]) != Header) {
        fault = atLine(0, "not a GIMP palette (no \"GIMP Palette\" header)");
        return std::nullopt;
    }
    PaletteColours colours;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = Trimmed(lines[i]);
        if (isHeaderOrComment(line))
            continue;
        RgbLine rgb = ReadRgb(line);
        if (rgb.fault != RgbFault::None) {
            fault = atLine(i, rgbFaultText(rgb.fault));
            return std::nullopt;
        }
        // Tested before adding, so 256 colours pass and a 257th is refused, while comments after
        // the last colour still pass.
        if (colours.size() == MaxPaletteColours) {
            fault = atLine(i, "more than 256 colours");
            return std::nullopt;
        }
        colours.push_back(rgb.colour);
    }
    // A header without colours gives an empty list, not nullopt.
    return colours;
}

std::string GimpPaletteText(const TPalette& palette, const std::string& name) {
    std::string safeName = name;
    // A line feed in the name would end the Name line early and leave the rest to be parsed as a
    // colour. The cast keeps bytes from 0x80 up, negative where char is signed, from counting as
    // control characters.
    for (char& c : safeName)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    std::string text = std::string(Header) + "\nName: " + safeName + "\nColumns: 16\n#\n";
    for (std::size_t i = 0; i < palette.size(); ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%3u %3u %3u\tIndex %zu\n", palette[i].Red,
                      palette[i].Green, palette[i].Blue, i);
        text += line;
    }
    return text;
}
