#pragma once
// The ways of scoring a palette that the ranking's accuracy table compares
// (palette_rank_bench --accuracy): the plain distance of neighbours, divided
// by a spread or not, and the nearness of their colours among the picture's
// with its refinements. The ranking itself (PaletteRanking.h) keeps only the
// best of them, the defaults here; these stay so that the table can be made
// again when the score is reconsidered.

#include "Format_BPX.h"
#include "NeighbourCounts.h"
#include "PaletteRanking.h"

#include <span>
#include <vector>

// How a score is computed. The defaults are the ranking's own score
// (PaletteRanking.h), the best found on the benchmark set.
struct ScoreSettings {
    enum class Distance {
        SquaredRgb,  // squared Euclidean distance of red, green, blue
        Rgb,         // the Euclidean distance itself: fewer outlines' say
        WeightedRgb, // ... with green, red, blue weighted as the eye sees them
    };
    Distance distance = Distance::SquaredRgb;
    // Without byNearness: divide the neighbours' mean distance by a spread;
    // false: the plain mean distance of neighbours.
    bool normalise = true;
    // What the neighbours' distance is divided by:
    enum class Spread {
        Pixels,  // the mean distance of two pixels of different index
        Indices, // ... of two indices used, each once: the colours dealt at random
        SameGap, // ... of two indices used that lie as far apart in the palette
                 // as the neighbours do, so a palette that merely runs smoothly
                 // from index to index (a grey ramp) gains nothing by it
    };
    Spread spread = Spread::Indices;
    // How much each pair of indices that touch counts: by how often it
    // touches, by the square root of that, or once, so that one large
    // textured area does not outvote the rest.
    enum class PairWeight { Count, Root, Once };
    PairWeight pairWeight = PairWeight::Root;
    // Added to both distances, in units of the largest distance: a palette
    // that makes the whole picture nearly one colour scores about 100, not 0.
    double floor = 0;
    // The spread's power in the divisor: 1 compares the neighbours with the
    // spread only; above 1 a wider spread counts in its own right.
    double contrastWeight = 1;
    // Judge each pair of neighbours by how near their colours are among the
    // picture's colours (the place of one among the colours nearest to the
    // other, 0 the nearest, 1 the farthest) rather than by the distance
    // itself: big edges (outlines) then count no more than small steps.
    bool byNearness = true;
    // With byNearness: how much it counts that the colours nearest to each
    // other are not neighbours in the picture. Art shades along ramps, so the
    // nearest colour to one of its colours is usually beside it somewhere; a
    // palette that merely runs smoothly from index to index (a grey ramp)
    // makes colours near that the picture never puts together.
    double apartWeight = 0.25;
    // With byNearness: the power of the neighbours' distance over that of
    // the used pairs as far apart in the palette (see Spread::SameGap) that
    // the score is multiplied by; 0 leaves it out.
    double sameGapPower = 0;
    // With byNearness: two different indices of the same colour side by
    // side count as the farthest colours (an edge the palette hides) rather
    // than tying in the middle of their places.
    bool hiddenEdgesFarthest = true;
    // With byNearness: how many moves of the picture through the palette its
    // fit is compared with (0: none), and the power of the fit over their
    // mean that the score is multiplied by.
    int shifts = 8;
    double shiftPower = 2;
    // With byNearness: the power of (the largest distance / the spread of
    // the picture's colours) that the score is multiplied by: a dimmed or
    // greyed copy of a palette loses by it.
    double contrastPower = 0.04;
};

// The picture's score in the palette the settings' way: lower is better.
double ScoreVariant(const NeighbourCounts& counts, const TPalette& palette,
                    const ScoreSettings& settings);

// Every palette's score the settings' way, best first; equal scores keep the
// list's order.
std::vector<RankedPalette> RankVariant(const NeighbourCounts& counts,
                                       std::span<const TPalette> palettes,
                                       const ScoreSettings& settings);
