// Counting the pixels of each index, as the palette panel and bpxconv --info
// do: pictures made from chosen counts, added whole and a piece at a time.

#include "IndexCounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace index_counts_test {

struct CountCase {
    const char* name;
    std::uint64_t (*count)(unsigned index); // pixels of each index in the picture
    std::size_t piece;                      // bytes a call adds
    bool shuffled;                          // the pixels in random order, else in runs of one index
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

const CountCase kCases[] = {
    {"nothing", [](unsigned) { return std::uint64_t(0); }, 1, false},
    {"one_pixel", [](unsigned index) { return std::uint64_t(index == 200); }, 1, false},
    {"fewer_than_four", [](unsigned index) { return std::uint64_t(index < 3 ? index : 0); }, 5,
     true},
    {"every_index_in_odd_pieces", [](unsigned index) { return std::uint64_t(index * 37 % 11); }, 3,
     true},
    {"every_index_in_rows", [](unsigned index) { return std::uint64_t(index % 5 + 250); }, 1021,
     true},
    {"one_index_throughout", [](unsigned index) { return std::uint64_t(index == 9 ? 100003 : 0); },
     65535, false},
    // More than the 32-bit counters hold between two additions to the totals.
    {"past_sixteen_mebibytes",
     [](unsigned index) { return (std::uint64_t(1) << 17) + index * 3 + (index == 255 ? 5 : 0); },
     (std::size_t(7) << 20) + 1, false},
};

class IndexCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(IndexCounting, GivesEveryIndexItsPixelsWholeOrAPieceAtATime) {
    const CountCase& c = GetParam();
    IndexCounts expected{};
    std::vector<std::uint8_t> picture;
    for (unsigned index = 0; index < 256; ++index) {
        expected[index] = c.count(index);
        picture.insert(picture.end(), expected[index], std::uint8_t(index));
    }
    if (c.shuffled)
        std::shuffle(picture.begin(), picture.end(), std::mt19937(7));

    EXPECT_EQ(CountIndices(picture), expected);
    IndexCounter counter;
    std::span<const std::uint8_t> left(picture);
    while (!left.empty()) {
        const std::size_t take = std::min(left.size(), c.piece);
        counter.Add(left.first(take));
        counter.Add({}); // an empty row counts nothing
        left = left.subspan(take);
    }
    EXPECT_EQ(counter.Counts(), expected);
}

INSTANTIATE_TEST_SUITE_P(Pictures, IndexCounting, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace index_counts_test
