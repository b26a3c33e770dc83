/*
 * Gathers index and neighbour counts in one pass over the pixels. CountNeighbours wraps the file
 * in a row reader; CountPictureRows decides which rows to ask it for and hands them, band by band,
 * to a NeighbourCounter. The counter tallies pairs in the order met, and Finish merges both orders
 * into one entry.
 */
#include "NeighbourCounts.h"

#include "BpxHeader.h"
#include "Stream.h"

#include <algorithm>

NeighbourCounter::NeighbourCounter() : pairCounts_(256 * 256, 0) {}

void NeighbourCounter::AddBand(std::span<const std::uint8_t> rows, std::uint32_t width) {
    if (width == 0)
        return;
    const std::size_t height = rows.size() / width;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rows.data() + y * width;
        // A band's first row gets no vertical pairs, since sampling may have skipped the rows
        // before it.
        const std::uint8_t* above = y > 0 ? row - width : nullptr;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t index = row[x];
            ++indexCounts_[index];
            // Pairs of one index are counted too, and dropped in Finish:
            // a branch here would cost more than the counting.
            if (x + 1 < width)
                ++pairCounts_[std::size_t(index) << 8 | row[x + 1]];
            if (above)
                ++pairCounts_[std::size_t(index) << 8 | above[x]];
        }
    }
    pixels_ += std::uint64_t(height) * width;
}

NeighbourCounts NeighbourCounter::Finish() const {
    NeighbourCounts counts;
    counts.indexCounts = indexCounts_;
    counts.pixels = pixels_;
    for (unsigned low = 0; low < 256; ++low)
        for (unsigned high = low + 1; high < 256; ++high) {
            // Both orders add up here: 3 left of 7 was counted at 3 << 8 | 7, 7 left of 3 at 7 <<
            // 8 | 3.
            std::uint64_t count = pairCounts_[low << 8 | high] + pairCounts_[high << 8 | low];
            if (count != 0)
                counts.pairs.push_back({std::uint8_t(low), std::uint8_t(high), count});
        }
    return counts;
}

NeighbourCounts CountPictureRows(std::uint32_t width, std::uint32_t height,
                                 const RowReader& readRows) {
    NeighbourCounter counter;
    std::vector<std::uint8_t> buffer;
    auto countRows = [&](std::uint32_t first, std::uint32_t count) {
        // AddBand derives the row count from this size, so a last band of one row must shrink the
        // buffer.
        buffer.resize(std::size_t(count) * width);
        readRows(first, count, buffer);
        counter.AddBand(buffer, width);
    };
    const std::uint64_t pixels = std::uint64_t(width) * height;
    if (pixels <= MaxCountedPixels) {
        if (pixels != 0)
            countRows(0, height);
    } else {
        // Bands of two rows, every `step` rows: each band gives its
        // horizontal and its vertical neighbours.
        const std::uint64_t bandPixels = 2 * std::uint64_t(width);
        // For 8192 × 8192, a band is 16,384 pixels, so 256 bands fit, starting 32 rows apart: rows
        // 0 and 1, 32 and 33, and so on.
        const std::uint64_t bands = std::max<std::uint64_t>(1, MaxCountedPixels / bandPixels);
        const std::uint32_t step = std::uint32_t(std::max<std::uint64_t>(1, height / bands));
        for (std::uint32_t y = 0; y < height; y += step)
            countRows(y, std::min<std::uint32_t>(2, height - y));
    }
    return counter.Finish();
}

bool CountNeighbours(TStream& file, NeighbourCounts& counts) {
    BpxHeaderCheck check = ReadBpxHeader(file);
    if (!check)
        return false;
    const BpxHeader& header = check.header;
    counts =
        CountPictureRows(header.width, header.height,
                         [&](std::uint32_t first, std::uint32_t, std::vector<std::uint8_t>& rows) {
                             // The row count goes unused because `rows` already has the band's
                             // size; one seek serves the whole band.
                             file.SetPosition(header.RowOffset(first));
                             file.ReadBuffer(rows.data(), rows.size());
                         });
    return true;
}
