/*
 * Makes test pixels and converts palette colours to QColor.
 */
#include "PaletteFixtures.h"

Bytes everyIndex() {
    Bytes pixels(256);
    // A std::uint8_t counter would never reach 256.
    for (int i = 0; i < 256; ++i)
        pixels[std::size_t(i)] = std::uint8_t(i);
    return pixels;
}

QColor colourOf(const Rgb& c) {
    return QColor(c.red, c.green, c.blue);
}
