#include "RankingVariants.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

namespace {

struct Colour {
    double red, green, blue;
};

// The only place that names the entry's fields.
Colour colourOf(const TPaletteEntry& entry) {
    return {double(entry.Red), double(entry.Green), double(entry.Blue)};
}

// The eye's sensitivity, roughly: green most, blue least.
constexpr Colour EyeWeights = {0.30, 0.59, 0.11};

double squaredDistance(const Colour& a, const Colour& b, const Colour& weights) {
    const double r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
    return weights.red * r * r + weights.green * g * g + weights.blue * bl * bl;
}

// Distances between the palette's colours as the settings measure them.
class ColourDistance {
public:
    ColourDistance(const TPalette& palette, ScoreSettings::Distance kind) : kind_(kind) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            colours_[i] = colourOf(palette[i]);
        const Colour white{255, 255, 255}, black{0, 0, 0};
        largest_ = (*this)(white, black);
    }

    double operator()(std::uint8_t a, std::uint8_t b) const {
        return (*this)(colours_[a], colours_[b]);
    }
    double Largest() const { return largest_; }

private:
    double operator()(const Colour& a, const Colour& b) const {
        switch (kind_) {
        case ScoreSettings::Distance::SquaredRgb:
            return squaredDistance(a, b, {1, 1, 1});
        case ScoreSettings::Distance::Rgb:
            return std::sqrt(squaredDistance(a, b, {1, 1, 1}));
        case ScoreSettings::Distance::WeightedRgb:
            break;
        }
        return std::sqrt(squaredDistance(a, b, EyeWeights));
    }

    ScoreSettings::Distance kind_;
    std::array<Colour, 256> colours_{};
    double largest_ = 1;
};

std::vector<std::uint8_t> usedIndices(const NeighbourCounts& counts) {
    std::vector<std::uint8_t> used;
    for (unsigned i = 0; i < 256; ++i)
        if (counts.indexCounts[i] != 0)
            used.push_back(std::uint8_t(i));
    return used;
}

double pairWeight(std::uint64_t count, const ScoreSettings& settings) {
    switch (settings.pairWeight) {
    case ScoreSettings::PairWeight::Count:
        return double(count);
    case ScoreSettings::PairWeight::Root:
        return std::sqrt(double(count));
    case ScoreSettings::PairWeight::Once:
        break;
    }
    return 1;
}

// The mean distance of neighbouring pixels of different index.
double neighbourDistance(const NeighbourCounts& counts, const ColourDistance& distance,
                         const ScoreSettings& settings) {
    double sum = 0, weights = 0;
    for (const IndexPair& pair : counts.pairs) {
        const double weight = pairWeight(pair.count, settings);
        sum += weight * distance(pair.low, pair.high);
        weights += weight;
    }
    return weights > 0 ? sum / weights : 0;
}

// The mean distance of two pixels of different index taken anywhere in the
// picture, or of two of its indices (each index counting once): what the
// neighbours' distance would be with the picture's colours given to its
// indices at random.
double spread(const NeighbourCounts& counts, const ColourDistance& distance, bool byPixels) {
    std::vector<std::uint8_t> used;
    for (unsigned i = 0; i < 256; ++i)
        if (counts.indexCounts[i] != 0)
            used.push_back(std::uint8_t(i));
    double sum = 0, weights = 0;
    for (std::size_t i = 0; i < used.size(); ++i)
        for (std::size_t j = i + 1; j < used.size(); ++j) {
            const double weight =
                byPixels ? double(counts.indexCounts[used[i]]) * double(counts.indexCounts[used[j]])
                         : 1.0;
            sum += weight * distance(used[i], used[j]);
            weights += weight;
        }
    return weights > 0 ? sum / weights : 0;
}

