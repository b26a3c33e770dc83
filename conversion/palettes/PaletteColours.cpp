/*
 * Lays colours over a palette, from a parsed list or from raw bytes. Entries the input does not
 * reach keep their colours, but the reserved byte is cleared in the whole palette.
 */
#include "PaletteColours.h"

#include <algorithm>
#include <utility>

namespace {

void clearReserved(TPalette& palette) {
    for (TPaletteEntry& entry : palette)
        entry.Reserved = 0;
}

} // namespace

void PutColours(const PaletteColours& colours, bool Reverse, TPalette& Dest) {
    std::size_t count = std::min(colours.size(), Dest.size());
    for (std::size_t i = 0; i < count; ++i) {
        TPaletteEntry entry = colours[i];
        if (!Reverse)
            std::swap(entry.Red, entry.Blue);
        Dest[i] = entry;
    }
    clearReserved(Dest);
}

void PutRawTriples(std::span<const std::uint8_t> bytes, bool Reverse, TPalette& Dest) {
    std::size_t held = std::min<std::size_t>(bytes.size(), PalFileSize);
    for (std::size_t i = 0; i < held; ++i) {
        TPaletteEntry& entry = Dest[i / 3];
        std::uint8_t* channel[3] = {&entry.Red, &entry.Green, &entry.Blue};
        // Without Reverse, byte 3 goes to entry 1's blue. An input of 4 bytes therefore fills
        // entry 0 and that one channel.
        std::size_t within = i % 3;
        *channel[Reverse ? within : 2 - within] = bytes[i];
    }
    clearReserved(Dest);
}
