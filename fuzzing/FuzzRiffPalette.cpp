// ParseRiffPalette on any bytes: no crash, no read past the input, at most 256
// colours; and what it accepts means the same written out as the plainest
// RIFF palette, and with a byte after the RIFF's end.

#include "FuzzInput.h"

#include "RiffPalette.h"

#include <cstdio>
#include <vector>

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

std::vector<std::uint8_t> canonical(const PaletteColours& colours) {
    std::vector<std::uint8_t> out{'R', 'I', 'F', 'F'};
    put32(out, std::uint32_t(4 + 8 + 4 + 4 * colours.size()));
    out.insert(out.end(), {'P', 'A', 'L', ' ', 'd', 'a', 't', 'a'});
    put32(out, std::uint32_t(4 + 4 * colours.size()));
    out.insert(out.end(),
               {0x00, 0x03, std::uint8_t(colours.size()), std::uint8_t(colours.size() >> 8)});
    for (const TPaletteEntry& c : colours)
        out.insert(out.end(), {c.Red, c.Green, c.Blue, 0});
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<PaletteColours> colours = ParseRiffPalette(std::span(data, size));
    if (!colours)
        return 0;
    FUZZ_CHECK(size <= MaxRiffPaletteBytes);
    FUZZ_CHECK(colours->size() <= MaxPaletteColours);
    for (const TPaletteEntry& c : *colours)
        FUZZ_CHECK(c.Reserved == 0);
    FUZZ_CHECK(ParseRiffPalette(canonical(*colours)) == colours);
    if (size < MaxRiffPaletteBytes) {
        std::vector<std::uint8_t> longer(data, data + size);
        longer.push_back(0xAA);
        FUZZ_CHECK(ParseRiffPalette(longer) == colours);
    }
    return 0;
}