// What the neighbours' distance would be were each pair of neighbours
// replaced by the pairs of used indices as far apart in the palette: the
// mean distance of all used pairs at each gap, weighted as the neighbours'
// gaps are.
double sameGapDistance(const NeighbourCounts& counts, const ColourDistance& distance,
                       const ScoreSettings& settings) {
    const std::vector<std::uint8_t> used = usedIndices(counts);
    std::array<double, 256> sums{}, pairs{};
    for (std::size_t i = 0; i < used.size(); ++i)
        for (std::size_t j = i + 1; j < used.size(); ++j) {
            const unsigned gap = used[j] - used[i];
            sums[gap] += distance(used[i], used[j]);
            pairs[gap] += 1;
        }
    double sum = 0, weights = 0;
    for (const IndexPair& pair : counts.pairs) {
        const double weight = pairWeight(pair.count, settings);
        const unsigned gap = pair.high - pair.low;
        sum += weight * sums[gap] / pairs[gap];
        weights += weight;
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
    UsedDistances(const std::vector<std::uint8_t>& used, const ColourDistance& distance,
                  bool squared)
        : size_(used.size()), matrix_(size_ * size_) {
        for (std::size_t i = 0; i < size_; ++i) {
            position_[used[i]] = i;
            for (std::size_t j = 0; j < i; ++j) {
                const double d = distance(used[i], used[j]);
                matrix_[i * size_ + j] = matrix_[j * size_ + i] =
                    Distance16(std::lround((squared ? std::sqrt(d) : d) * 64));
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

// The mean, over the pairs of neighbours, of how near each colour of the
// pair is to the other among the picture's colours: 0 when it is the
// nearest, 1 the farthest; about 0.5 when the colours were dealt at random.
// `used`: the picture's indices, at least 3 of them.
double nearnessScore(const NeighbourCounts& counts, const std::vector<std::uint8_t>& used,
                     const ColourDistance& distance, const ScoreSettings& settings) {
    const UsedDistances distances(used, distance,
                                  settings.distance == ScoreSettings::Distance::SquaredRgb);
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
        if (d == 0 && settings.hiddenEdgesFarthest)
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
        const double weight = pairWeight(pair.count, settings);
        sum += weight * (place(pair.low, pair.high) + place(pair.high, pair.low)) / 2;
        weights += weight;
    }
    const double nearness = weights > 0 ? 2 * sum / weights : 1;
    if (settings.apartWeight == 0)
        return 100 * nearness;
    return 100 * (nearness + settings.apartWeight * nearestApart(counts, used, distances)) /
           (1 + settings.apartWeight);
}

// The mean fit of the picture moved by 1 to settings.shifts indices
// through the palette (index i shown in the colour of i + by).
double shiftedFit(const NeighbourCounts& counts, const std::vector<std::uint8_t>& used,
                  const TPalette& palette, const ScoreSettings& settings) {
    double sum = 0;
    for (int by = 1; by <= settings.shifts; ++by) {
        TPalette moved;
        for (std::size_t i = 0; i < palette.size(); ++i)
            moved[i] = palette[(i + std::size_t(by)) % palette.size()];
        sum += nearnessScore(counts, used, ColourDistance(moved, settings.distance), settings);
    }
    return sum / settings.shifts;
}

// Above 1 the less the picture's colours spread (by the mean RGB distance
// of two of its indices), 1 for the widest spread there is.
double contrastFactor(const NeighbourCounts& counts, const TPalette& palette, double power) {
    const ColourDistance rgb(palette, ScoreSettings::Distance::Rgb);
    const double colours = spread(counts, rgb, false);
    return colours > 0 ? std::pow(rgb.Largest() / colours, power) : 1;
}

} // namespace

double ScoreVariant(const NeighbourCounts& counts, const TPalette& palette,
                    const ScoreSettings& settings) {
    const ColourDistance distance(palette, settings.distance);
    if (settings.byNearness) {
        const std::vector<std::uint8_t> used = usedIndices(counts);
        if (used.size() < 3)
            return 100; // nothing to judge by, whatever the palette
        double nearness = nearnessScore(counts, used, distance, settings);
        if (settings.shifts > 0 && nearness > 0)
            nearness *= std::pow(nearness / shiftedFit(counts, used, palette, settings),
                                 settings.shiftPower);
        if (settings.contrastPower != 0)
            nearness *= contrastFactor(counts, palette, settings.contrastPower);
        if (settings.sameGapPower == 0)
            return nearness;
        const double gapDistance = sameGapDistance(counts, distance, settings);
        const double ratio =
            gapDistance > 0 ? neighbourDistance(counts, distance, settings) / gapDistance : 1;
        return nearness * std::pow(ratio, settings.sameGapPower);
    }
    const double floor = settings.floor * distance.Largest();
    const double neighbours = neighbourDistance(counts, distance, settings) + floor;
    if (!settings.normalise)
        return 100 * neighbours / distance.Largest();
    if (settings.spread == ScoreSettings::Spread::SameGap)
        return 100 * neighbours / (sameGapDistance(counts, distance, settings) + floor);
    const double colours =
        spread(counts, distance, settings.spread == ScoreSettings::Spread::Pixels) + floor;
    if (colours <= 0)
        return 100; // one colour: nothing to judge by
    // Above 1, a picture whose colours spread wider in the palette gains:
    // a palette of ramps all alike makes any picture smooth, and dull.
    return 100 * neighbours / colours *
           std::pow(distance.Largest() / colours, settings.contrastWeight - 1);
}

std::vector<RankedPalette> RankVariant(const NeighbourCounts& counts,
                                       std::span<const TPalette> palettes,
                                       const ScoreSettings& settings) {
    // Palettes are scored apart from each other, so on every core: the
    // calling thread takes its share, and any helper that cannot be started
    // leaves its share to the others.
    std::vector<RankedPalette> ranked(palettes.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < palettes.size(); i = next++)
            ranked[i] = {i, ScoreVariant(counts, palettes[i], settings)};
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        for (std::size_t t = 1; t < std::min(cores, palettes.size()); ++t) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            }
        }
        work();
    }
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const RankedPalette& a, const RankedPalette& b) { return a.score < b.score; });
    return ranked;
}
