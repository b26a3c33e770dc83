#include "RiffPalette.h"

#include "LittleEndian.h"

#include <string_view>

namespace {

constexpr std::size_t RiffHeaderSize = 12;  // "RIFF", size of what follows, "PAL "
constexpr std::size_t ChunkHeaderSize = 8;  // id, size of the chunk's data
constexpr std::size_t LogPaletteHeader = 4; // palVersion, palNumEntries
constexpr std::size_t EntrySize = 4;        // peRed, peGreen, peBlue, peFlags

bool idAt(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + at, 4) == id;
}

// The entries of a "data" chunk's LOGPALETTE.
std::optional<PaletteColours> readLogPalette(std::span<const std::uint8_t> data) {
    if (data.size() < LogPaletteHeader)
        return std::nullopt;
    std::size_t count = ReadU16LE(data.data() + 2);
    if (count > MaxPaletteColours || LogPaletteHeader + count * EntrySize > data.size())
        return std::nullopt;
    PaletteColours colours(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = LogPaletteHeader + i * EntrySize;
        colours[i].Red = data[at];
        colours[i].Green = data[at + 1];
        colours[i].Blue = data[at + 2];
    }
    return colours;
}

} // namespace

bool BeginsLikeRiffPalette(std::span<const std::uint8_t> head) {
    return head.size() >= RiffHeaderSize && idAt(head, 0, "RIFF") && idAt(head, 8, "PAL ");
}

std::optional<PaletteColours> ParseRiffPalette(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > MaxRiffPaletteBytes || !BeginsLikeRiffPalette(bytes))
        return std::nullopt;
    // The RIFF size counts from the form type on.
    std::uint64_t riffEnd = 8 + std::uint64_t(ReadU32LE(bytes.data() + 4));
    if (riffEnd < RiffHeaderSize || riffEnd > bytes.size())
        return std::nullopt;
    std::uint64_t at = RiffHeaderSize;
    while (at + ChunkHeaderSize <= riffEnd) {
        std::uint64_t dataStart = at + ChunkHeaderSize;
        std::uint64_t dataSize = ReadU32LE(bytes.data() + at + 4);
        if (dataSize > riffEnd - dataStart)
            return std::nullopt; // a truncated chunk
        if (idAt(bytes, at, "data"))
            return readLogPalette(bytes.subspan(dataStart, dataSize));
        at = dataStart + dataSize + dataSize % 2;
    }
    return std::nullopt;
}
