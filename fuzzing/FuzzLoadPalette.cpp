// LoadPalette on any bytes over a palette already filled. A well-formed
// JASC-PAL or RIFF palette gives its colours to the first entries (red and
// blue exchanged without Reverse); anything else is raw triples: each of the
// first 768 bytes lands in its channel. Nothing else changes but the
// reserved bytes, which end up 0.

#include "FuzzInput.h"

#include "Format_BPX.h"
#include "PaletteFormats.h"

#include <cstdio>

namespace {

TPalette expectedPalette(const TPalette& before, const std::uint8_t* data, std::size_t size,
                         bool reverse) {
    TPalette expected = before;
    for (TPaletteEntry& e : expected)
        e.Reserved = 0;
    if (std::optional<PaletteColours> colours = ParseSignedPalette(std::span(data, size))) {
        FUZZ_CHECK(colours->size() <= expected.size());
        for (std::size_t i = 0; i < colours->size(); ++i) {
            expected[i] = (*colours)[i];
            if (!reverse)
                std::swap(expected[i].Red, expected[i].Blue);
        }
        return expected;
    }
    for (std::size_t i = 0; i < 256; ++i) {
        std::uint8_t* channels[3] = {&expected[i].Red, &expected[i].Green, &expected[i].Blue};
        if (!reverse)
            std::swap(channels[0], channels[2]);
        for (std::size_t k = 0; k < 3; ++k)
            if (3 * i + k < size)
                *channels[k] = data[3 * i + k];
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInputFile file;
    const std::string& path = file.Write(data, size);
    for (bool reverse : {true, false}) {
        TPalette before;
        for (int i = 0; i < 256; ++i)
            before[i] = {std::uint8_t(i), std::uint8_t(i + 1), std::uint8_t(i + 2), 0xAB};
        TPalette palette = before;
        FUZZ_CHECK(LoadPalette(path, reverse, palette));
        FUZZ_CHECK(palette == expectedPalette(before, data, size, reverse));
    }
    return 0;
}
