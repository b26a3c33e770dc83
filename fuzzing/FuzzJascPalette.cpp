// ParseJascPalette on any bytes: no crash, no read past the input, at most 256
// colours; and what it accepts means the same written out canonically, with
// LF or CR LF lines, and with the input's CR LF turned into LF.

#include "FuzzInput.h"

#include "JascPalette.h"

#include <cstdio>
#include <string>

namespace {

std::string canonical(const PaletteColours& colours, const char* eol) {
    std::string text =
        std::string("JASC-PAL") + eol + "0100" + eol + std::to_string(colours.size()) + eol;
    for (const TPaletteEntry& c : colours)
        text += std::to_string(c.Red) + " " + std::to_string(c.Green) + " " +
                std::to_string(c.Blue) + eol;
    return text;
}

std::optional<PaletteColours> parse(const std::string& text) {
    return ParseJascPalette(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string withLfOnly(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<PaletteColours> colours = ParseJascPalette(std::span(data, size));
    if (!colours)
        return 0;
    FUZZ_CHECK(size <= MaxJascPaletteBytes);
    FUZZ_CHECK(colours->size() <= MaxPaletteColours);
    for (const TPaletteEntry& c : *colours)
        FUZZ_CHECK(c.Reserved == 0);
    FUZZ_CHECK(parse(canonical(*colours, "\n")) == colours);
    FUZZ_CHECK(parse(canonical(*colours, "\r\n")) == colours);
    FUZZ_CHECK(parse(withLfOnly(std::string(reinterpret_cast<const char*>(data), size))) ==
               colours);
    return 0;
}
