/*
 * Cuts palette text into lines and numbers for the text formats. The results are views into the
 * caller's bytes, not copies, so those bytes must outlive them. ReadRgb passes one shrinking view
 * through skipBlanks and readNumber three times and stops at the first fault.
 */
#include "PaletteText.h"

namespace PaletteText {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view skipBlanks(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    return text.substr(start);
}

// One number at the start of `text` (no blanks before it); advances `text`
// past it.
RgbFault readNumber(std::string_view& text, std::uint8_t& value) {
    std::size_t end = 0;
    // The number runs to the next blank, so "12a" is refused whole instead of being read as 12.
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    if (end == 0)
        return RgbFault::Missing;
    unsigned number = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return RgbFault::NotANumber;
        number = number * 10 + unsigned(text[i] - '0');
        // Stopping here keeps a long row of digits from overflowing. The remaining characters are
        // still checked, so "9999" is Over255 but "999x" is NotANumber.
        if (number > 255) {
            for (std::size_t k = i + 1; k < end; ++k)
                if (text[k] < '0' || text[k] > '9')
                    return RgbFault::NotANumber;
            return RgbFault::Over255;
        }
    }
    // Reached only without a fault; otherwise `value` and `text` stay as they were.
    value = static_cast<std::uint8_t>(number);
    text.remove_prefix(end);
    return RgbFault::None;
}

} // namespace

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A CR goes only as part of CR LF; any other stays in the line and is no blank to Trimmed.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // Text that ends in LF adds no empty last line: "a\n" is one line, "a\n\n" two.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view Trimmed(std::string_view text) {
    text = skipBlanks(text);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

RgbLine ReadRgb(std::string_view line) {
    RgbLine result;
    std::uint8_t* channels[3] = {&result.colour.Red, &result.colour.Green, &result.colour.Blue};
    std::string_view text = line;
    for (std::uint8_t* channel : channels) {
        text = skipBlanks(text);
        result.fault = readNumber(text, *channel);
        // Channels read before the fault are already set and `rest` is still empty, so callers
        // must check `fault` before using either.
        if (result.fault != RgbFault::None)
            return result;
    }
    result.rest = text;
    return result;
}

} // namespace PaletteText
