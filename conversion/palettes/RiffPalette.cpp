/*
 * Converts between RIFF palette files held whole in memory and lists of colours. Reading checks
 * the twelve-byte header, then steps from chunk to chunk until the first "data" chunk, which alone
 * decides the result. Sizes taken from the file are compared with the bytes at hand before they
 * are used to reach further. Writing builds one fixed layout with a single chunk, sized in full
 * before the first byte is set.
 */
#include "RiffPalette.h"

#include "LittleEndian.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::size_t RiffHeaderSize = 12;  // "RIFF", size of what follows, "PAL "
constexpr std::size_t ChunkHeaderSize = 8;  // id, size of the chunk's data
constexpr std::size_t LogPaletteHeader = 4; // palVersion, palNumEntries
constexpr std::size_t EntrySize = 4;        // peRed, peGreen, peBlue, peFlags

constexpr std::uint16_t LogPaletteVersion = 0x0300;

// Does no range check: the caller makes sure that at + 4 lies within `bytes`.
bool idAt(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + at, 4) == id;
}

// The entries of a "data" chunk's LOGPALETTE.
std::optional<PaletteColours> readLogPalette(std::span<const std::uint8_t> data) {
    if (data.size() < LogPaletteHeader)
        return std::nullopt;
    // The version in the first two bytes is passed over, so a palette is not refused for it.
    std::size_t count = ReadU16LE(data.data() + 2);
    // A chunk longer than its entries is accepted; 256 entries need 4 + 256 * 4 = 1028 bytes.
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
    // The sum is 64 bits wide: a size field of 0xFFFFFFFF gives 4294967303 and fails here, where
    // 32 bits would wrap to 7.
    if (riffEnd < RiffHeaderSize || riffEnd > bytes.size())
        return std::nullopt;
    std::uint64_t at = RiffHeaderSize;
    while (at + ChunkHeaderSize <= riffEnd) {
        std::uint64_t dataStart = at + ChunkHeaderSize;
        std::uint64_t dataSize = ReadU32LE(bytes.data() + at + 4);
        // The loop condition keeps dataStart at or below riffEnd, so the subtraction cannot wrap.
        if (dataSize > riffEnd - dataStart)
            return std::nullopt; // a truncated chunk
        if (idAt(bytes, at, "data"))
            return readLogPalette(bytes.subspan(dataStart, dataSize));
        // An odd chunk has a padding byte its size leaves out: 5 bytes of data at 20 put the next
        // chunk at 26.
        at = dataStart + dataSize + dataSize % 2;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> RiffPaletteBytes(const TPalette& palette) {
    const std::size_t dataSize = LogPaletteHeader + palette.size() * EntrySize;
    // Zero-filled, which is what leaves the flags at 0. For 256 colours: 12 + 8 + 1028 = 1048
    // bytes, with 1040 in the RIFF size field.
    std::vector<std::uint8_t> out(RiffHeaderSize + ChunkHeaderSize + dataSize);
    std::uint8_t* at = out.data();
    std::copy_n("RIFF", 4, at);
    WriteU32LE(at + 4, std::uint32_t(out.size() - 8)); // counted from the form type on
    std::copy_n("PAL ", 4, at + 8);
    std::copy_n("data", 4, at + RiffHeaderSize);
    WriteU32LE(at + RiffHeaderSize + 4, std::uint32_t(dataSize));
    at += RiffHeaderSize + ChunkHeaderSize;
    WriteU16LE(at, LogPaletteVersion);
    WriteU16LE(at + 2, std::uint16_t(palette.size()));
    at += LogPaletteHeader;
    for (const TPaletteEntry& colour : palette) {
        at[0] = colour.Red;
        at[1] = colour.Green;
        at[2] = colour.Blue; // the flags stay 0
        at += EntrySize;
    }
    return out;
}
