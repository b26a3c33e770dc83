// ReadPaletteFile on any bytes, under a name that gives no format (the
// input's /proc path): never refused; a file that does not begin like a GIMP
// palette, a PNG or a BMP gives exactly what LoadPalette gives; every
// reserved byte ends up 0. With 6-bit values, refused exactly when one of the
// first 768 bytes is over 63, and then the palette is as it was.

#include "FuzzInput.h"

#include "PaletteFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool beginsLikeOtherFormat(const std::uint8_t* data, std::size_t size) {
    auto beginsWith = [&](const char* start) {
        std::size_t length = std::strlen(start);
        return size >= length && std::memcmp(data, start, length) == 0;
    };
    return beginsWith("GIMP Palette") || beginsWith("\x89PNG\r\n\x1A\n") || beginsWith("BM");
}

TPalette filled() {
    TPalette palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = {std::uint8_t(i), std::uint8_t(i + 1), std::uint8_t(i + 2), 0xAB};
    return palette;
}

bool reservedCleared(const TPalette& palette) {
    return std::all_of(palette.begin(), palette.end(),
                       [](const TPaletteEntry& e) { return e.Reserved == 0; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzInputFile file;
    const std::string& path = file.Write(data, size);
    for (bool blueFirst : {false, true}) {
        PaletteReadOptions options;
        options.blueFirst = blueFirst;
        TPalette palette = filled();
        FUZZ_CHECK(ReadPaletteFile(path, options, palette).Ok());
        FUZZ_CHECK(reservedCleared(palette));
        if (!beginsLikeOtherFormat(data, size)) {
            TPalette viewer = filled();
            FUZZ_CHECK(LoadPalette(path, !blueFirst, viewer));
            FUZZ_CHECK(palette == viewer);
        }

        options.vga6 = true;
        palette = filled();
        bool sixBit = std::all_of(data, data + std::min<std::size_t>(size, PalFileSize),
                                  [](std::uint8_t v) { return v <= 63; });
        PaletteFileResult vga6 = ReadPaletteFile(path, options, palette);
        FUZZ_CHECK(vga6.Ok() == sixBit);
        FUZZ_CHECK(vga6.Ok() ? reservedCleared(palette) : palette == filled());
    }
    return 0;
}
