#include "PaletteRanking.h"

#include <algorithm>
#include <cmath>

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
    return settings.dampPairCounts ? std::sqrt(double(count)) : double(count);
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

} // namespace

double ScorePalette(const NeighbourCounts& counts, const TPalette& palette,
                    const ScoreSettings& settings) {
    const ColourDistance distance(palette, settings.distance);
    const double floor = settings.floor * distance.Largest();
    const double neighbours = neighbourDistance(counts, distance, settings) + floor;
    if (!settings.normalise)
        return 100 * neighbours / distance.Largest();
    const double colours = spread(counts, distance, settings.spreadByPixels) + floor;
    if (colours <= 0)
        return 100; // one colour: nothing to judge by
    // Above 1, a picture whose colours spread wider in the palette gains:
    // a palette of ramps all alike makes any picture smooth, and dull.
    return 100 * neighbours / colours *
           std::pow(distance.Largest() / colours, settings.contrastWeight - 1);
}

std::vector<RankedPalette> RankPalettes(const NeighbourCounts& counts,
                                        std::span<const TPalette> palettes,
                                        const ScoreSettings& settings) {
    std::vector<RankedPalette> ranked;
    ranked.reserve(palettes.size());
    for (std::size_t i = 0; i < palettes.size(); ++i)
        ranked.push_back({i, ScorePalette(counts, palettes[i], settings)});
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const RankedPalette& a, const RankedPalette& b) { return a.score < b.score; });
    return ranked;
}
