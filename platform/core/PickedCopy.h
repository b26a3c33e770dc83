#pragma once
// Every n-th pixel of every n-th row of a bitmap, as a small picture of its
// own, for showing the bitmap reduced by n or a multiple of n. Picking from
// the bitmap itself at such a reduction reads one cache line per pixel
// shown, and for the largest pictures one page per row; the copy holds the
// same pixels close together (1/n² of the bitmap's bytes).

#include "Bitmap.h"

#include <cstdint>
#include <vector>

class TPickedCopy {
public:
    // Every `step`-th pixel of every `step`-th row, from (0, 0) on.
    void Take(const TBitmap& bitmap, int step);
    void Clear();
    bool Empty() const { return pixels_.empty(); }

    int Step() const { return step_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row y of the copy, that is row y × Step() of the bitmap.
    const std::uint8_t* Row(int y) const { return pixels_.data() + std::size_t(y) * width_; }

private:
    std::vector<std::uint8_t> pixels_;
    int step_ = 1;
    int width_ = 0;
    int height_ = 0;
};
