#pragma once
// A BPX picture scaled down by picking pixels: the thumbnail's indices, read
// from the file row by row, only the rows that are picked. Pixel art keeps
// its hard edges, and a picture of 65535 rows costs what one of 256 does.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct SampledPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> indices; // width × height, top row first
};

// The size of a thumbnail of a width × height picture whose longer side is at
// most maxSide, keeping the aspect ratio (rounded, at least 1); a picture
// that fits already keeps its size.
struct ThumbnailSize {
    std::uint32_t width;
    std::uint32_t height;
};
ThumbnailSize FitThumbnail(std::uint32_t width, std::uint32_t height, std::uint32_t maxSide);

// A file that is no BPX picture, or that cannot be read; the message names it.
class BadPicture : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the BPX file and picks, for each thumbnail pixel, the source pixel
// under its centre. BadPicture when the file cannot be opened or read, its
// size does not match its header, or it holds no pixel.
SampledPicture SamplePicture(const std::string& fileName, std::uint32_t maxSide);
