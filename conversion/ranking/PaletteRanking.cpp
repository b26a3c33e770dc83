#include "PaletteRanking.h"

#include "ParallelItems.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

// The weights below are the best found on the benchmark set; the other ways
// tried are bench/RankingVariants.h's, for palette_rank_bench --accuracy.

namespace {

// How much the share of colours whose nearest colour is never beside them
// counts beside the nearness of neighbours.
constexpr double ApartWeight = 0.25;
// How many moves of the picture through the palette its fit is compared
// with, and the power of the fit over their mean that the score is
// multiplied by.
constexpr int Shifts = 8;
constexpr double ShiftPower = 2;
// The power of (the largest distance / the spread of the picture's colours)
// that the score is multiplied by: a dimmed or greyed copy of a palette
// loses by it.
constexpr double ContrastPower = 0.04;

struct Colour {
    double red, green, blue;
};

// The palette's colours, and the RGB distance between two of them.
class PaletteColours {
public:
    explicit PaletteColours(const TPalette& palette) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            colours_[i] = {double(palette[i].Red), double(palette[i].Green),
                           double(palette[i].Blue)};
    }

    double operator()(std::uint8_t a, std::uint8_t b) const {
        return std::sqrt(squaredDistance(colours_[a], colours_[b]));
    }
    // Black to white.
    static double Largest() { return std::sqrt(squaredDistance({255, 255, 255}, {0, 0, 0})); }

private:
    static double squaredDistance(const Colour& a, const Colour& b) {
        const double r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
        return r * r + g * g + bl * bl;
    }

    std::array<Colour, 256> colours_{};
};

std::vector<std::uint8_t> usedIndices(const NeighbourCounts& counts) {
    std::vector<std::uint8_t> used;
    for (unsigned i = 0; i < 256; ++i)
        if (counts.indexCounts[i] != 0)
            used.push_back(std::uint8_t(i));
    return used;
}

// How much each pair of indices that touch counts: by the square root of how
// often it touches, so that one large textured area does not outvote the rest.
double pairWeight(std::uint64_t count) {
    return std::sqrt(double(count));
}

// The mean RGB distance of two of the picture's indices (each index counting
// once): what the neighbours' distance would be with the picture's colours
// given to its indices at random.
double spread(const std::vector<std::uint8_t>& used, const PaletteColours& distance) {
    double sum = 0, weights = 0;
    for (std::size_t i = 0; i < used.size(); ++i)
        for (std::size_t j = i + 1; j < used.size(); ++j) {
            sum += distance(used[i], used[j]);
            weights += 1.0;
        }
    return weights > 0 ? sum / weights : 0;
}

// A distance as the ranking compares it: in 1/64 of an RGB unit (not
// squared), up to 441.7 × 64 = 28,268, in 16 bits, so that counting the
// colours nearer than a neighbour's handles eight at a time. Only equal
// colours are 0; distances closer than 1/64 apart may tie.
using Distance16 = std::uint16_t;

// The distances between the colours of the indices the picture uses,
// each computed once.
class UsedDistances {
public:
    UsedDistances(const std::vector<std::uint8_t>& used, const PaletteColours& distance)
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

// The share of the picture's indices whose nearest colour (among the
// picture's; any of them on a tie) is never beside them in the picture.
double nearestApart(const NeighbourCounts& counts, const std::vector<std::uint8_t>& used,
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

// Over the pairs of neighbours, how near each colour of the pair is to the
// other among the picture's colours (the mean doubled: 0 when it is the
// nearest, 2 the farthest; about 1 when the colours were dealt at random),
// and the share of colours whose nearest is never beside them.
// `used`: the picture's indices, at least 3 of them.
NeighbourFit fitOf(const NeighbourCounts& counts, const std::vector<std::uint8_t>& used,
                   const PaletteColours& distance) {
    const UsedDistances distances(used, distance);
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
        if (d == 0)
            return 1.0; // two indices of one colour side by side hide an edge the art drew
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
        const double weight = pairWeight(pair.count);
        sum += weight * (place(pair.low, pair.high) + place(pair.high, pair.low)) / 2;
        weights += weight;
    }
    return {weights > 0 ? 2 * sum / weights : 1, nearestApart(counts, used, distances)};
}

// The fit as a score: 0 to 100, lower is better.
double fitScore(const NeighbourFit& fit) {
    return 100 * (fit.nearness + ApartWeight * fit.apart) / (1 + ApartWeight);
}

// The mean fit score of the picture moved by 1 to Shifts indices through
// the palette (index i shown in the colour of i + by).
double shiftedFit(const NeighbourCounts& counts, const std::vector<std::uint8_t>& used,
                  const TPalette& palette) {
    double sum = 0;
    for (int by = 1; by <= Shifts; ++by) {
        TPalette moved;
        for (std::size_t i = 0; i < palette.size(); ++i)
            moved[i] = palette[(i + std::size_t(by)) % palette.size()];
        sum += fitScore(fitOf(counts, used, PaletteColours(moved)));
    }
    return sum / Shifts;
}

// Above 1 the less the picture's colours spread (by the mean RGB distance
// of two of its indices), 1 for the widest spread there is.
double contrastFactor(const std::vector<std::uint8_t>& used, const TPalette& palette) {
    const double colours = spread(used, PaletteColours(palette));
    return colours > 0 ? std::pow(PaletteColours::Largest() / colours, ContrastPower) : 1;
}

} // namespace

NeighbourFit FitNeighbours(const NeighbourCounts& counts, const TPalette& palette) {
    const std::vector<std::uint8_t> used = usedIndices(counts);
    if (used.size() < 3)
        return {}; // nothing to judge by, whatever the palette
    return fitOf(counts, used, PaletteColours(palette));
}

double ScorePalette(const NeighbourCounts& counts, const TPalette& palette) {
    const std::vector<std::uint8_t> used = usedIndices(counts);
    if (used.size() < 3)
        return 100; // nothing to judge by, whatever the palette
    double score = fitScore(fitOf(counts, used, PaletteColours(palette)));
    // A palette that runs smoothly from index to index suits the picture
    // moved through it as well as the picture; the picture's own suits the
    // picture best.
    if (score > 0)
        score *= std::pow(score / shiftedFit(counts, used, palette), ShiftPower);
    return score * contrastFactor(used, palette);
}

std::vector<RankedPalette> RankPalettes(const NeighbourCounts& counts,
                                        std::span<const TPalette> palettes) {
    // Palettes are scored apart from each other, so on every core.
    std::vector<RankedPalette> ranked(palettes.size());
    RunParallel(palettes.size(), std::max(1u, std::thread::hardware_concurrency()),
                [&](std::size_t i) {
                    ranked[i] = {i, ScorePalette(counts, palettes[i])};
                });
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const RankedPalette& a, const RankedPalette& b) { return a.score < b.score; });
    return ranked;
}
