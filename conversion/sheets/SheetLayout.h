#pragma once
// Where each image of a sheet goes: whole, never overlapping, with a margin
// of `padding` pixels between the images and around them.
//
// Shelves: rows of images, the tallest first, each row as high as its first
// image, in the width (of the candidates tried) that gives the smallest
// sheet, the squarer one on a tie. A grid: `columns` cells a row, each the
// size of the largest image, the images in the order given.

#include <cstdint>
#include <vector>

struct FrameSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct FramePlace {
    std::uint64_t x = 0; // the image's top-left pixel in the sheet
    std::uint64_t y = 0;
};

struct SheetLayout {
    std::uint64_t width = 0; // the sheet's size; 64 bits, so that no sum wraps
    std::uint64_t height = 0;
    std::vector<FramePlace> places; // one per size, in the order of the sizes
};

// Rows of images sorted by height, tallest first (images of one height in
// the order given), in a width chosen to keep the sheet small and near
// square.
SheetLayout PlaceOnShelves(const std::vector<FrameSize>& sizes, std::uint32_t padding);

// A grid of `columns` columns (at least 1), the images in the order given,
// row by row.
SheetLayout PlaceInGrid(const std::vector<FrameSize>& sizes, std::uint32_t columns,
                        std::uint32_t padding);
