#pragma once
// How many pixels of each of the 256 indices a picture has, counted a run of
// index bytes at a time (a row, a chunk of a file), for pictures of up to
// 65535 × 65535 pixels and more.

#include <array>
#include <cstdint>
#include <span>

using IndexCounts = std::array<std::uint64_t, 256>;

class IndexCounter {
public:
    void Add(std::span<const std::uint8_t> indices);
    // The pixels of each index in everything added so far.
    IndexCounts Counts() const;

private:
    // The most bytes partial_ holds before they go into the totals: far from
    // wrapping a counter around, and 1024 additions a time cost nothing.
    static constexpr std::uint64_t MostPartial = std::uint64_t(1) << 24;

    void Flush();

    // Four sets of counters taken in turn, so that a run of one index does
    // not wait for its own last increment; 32 bits each, so that the four
    // take 4 KiB of the cache.
    std::array<std::array<std::uint32_t, 256>, 4> partial_{};
    std::uint64_t inPartial_ = 0; // bytes counted in partial_
    IndexCounts totals_{};
};

// Every byte counted once.
IndexCounts CountIndices(std::span<const std::uint8_t> indices);
