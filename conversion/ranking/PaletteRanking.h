#pragma once
// Which palette a BPX picture was drawn in. A file holds no colours, so the
// palette is judged by how the picture looks in it: drawn art puts similar
// colours side by side (shading ramps, anti-aliasing, dithering), and a wrong
// palette scatters them. The score compares the colour distance of
// neighbouring pixels of different index with that of two pixels taken
// anywhere in the picture, so that a palette of little contrast, which makes
// every distance small, gains nothing by it. Lower is better: 0 when every
// neighbour looks like its neighbour, about 100 when neighbours are no more
// alike than any two pixels.

#include "Format_BPX.h"
#include "NeighbourCounts.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// How the score is computed. The defaults are the best found on the
// benchmark set (bench/palette_rank_bench); the others stay for that
// benchmark's comparison.
struct ScoreSettings {
    enum class Distance {
        SquaredRgb,  // squared Euclidean distance of red, green, blue
        Rgb,         // the Euclidean distance itself: fewer outlines' say
        WeightedRgb, // ... with green, red, blue weighted as the eye sees them
    };
    Distance distance = Distance::SquaredRgb;
    // Divide by the distance of two pixels taken anywhere in the picture;
    // false: the plain mean distance of neighbours.
    bool normalise = true;
    // The spread: the mean distance of two pixels (true) or of two indices
    // used, each once (false: what the neighbours' distance would be were
    // the colours given to the indices at random).
    bool spreadByPixels = false;
    // Each pair of indices counts by the square root of how often it
    // touches, so that one large textured area does not outvote the rest.
    bool dampPairCounts = false;
    // Added to both distances, in units of the largest distance: a palette
    // that makes the whole picture nearly one colour scores about 100, not 0.
    double floor = 0;
    // The spread's power in the divisor: 1 compares the neighbours with the
    // spread only; above 1 a wider spread counts in its own right.
    double contrastWeight = 1;
};

// The score of the picture, as counted, in the palette: lower is better.
double ScorePalette(const NeighbourCounts& counts, const TPalette& palette,
                    const ScoreSettings& settings = {});

struct RankedPalette {
    std::size_t palette = 0; // its position in the list given
    double score = 0;
};

// Every palette's score, best first; equal scores keep the list's order.
std::vector<RankedPalette> RankPalettes(const NeighbourCounts& counts,
                                        std::span<const TPalette> palettes,
                                        const ScoreSettings& settings = {});
