#pragma once
// Which palette a BPX picture was drawn in. A file holds no colours, so the
// palette is judged by how the picture looks in it: drawn art puts similar
// colours side by side (shading ramps, anti-aliasing, dithering), and a wrong
// palette scatters them.
//
// The plain colour distance of neighbours favours palettes of little
// contrast, and dividing it by the spread of the picture's colours still
// favours palettes that merely run smoothly from index to index. So each pair
// of neighbouring pixels of different index is judged by nearness instead:
// where the one's colour stands among the picture's colours ordered by their
// distance to the other's (0 the nearest, 1 the farthest), which no
// brightness or contrast of the palette changes; two indices of one colour
// side by side hide an edge the art drew, and count as the farthest. To that
// is added, at a quarter of the weight, the share of the picture's colours
// whose nearest colour is never beside them in the picture: art shades along
// ramps, so the nearest colour is usually a neighbour somewhere. That fit is
// then compared with the fit of the same picture moved by 1 to 8 indices
// through the palette: a palette that runs smoothly from index to index suits
// those as well as the picture, the palette the picture was drawn in suits
// the picture best. Last, a slight preference for palettes that spread the
// picture's colours wider, so that a dimmed copy of a palette ranks below it.
// Lower is better: near 0 for drawn art in its own palette, about 100 for
// colours dealt at random.

#include "Format_BPX.h"
#include "NeighbourCounts.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// How the score is computed. The defaults are the best found on the
// benchmark set (bench/PaletteRankBench.cpp, palette_rank_bench --accuracy);
// the other ways stay for that benchmark's comparison.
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
