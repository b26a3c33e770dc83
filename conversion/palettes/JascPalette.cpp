/*
 * Reads and writes JASC-PAL text. The parser compares signature, version and count line by line,
 * then demands exactly as many colour lines as counted; a departure gives nullopt without a
 * reason. The signature test looks at the first bytes only, so a file that passes it can still
 * fail the parse.
 */
#include "JascPalette.h"

#include "PaletteText.h"

namespace {

constexpr std::string_view Signature = "JASC-PAL";
constexpr std::string_view Version = "0100";
constexpr std::size_t FirstColourLine = 3; // after signature, version and count

// The colour count: decimal digits only, at most 256.
std::optional<std::size_t> readCount(std::string_view line) {
    line = PaletteText::Trimmed(line);
    // Three digits at most keep the value under 1000, so the sum cannot overflow. "007" gives 7,
    // while "0256" is refused for its length.
    if (line.empty() || line.size() > 3)
        return std::nullopt;
    std::size_t count = 0;
    for (char c : line) {
        if (c < '0' || c > '9')
            return std::nullopt;
        count = count * 10 + std::size_t(c - '0');
    }
    if (count > MaxPaletteColours)
        return std::nullopt;
    return count;
}

} // namespace

bool BeginsLikeJascPalette(std::span<const std::uint8_t> head) {
    // A prefix test: "JASC-PALX" passes here but fails in ParseJascPalette, which compares the
    // whole trimmed line.
    return PaletteText::AsText(head).starts_with(Signature);
}

std::optional<PaletteColours> ParseJascPalette(std::span<const std::uint8_t> bytes) {
    using namespace PaletteText;
    if (bytes.size() > MaxJascPaletteBytes)
        return std::nullopt;
    std::vector<std::string_view> lines = Lines(AsText(bytes));
    // The size test stands first because it guards lines[0] to lines[2].
    if (lines.size() < FirstColourLine || Trimmed(lines[0]) != Signature ||
        Trimmed(lines[1]) != Version)
        return std::nullopt;
    std::optional<std::size_t> count = readCount(lines[2]);
    // A count of 2 needs five lines, with the colours at indices 3 and 4. A count of 0 is accepted
    // and gives an empty list.
    if (!count || lines.size() < FirstColourLine + *count)
        return std::nullopt;
    PaletteColours colours;
    colours.reserve(*count);
    for (std::size_t i = FirstColourLine; i < FirstColourLine + *count; ++i) {
        RgbLine line = ReadRgb(lines[i]);
        // Only blanks may follow the third number; a GIMP line may carry a name there.
        if (line.fault != RgbFault::None || !Trimmed(line.rest).empty())
            return std::nullopt;
        colours.push_back(line.colour);
    }
    for (std::size_t i = FirstColourLine + *count; i < lines.size(); ++i)
        if (!Trimmed(lines[i]).empty())
            return std::nullopt; // more colours than the count says
    return colours;
}

std::string JascPaletteText(const TPalette& palette) {
    std::string text = std::string(Signature) + "\r\n" + std::string(Version) + "\r\n" +
                       std::to_string(palette.size()) + "\r\n";
    for (const TPaletteEntry& colour : palette)
        text += std::to_string(colour.Red) + " " + std::to_string(colour.Green) + " " +
                std::to_string(colour.Blue) + "\r\n";
    return text;
}
