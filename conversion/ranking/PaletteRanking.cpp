#include "PaletteRanking.h"

#include "NeighbourNearness.h"
#include "ParallelItems.h"

#include <algorithm>
#include <cmath>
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

// Over the pairs of neighbours, how near each colour of the pair is to the
// other among the picture's colours (the mean doubled: 0 when it is the
// nearest, 2 the farthest; about 1 when the colours were dealt at random),
// and the share of colours whose nearest is never beside them.
// `used`: the picture's indices, at least 3 of them.
NeighbourFit fitOf(const NeighbourCounts& counts, const std::vector<std::uint8_t>& used,
                   const PaletteColours& distance) {
    const UsedDistances distances(used, distance);
    return {PairNearness(counts, distances, true, pairWeight),
            NearestApart(counts, used, distances)};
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
    const std::vector<std::uint8_t> used = UsedIndices(counts);
    if (used.size() < 3)
        return {}; // nothing to judge by, whatever the palette
    return fitOf(counts, used, PaletteColours(palette));
}

double ScorePalette(const NeighbourCounts& counts, const TPalette& palette) {
    const std::vector<std::uint8_t> used = UsedIndices(counts);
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
