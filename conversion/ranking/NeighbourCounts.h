#pragma once
// What a palette ranking needs to know of a BPX picture, gathered once: how
// often each index occurs, and how often two different indices touch (side by
// side or one above the other). Every palette is then scored from these
// counts alone, so ranking a hundred palettes costs one pass over the
// picture, not a hundred.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class TStream;

struct IndexPair {
    std::uint8_t low = 0, high = 0; // low < high
    std::uint64_t count = 0;        // neighbouring pixels with these two indices
};

struct NeighbourCounts {
    std::array<std::uint64_t, 256> indexCounts{}; // pixels of each index
    std::vector<IndexPair> pairs;                 // only pairs that occur, by low then high
    std::uint64_t pixels = 0;                     // pixels counted (a sample of a large picture)
};

// Gathers the counts from rows of indices, top row first; the rows' pixels
// are counted and their neighbours within them. Sampled pictures are handed
// over a band of adjacent rows at a time.
class NeighbourCounter {
public:
    NeighbourCounter();
    // A band of `rows.size() / width` adjacent rows, not touching the last band.
    void AddBand(std::span<const std::uint8_t> rows, std::uint32_t width);
    NeighbourCounts Finish() const;

private:
    std::vector<std::uint64_t> pairCounts_; // 256 × 256, [a][b] for the pair a, b in that order
    std::array<std::uint64_t, 256> indexCounts_{};
    std::uint64_t pixels_ = 0;
};

// A picture of more pixels than this is sampled: bands of two rows spread
// evenly over its height, together about this many pixels.
inline constexpr std::uint64_t MaxCountedPixels = std::uint64_t(1) << 22;

// Puts `count` rows of the picture from row `first` on into `rows`,
// count × width bytes, top row first.
using RowReader =
    std::function<void(std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& rows)>;

// The counts of a picture of this size read through `readRows`, sampled as
// MaxCountedPixels says: a file and a picture in memory count alike.
NeighbourCounts CountPictureRows(std::uint32_t width, std::uint32_t height,
                                 const RowReader& readRows);

// The counts of the BPX picture in `file` (the stream at its start), sampled
// as MaxCountedPixels says. False, with `counts` untouched, when the stream is
// no BPX image; the stream's read errors escape.
bool CountNeighbours(TStream& file, NeighbourCounts& counts);
