/*
 * Flattens a bitmap's colour table, blue byte first, and its pixel rows into byte vectors that
 * tests can compare whole.
 */
#include "BitmapBytes.h"

Bytes colourTableOf(const TBitmap& bitmap) {
    Bytes out;
    for (const RgbQuad& c : bitmap.ColourTable())
        out.insert(out.end(), {c.Blue, c.Green, c.Red, c.Reserved});
    return out;
}

Bytes pixelsOf(const TBitmap& bitmap) {
    Bytes out;
    for (int y = 0; y < bitmap.Height(); ++y)
        out.insert(out.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
    return out;
}
