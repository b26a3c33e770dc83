/*
 * Samples a bitmap into a tightly packed array, one byte per pixel, replacing the earlier copy.
 */
#include "PickedCopy.h"

void TPickedCopy::Take(const TBitmap& bitmap, int step) {
    Clear();
    if (bitmap.Empty() || step < 1)
        return;
    // Rounded up so that a partial last step still counts: width 10 with step 4 gives 3 columns,
    // from 0, 4 and 8.
    const int width = (bitmap.Width() + step - 1) / step;
    const int height = (bitmap.Height() + step - 1) / step;
    pixels_.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = bitmap.ScanLine(y * step);
        std::uint8_t* target = pixels_.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            target[x] = source[std::size_t(x) * std::size_t(step)];
    }
    step_ = step;
    width_ = width;
    height_ = height;
}

void TPickedCopy::Clear() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    step_ = 1;
    width_ = height_ = 0;
}
