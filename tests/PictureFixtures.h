#pragma once
// BMP and PNG pictures built in code for the codec tests: BMP files byte by
// byte from their layout, PNG files by a small Python writer (zlib and
// struct only), so every variant of the formats can be made on purpose.

#include "Format_BPX.h"
#include "TempDir.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// 256 different colours: the eight corners of the colour cube at 1..8
// (black at 1, white at 8), the greys k × 17 for k = 1..14 at 200 + k, and
// other colours elsewhere.
TPalette testPalette();
// The grey k × 17 (k = 0..15) is at this index of testPalette().
std::uint8_t greyIndex(int k);

struct BmpFileLayout {
    std::uint32_t infoSize = 40;
    std::uint16_t bits = 8;
    std::uint32_t compression = 0;
    bool topDown = false;
    std::array<std::uint32_t, 4> masks{}; // bit fields: red, green, blue, alpha
};

// A BMP file: headers for `layout`, the colour table (3-byte entries for the
// 12-byte header), then `pixelData` as stored.
Bytes makeBmp(const BmpFileLayout& layout, std::uint32_t width, std::uint32_t height,
              const std::vector<TPaletteEntry>& table, const Bytes& pixelData);
// Uncompressed pixel rows for `layout` from a function giving each pixel's
// stored value (an index, or the packed true-colour bits) at (x, y), y from
// the top.
Bytes storeBmpRows(const BmpFileLayout& layout, std::uint32_t width, std::uint32_t height,
                   const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& value);

struct PngFileLayout {
    int colourType = 3; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int depth = 8;
    bool interlaced = false;
    Bytes plte;                         // red, green, blue triples
    Bytes trns;                         // the tRNS chunk's data
    std::vector<std::uint32_t> samples; // every channel of every pixel, rows top first
    bool zeroSamples = false;           // all samples 0 (for huge pictures)
};

// Writes the PNG file with Python into `path`; false when Python failed.
bool writePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const PngFileLayout& layout);
