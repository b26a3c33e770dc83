#pragma once
// A large BPX picture with the structure game art has (tiles of flat
// colour, gradients, repeated patterns and a little noise), not random
// bytes, so compressors are measured on what they meet in use.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

inline std::uint8_t structuredArtPixel(std::uint32_t x, std::uint32_t y) {
    std::uint32_t tx = x / 64, ty = y / 64;
    std::uint32_t kind = (tx * 7 + ty * 13 + (tx * ty) % 5) % 5;
    std::uint32_t base = ((tx * 37 + ty * 91) % 8) * 32;
    switch (kind) {
    case 0: // flat
        return std::uint8_t(base + 3);
    case 1: // diagonal gradient within 32 shades
        return std::uint8_t(base + ((x % 64 + y % 64) / 4) % 32);
    case 2: // brick pattern
        return std::uint8_t(base + ((y % 16 == 0 || (x + (y / 16 % 2) * 8) % 16 == 0) ? 0 : 20));
    case 3: { // a little noise over a flat colour
        std::uint32_t h = (x * 2654435761u) ^ (y * 40503u);
        return std::uint8_t(base + 10 + (h >> 29));
    }
    default: // vertical gradient
        return std::uint8_t(base + (y % 64) / 2);
    }
}

inline void writeStructuredArtBpx(const std::filesystem::path& file, std::uint32_t side) {
    std::ofstream out(file, std::ios::binary);
    const char header[4] = {char(side & 0xFF), char(side >> 8), char(side & 0xFF), char(side >> 8)};
    out.write(header, 4);
    std::vector<char> row(side);
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x)
            row[x] = char(structuredArtPixel(x, y));
        out.write(row.data(), std::streamsize(row.size()));
    }
}
