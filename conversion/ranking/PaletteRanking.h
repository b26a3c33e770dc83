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

// The picture's score, as counted, in the palette: lower is better.
double ScorePalette(const NeighbourCounts& counts, const TPalette& palette);

// The score's first part, before the comparison with the picture moved
// through the palette and the preference for contrast: for the pairs of
// neighbours, where each colour stands among the picture's colours ordered
// by distance from the other (the pairs' mean doubled: 0 when each is the
// other's nearest, 2 when the farthest), and the share of the picture's
// colours whose nearest colour is never beside them (0 to 1). Both 1 for a
// picture of fewer than 3 indices, which says nothing of any palette.
struct NeighbourFit {
    double nearness = 1;
    double apart = 1;
};
NeighbourFit FitNeighbours(const NeighbourCounts& counts, const TPalette& palette);

struct RankedPalette {
    std::size_t palette = 0; // its position in the list given
    double score = 0;
};

// Every palette's score, best first; equal scores keep the list's order.
std::vector<RankedPalette> RankPalettes(const NeighbourCounts& counts,
                                        std::span<const TPalette> palettes);
