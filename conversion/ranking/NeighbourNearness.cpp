#include "NeighbourNearness.h"

#include <algorithm>
#include <limits>

std::vector<std::uint8_t> UsedIndices(const NeighbourCounts& counts) {
    std::vector<std::uint8_t> used;
    for (unsigned i = 0; i < 256; ++i)
        if (counts.indexCounts[i] != 0)
            used.push_back(std::uint8_t(i));
    return used;
}

double PairNearness(const NeighbourCounts& counts, const UsedDistances& distances,
                    bool hiddenEdgesFarthest, const PairWeight& weightOf) {
    const std::size_t size = distances.Size(), others = size - 1;
    // Each pair asks two rows where one colour stands. Counting in the row
    // each time is a loop the compiler vectorises, sorting each row once is
    // not: sorting pays only when pairs far outnumber colours, as in a
    // photograph whose every colour touches every other.
    const bool sortRows = counts.pairs.size() > 64 * size;
    std::vector<Distance16> sorted;
    if (sortRows) {
        sorted.resize(size * size);
        for (std::size_t i = 0; i < size; ++i) {
            Distance16* row = sorted.data() + i * size;
            std::copy_n(distances.Row(i), size, row);
            std::sort(row, row + size);
        }
    }
    // Where `to` stands among the colours nearest to `from`: 0 the nearest,
    // 1 the farthest, ties taking the middle of their places. `from` itself
    // (distance 0) is left out.
    const auto place = [&](std::uint8_t from, std::uint8_t to) {
        const Distance16 d = distances(from, to);
        if (d == 0 && hiddenEdgesFarthest)
            return 1.0;
        std::size_t nearer = 0, asNear = 0;
        if (sortRows) {
            const Distance16* row = sorted.data() + distances.Position(from) * size + 1;
            nearer = std::size_t(std::lower_bound(row, row + others, d) - row);
            asNear = std::size_t(std::upper_bound(row, row + others, d) - row);
        } else {
            // 16-bit counts: a row holds at most 256 colours.
            const Distance16* row = distances.Row(distances.Position(from));
            std::uint16_t below = 0, atMost = 0;
            for (std::size_t j = 0; j < size; ++j) {
                below += row[j] < d;
                atMost += row[j] <= d;
            }
            nearer = below, asNear = atMost;
            nearer -= 1, asNear -= 1; // from itself, at 0
            if (d == 0)
                nearer += 1; // ... which is no nearer than a colour equal to it
        }
        return (double(nearer) + double(asNear - 1)) / 2 / double(others - 1);
    };
    double sum = 0, weights = 0;
    for (const IndexPair& pair : counts.pairs) {
        const double weight = weightOf(pair.count);
        sum += weight * (place(pair.low, pair.high) + place(pair.high, pair.low)) / 2;
        weights += weight;
    }
    return weights > 0 ? 2 * sum / weights : 1;
}

double NearestApart(const NeighbourCounts& counts, const std::vector<std::uint8_t>& used,
                    const UsedDistances& distances) {
    std::vector<bool> touching(256 * 256, false);
    for (const IndexPair& pair : counts.pairs)
        touching[std::size_t(pair.low) << 8 | pair.high] = true;
    std::size_t apart = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
        const Distance16* row = distances.Row(i);
        Distance16 nearest = std::numeric_limits<Distance16>::max();
        for (std::size_t j = 0; j < used.size(); ++j)
            if (j != i)
                nearest = std::min(nearest, row[j]);
        // Apart when none of its nearest colours (ties all count) touches it.
        bool touches = false;
        for (std::size_t j = 0; j < used.size() && !touches; ++j) {
            const std::uint8_t low = std::min(used[i], used[j]);
            const std::uint8_t high = std::max(used[i], used[j]);
            touches = j != i && row[j] == nearest && touching[std::size_t(low) << 8 | high];
        }
        apart += !touches;
    }
    return double(apart) / double(used.size());
}
