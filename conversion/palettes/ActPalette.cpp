/*
 * Converts Adobe colour table bytes to palette colours and back. Reading accepts two exact sizes
 * and honours the colour count in the longer one; writing gives the shorter form, which has no
 * count.
 */
#include "ActPalette.h"

std::optional<PaletteColours> ParseActPalette(std::span<const std::uint8_t> bytes,
                                              std::string& fault) {
    if (bytes.size() != ActTableBytes && bytes.size() != ActFileWithCountBytes) {
        bool goesOn = bytes.size() > ActFileWithCountBytes;
        // The first offset at which the size is wrong: 772 for a file of 800 bytes, 500 for one of
        // 500.
        std::size_t at = goesOn ? ActFileWithCountBytes : bytes.size();
        fault = "offset " + std::to_string(at) + ": the file " + (goesOn ? "goes on" : "ends") +
                ", but an Adobe colour table has 768 or 772 bytes";
        return std::nullopt;
    }
    // The short form has no count, so all 256 entries are kept, used or not.
    std::size_t count = MaxPaletteColours;
    if (bytes.size() == ActFileWithCountBytes) {
        // High byte first: 1 then 0 means 256. The two bytes after it are not read.
        count = std::size_t(bytes[ActTableBytes]) << 8 | bytes[ActTableBytes + 1];
        if (count == 0 || count > MaxPaletteColours) {
            fault = "offset " + std::to_string(ActTableBytes) + ": a colour count of " +
                    std::to_string(count) + ", not 1 to 256";
            return std::nullopt;
        }
    }
    PaletteColours colours(count);
    for (std::size_t i = 0; i < count; ++i) {
        colours[i].Red = bytes[3 * i];
        colours[i].Green = bytes[3 * i + 1];
        colours[i].Blue = bytes[3 * i + 2];
    }
    return colours;
}

std::array<std::uint8_t, ActTableBytes> ActPaletteBytes(const TPalette& palette) {
    std::array<std::uint8_t, ActTableBytes> bytes{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        bytes[3 * i] = palette[i].Red;
        bytes[3 * i + 1] = palette[i].Green;
        bytes[3 * i + 2] = palette[i].Blue;
    }
    return bytes;
}
