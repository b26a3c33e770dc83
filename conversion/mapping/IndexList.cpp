/*
 * Reads a written list of palette indices into a set of bits and writes such a set back as text.
 * Reading splits at commas, then at a part's first dash, and a single bad part refuses the whole
 * list. Text written from a set reads back as the same set, except that the empty set gives an
 * empty text, which reading refuses.
 */
#include "IndexList.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text) {
    std::size_t start = 0, end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

// An index in decimal digits only, 0 to 255.
std::optional<int> indexOf(const std::string& text) {
    std::string digits = trimmed(text);
    // Three digits at most keep the value below 1000; "007" is 7, "0007" is refused.
    if (digits.empty() || digits.size() > 3)
        return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 255)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<AllowedIndices> ParseIndexList(const std::string& text) {
    AllowedIndices indices;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
        std::size_t dash = part.find('-');
        std::optional<int> low = indexOf(part.substr(0, dash));
        // A second dash stays in the upper half, so "1-2-3" fails there on "2-3".
        std::optional<int> high = dash == std::string::npos ? low : indexOf(part.substr(dash + 1));
        if (!low || !high || *high < *low)
            return std::nullopt;
        for (int i = *low; i <= *high; ++i)
            indices.set(std::size_t(i));
        if (comma == std::string::npos)
            break;
        // After a trailing comma this is the text's end: the next part is empty and refused.
        start = comma + 1;
    }
    return indices;
}

std::string IndexListText(const AllowedIndices& indices) {
    std::string text;
    for (int i = 0; i < 256; ++i) {
        if (!indices[std::size_t(i)])
            continue;
        int last = i;
        while (last < 255 && indices[std::size_t(last + 1)])
            ++last;
        if (!text.empty())
            text += ',';
        text += std::to_string(i);
        if (last > i) {
            text += '-';
            text += std::to_string(last);
        }
        // The run is written; the loop goes on behind it.
        i = last;
    }
    return text;
}
