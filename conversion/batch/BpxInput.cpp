/*
 * Reads a BPX header and turns the outcome into either a usable header or a refusal text that
 * callers test for emptiness.
 */
#include "BpxInput.h"

BpxInput ReadBpxInput(TStream& file) {
    const BpxHeaderCheck check = ReadBpxHeader(file);
    if (!check)
        return {check.header, NotBpxImage};
    const BpxHeader& image = check.header;
    if (image.PixelCount() == 0)
        return {image, "no picture to save (width " + std::to_string(image.width) + ", height " +
                           std::to_string(image.height) + ")"};
    return {image, {}};
}
