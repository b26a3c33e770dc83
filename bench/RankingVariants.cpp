#include "RankingVariants.h"

#include "NeighbourNearness.h"
#include "ParallelItems.h"

#include <algorithm>
#include <cmath>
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
    const std::vector<std::uint8_t> used = UsedIndices(counts);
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

// The mean, over the pairs of neighbours, of how near each colour of the
// pair is to the other among the picture's colours: 0 when it is the
// nearest, 1 the farthest; about 0.5 when the colours were dealt at random.
// `used`: the picture's indices, at least 3 of them.
double nearnessScore(const NeighbourCounts& counts, const std::vector<std::uint8_t>& used,
                     const ColourDistance& distance, const ScoreSettings& settings) {
    const bool squared = settings.distance == ScoreSettings::Distance::SquaredRgb;
    const UsedDistances distances(used, [&](std::uint8_t a, std::uint8_t b) {
        const double d = distance(a, b);
        return squared ? std::sqrt(d) : d;
    });
    const double nearness =
        PairNearness(counts, distances, settings.hiddenEdgesFarthest,
                     [&settings](std::uint64_t count) { return pairWeight(count, settings); });
    if (settings.apartWeight == 0)
        return 100 * nearness;
    return 100 * (nearness + settings.apartWeight * NearestApart(counts, used, distances)) /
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
        const std::vector<std::uint8_t> used = UsedIndices(counts);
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
    // Palettes are scored apart from each other, so on every core.
    std::vector<RankedPalette> ranked(palettes.size());
    RunParallel(palettes.size(), std::max(1u, std::thread::hardware_concurrency()),
                [&](std::size_t i) {
                    ranked[i] = {i, ScoreVariant(counts, palettes[i], settings)};
                });
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const RankedPalette& a, const RankedPalette& b) { return a.score < b.score; });
    return ranked;
}
