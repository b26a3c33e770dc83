/*
 * Builds BPX, palette and BMP bytes in memory from plain arguments. Numbers in the headers go
 * through put16 and put32, low byte first. makePatternBpx wraps patternPixels in a BPX header, and
 * expectedBmp joins its own headers, the colourTable bytes and the rows in reverse order. No state
 * is shared, so equal arguments give equal bytes.
 */
#include "BpxFixtures.h"

namespace {

// Lowest byte first: 1078, which is 0x436, becomes 36 04 00 00.
void put32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

} // namespace

// The pixel count is not checked against width times height, so a caller can also build a file
// that is too short or too long.
Bytes makeBpx(std::uint16_t width, std::uint16_t height, const Bytes& pixels) {
    Bytes out;
    put16(out, width);
    put16(out, height);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes patternPixels(std::uint16_t width, std::uint16_t height) {
    // The cast comes before the product, which for two large 16-bit sides would not fit an int.
    Bytes pixels(std::size_t(width) * height);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            pixels[y * width + x] = static_cast<std::uint8_t>(x * 7 + y * 13);
    return pixels;
}

Bytes makePatternBpx(std::uint16_t width, std::uint16_t height) {
    return makeBpx(width, height, patternPixels(width, height));
}

// Each channel wraps at 256: with seed 1, index 2 gives red 3, green 7 and blue 258, stored as 2.
// Red alone already differs at every index.
Colours makeColours(int seed) {
    Colours colours{};
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<std::uint8_t>(i + seed), static_cast<std::uint8_t>(i * 3 + seed),
                      static_cast<std::uint8_t>(255 - i + seed * 5)};
    return colours;
}

Colours blackColours() {
    return Colours{};
}

Colours greyColours() {
    Colours grey{};
    for (int i = 0; i < 256; ++i)
        grey[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    return grey;
}

Bytes makePal(const Colours& colours, bool redFirst, std::size_t length) {
    Bytes out;
    for (const Rgb& c : colours) {
        out.push_back(redFirst ? c.red : c.blue);
        out.push_back(c.green);
        out.push_back(redFirst ? c.blue : c.red);
    }
    // The triples make 768 bytes; a shorter length cuts them, a longer one is filled up with 0xEE.
    out.resize(length, 0xEE);
    return out;
}

Bytes colourTable(const Colours& colours) {
    Bytes out;
    for (const Rgb& c : colours)
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    return out;
}

Bytes expectedBmp(std::uint32_t width, std::uint32_t height, const Bytes& pixels,
                  const Colours& colours, std::uint32_t clrUsed) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8, so three
    // zeros follow each row.
    const std::uint32_t stride = (width + 3) / 4 * 4;
    const std::uint32_t imageSize = stride * height;
    Bytes out{'B', 'M'};
    put32(out, 1078 + imageSize);
    put32(out, 0);    // two reserved words
    // 14 bytes of file header, 40 of info header and 1024 of colour table come before the pixels.
    put32(out, 1078); // pixel offset
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 8);
    put32(out, 0); // compression
    put32(out, imageSize);
    put32(out, 0);
    put32(out, 0);
    put32(out, clrUsed);
    put32(out, 0);
    Bytes table = colourTable(colours);
    out.insert(out.end(), table.begin(), table.end());
    for (std::uint32_t r = 0; r < height; ++r) {
        // BMP stores the bottom row first: with a height of 3, r = 0 copies row 2 of the pixels.
        auto row = pixels.begin() + std::ptrdiff_t(std::size_t(height - 1 - r) * width);
        out.insert(out.end(), row, row + width);
        out.insert(out.end(), stride - width, 0);
    }
    return out;
}
