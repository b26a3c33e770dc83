// ParseActPalette on any bytes: no crash, no read past the input; it accepts
// exactly 768 bytes, or 772 with a count of 1 to 256; what it accepts is the
// file's own triples, which the program's writer gives back byte for byte.

#include "FuzzInput.h"

#include "ActPalette.h"

#include <algorithm>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string fault;
    std::optional<PaletteColours> colours = ParseActPalette(std::span(data, size), fault);
    std::size_t count = size == ActFileWithCountBytes ? (data[768] << 8 | data[769]) : 256;
    bool acceptable = (size == ActTableBytes || size == ActFileWithCountBytes) && count >= 1 &&
                      count <= MaxPaletteColours;
    FUZZ_CHECK(colours.has_value() == acceptable);
    FUZZ_CHECK(fault.empty() == acceptable);
    if (!colours)
        return 0;
    FUZZ_CHECK(colours->size() == count);
    TPalette palette{};
    std::copy(colours->begin(), colours->end(), palette.begin());
    auto bytes = ActPaletteBytes(palette);
    FUZZ_CHECK(std::equal(data, data + 3 * count, bytes.begin()));
    return 0;
}
