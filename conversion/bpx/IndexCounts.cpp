/*
 * Counts index bytes into four partial sets of counters, which Flush adds to the 64-bit totals
 * whenever they have taken MostPartial bytes; a result is the totals plus what the sets still
 * hold.
 */
#include "IndexCounts.h"

#include <algorithm>

void IndexCounter::Add(std::span<const std::uint8_t> indices) {
    while (!indices.empty()) {
        // Emptying full sets first keeps take at 1 or more, so the loop always advances.
        if (inPartial_ == MostPartial)
            Flush();
        const std::size_t take =
            std::size_t(std::min<std::uint64_t>(indices.size(), MostPartial - inPartial_));
        const std::uint8_t* byte = indices.data();
        const std::uint8_t* const end = byte + take;
        for (; end - byte >= 4; byte += 4) {
            // Read before any count is written: a byte pointer may alias them.
            const std::uint8_t a = byte[0], b = byte[1], c = byte[2], d = byte[3];
            ++partial_[0][a];
            ++partial_[1][b];
            ++partial_[2][c];
            ++partial_[3][d];
        }
        // The last 0 to 3 bytes: of 10, two rounds take 8 and set 0 the other 2. Any set would do,
        // since all four are summed.
        for (; byte != end; ++byte)
            ++partial_[0][*byte];
        inPartial_ += take;
        indices = indices.subspan(take);
    }
}

void IndexCounter::Flush() {
    for (auto& counters : partial_) {
        for (std::size_t index = 0; index < 256; ++index)
            totals_[index] += counters[index];
        counters.fill(0);
    }
    inPartial_ = 0;
}

// Sums into a copy without flushing, so Add can go on afterwards.
IndexCounts IndexCounter::Counts() const {
    IndexCounts counts = totals_;
    for (const auto& counters : partial_)
        for (std::size_t index = 0; index < 256; ++index)
            counts[index] += counters[index];
    return counts;
}

IndexCounts CountIndices(std::span<const std::uint8_t> indices) {
    IndexCounter counter;
    counter.Add(indices);
    return counter.Counts();
}
