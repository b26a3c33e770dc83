/*
 * Maps between output formats, their extensions and the names of inputs. Parsing a format word is
 * exact, while matching the end of a file name ignores ASCII case.
 */
#include "Direction.h"

#include <algorithm>
#include <array>

namespace {

struct FormatRow {
    OutputFormat format;
    const char* extension;
};

// Read in both directions, word to format and format to word, so a new format needs a row here.
constexpr std::array<FormatRow, 3> kFormats = {{
    {OutputFormat::Bmp, "bmp"},
    {OutputFormat::Png, "png"},
    {OutputFormat::Bpx, "bpx"},
}};

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Compared letter for letter: "png" is found, "PNG" and ".png" are not.
std::optional<OutputFormat> ParseOutputFormat(const std::string& word) {
    for (const FormatRow& row : kFormats)
        if (word == row.extension)
            return row.format;
    return std::nullopt;
}

const char* ExtensionOf(OutputFormat format) {
    for (const FormatRow& row : kFormats)
        if (row.format == format)
            return row.extension;
    return "";
}

bool EndsWithIgnoringCase(const std::string& name, const std::string& extension) {
    // Without this check a name like "a" would make the subtraction below step before its
    // beginning.
    if (name.size() < extension.size())
        return false;
    // For "A.BPX" and ".bpx" the last four characters are compared, each lowered first.
    return std::equal(extension.begin(), extension.end(),
                      name.end() - std::ptrdiff_t(extension.size()),
                      [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

std::optional<OutputFormat> DefaultFormatFor(const std::string& input) {
    if (EndsWithIgnoringCase(input, ".bpx"))
        return OutputFormat::Bmp;
    if (EndsWithIgnoringCase(input, ".bmp") || EndsWithIgnoringCase(input, ".png"))
        return OutputFormat::Bpx;
    return std::nullopt;
}

std::vector<std::string> InputExtensionsFor(std::optional<OutputFormat> format) {
    // An empty optional compares unequal to Bpx, so having no format asked for falls through to
    // BPX inputs.
    if (format == OutputFormat::Bpx)
        return {".bmp", ".png"};
    return {".bpx"};
}
