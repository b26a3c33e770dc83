#pragma once
// The parts of a palette's score that judge neighbours by nearness: the
// distances between the colours a picture uses, where each colour of a pair
// of neighbours stands among the picture's colours nearest to the other, and
// how many colours have their nearest never beside them. The ranking's score
// is built from them, and so are the other ways of scoring that the
// benchmark compares with it.

#include "NeighbourCounts.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The indices the picture uses, in increasing order.
std::vector<std::uint8_t> UsedIndices(const NeighbourCounts& counts);

// A distance as the ranking compares it: in 1/64 of an RGB unit (not
// squared), up to 441.7 × 64 = 28,268, in 16 bits, so that counting the
// colours nearer than a neighbour's handles eight at a time. Only equal
// colours are 0; distances closer than 1/64 apart may tie.
using Distance16 = std::uint16_t;

// The distances between the colours of the indices the picture uses,
// each computed once.
class UsedDistances {
public:
    // `distance(a, b)`: how far apart the colours of indices a and b are, in
    // RGB units.
    template <class Distance>
    UsedDistances(const std::vector<std::uint8_t>& used, const Distance& distance)
        : size_(used.size()), matrix_(size_ * size_) {
        for (std::size_t i = 0; i < size_; ++i) {
            position_[used[i]] = i;
            for (std::size_t j = 0; j < i; ++j) {
                matrix_[i * size_ + j] = matrix_[j * size_ + i] =
                    Distance16(std::lround(distance(used[i], used[j]) * 64));
            }
        }
    }

    std::size_t Size() const { return size_; }
    // Row i: the distances from the i-th used index to every used one.
    const Distance16* Row(std::size_t i) const { return matrix_.data() + i * size_; }
    std::size_t Position(std::uint8_t index) const { return position_[index]; }
    Distance16 operator()(std::uint8_t a, std::uint8_t b) const {
        return matrix_[position_[a] * size_ + position_[b]];
    }

private:
    std::size_t size_;
    std::vector<Distance16> matrix_;
    std::array<std::size_t, 256> position_{};
};

// How much a pair of neighbours counts, from how often it touches.
using PairWeight = std::function<double(std::uint64_t count)>;

// Over the pairs of neighbours, weighted, where each colour of the pair
// stands among the picture's colours nearest to the other: the mean doubled,
// 0 when each is the other's nearest, 2 the farthest, about 1 when the
// colours were dealt at random; ties take the middle of their places.
// `hiddenEdgesFarthest`: two indices of one colour side by side count as the
// farthest, for they hide an edge the art drew. At least 3 used indices.
double PairNearness(const NeighbourCounts& counts, const UsedDistances& distances,
                    bool hiddenEdgesFarthest, const PairWeight& weight);

// The share of the picture's indices whose nearest colour (among the
// picture's; any of them on a tie) is never beside them in the picture.
double NearestApart(const NeighbourCounts& counts, const std::vector<std::uint8_t>& used,
                    const UsedDistances& distances);
