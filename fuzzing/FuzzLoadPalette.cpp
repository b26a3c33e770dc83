// LoadPalette on any bytes over a palette already filled: each of the first
// 768 bytes lands in its channel, nothing else changes but the reserved
// bytes, which end up 0.

#include "FuzzInput.h"

#include "Format_BPX.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInputFile file;
    const std::string& path = file.Write(data, size);
    for (bool reverse : {true, false}) {
        TPalette before;
        for (int i = 0; i < 256; ++i)
            before[i] = {std::uint8_t(i), std::uint8_t(i + 1), std::uint8_t(i + 2), 0xAB};
        TPalette palette = before;
        FUZZ_CHECK(LoadPalette(path, reverse, palette));
        for (std::size_t i = 0; i < 256; ++i) {
            TPaletteEntry expected = before[i];
            expected.Reserved = 0;
            std::uint8_t* channels[3] = {&expected.Red, &expected.Green, &expected.Blue};
            if (!reverse)
                std::swap(channels[0], channels[2]);
            for (std::size_t k = 0; k < 3; ++k)
                if (3 * i + k < size)
                    *channels[k] = data[3 * i + k];
            FUZZ_CHECK(palette[i] == expected);
        }
    }
    return 0;
}
