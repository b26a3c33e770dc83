#pragma once
// What --info tells of one file, found without reading more than it needs:
// the header of a BMP picture, the header and the chunks' lengths of a PNG
// picture, every index of a BPX image.

#include <cstdint>
#include <optional>
#include <string>

struct FileInfo {
    std::string format; // "BPX", "BMP" or "PNG"; empty: `reason` says why none
    std::string reason;
    std::uint32_t width = 0, height = 0;
    // BPX: the indices used, the lowest and the highest (none without pixels).
    unsigned indicesUsed = 0;
    std::optional<std::uint8_t> lowestIndex, highestIndex;
    // BMP and PNG.
    unsigned bitDepth = 0;  // bits a pixel (BMP) or a sample (PNG)
    std::string colourType; // "indexed", "grey", "grey+alpha", "RGB", "RGBA"
    std::size_t colourTableLength = 0;
};

// Opens and reads the file; its faults (it cannot be opened or read) escape
// as the stream's exceptions, those of its content come back as `reason`.
FileInfo ReadFileInfo(const std::string& fileName);
