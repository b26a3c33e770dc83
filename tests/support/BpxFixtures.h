#pragma once
// BPX images, palettes and the BMP files expected from them, built in code.
// The expected bytes are computed here independently of the program's
// converter, straight from the file layouts, so that both the converter's
// tests and those of everything that saves pictures check against one source.

#include "TempDir.h"

#include <array>
#include <cstdint>

struct Rgb {
    std::uint8_t red, green, blue;
};
using Colours = std::array<Rgb, 256>;

// A BPX file: the width and height, then `pixels` (top row first).
Bytes makeBpx(std::uint16_t width, std::uint16_t height, const Bytes& pixels);
// A BPX file whose pixel at (x, y) is (x * 7 + y * 13) mod 256.
Bytes makePatternBpx(std::uint16_t width, std::uint16_t height);
Bytes patternPixels(std::uint16_t width, std::uint16_t height);

// 256 distinct colours, different for each seed.
Colours makeColours(int seed);
// A palette file of the colours, triples in red-green-blue order, or
// blue-green-red; cut to `length` bytes when it is given.
Bytes makePal(const Colours& colours, bool redFirst = true, std::size_t length = 768);

// The 8-bit BMP file of an image whose rows are `pixels` (top row first), in
// the given colour table (blue, green, red, 0 per entry), with the colour
// count field set to clrUsed.
Bytes expectedBmp(std::uint32_t width, std::uint32_t height, const Bytes& pixels,
                  const Colours& colours, std::uint32_t clrUsed);
// The colour table bytes of a set of colours, 1024 bytes.
Bytes colourTable(const Colours& colours);
Colours blackColours();
// Grey i at index i.
Colours greyColours();
