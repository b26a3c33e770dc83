// ParseGimpPalette on any bytes: no crash, no read past the input; a refusal
// says where; what it accepts (at most 256 colours) reads back the same from
// the GIMP palette the program writes.

#include "FuzzInput.h"

#include "GimpPalette.h"

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string fault;
    std::optional<PaletteColours> colours = ParseGimpPalette(std::span(data, size), fault);
    if (!colours) {
        FUZZ_CHECK(fault.starts_with("line ") || fault.starts_with("over "));
        return 0;
    }
    FUZZ_CHECK(fault.empty());
    FUZZ_CHECK(colours->size() <= MaxPaletteColours);
    TPalette palette{};
    for (std::size_t i = 0; i < colours->size(); ++i) {
        FUZZ_CHECK((*colours)[i].Reserved == 0);
        palette[i] = (*colours)[i];
    }
    std::string text = GimpPaletteText(
        palette, std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 40)));
    std::optional<PaletteColours> back = ParseGimpPalette(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), fault);
    FUZZ_CHECK(back && back->size() == palette.size());
    FUZZ_CHECK(std::equal(palette.begin(), palette.end(), back->begin()));
    return 0;
}
