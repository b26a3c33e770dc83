// The palette ranking on any bytes read as a BPX image, in two palettes made
// from the same bytes (a short input repeats its colours, so that indices of
// one colour touch): never a crash; a file that is no BPX image is refused;
// every score is a finite number from 0 up, and the ranking lists each
// palette once, best first.

#include "FuzzInput.h"

#include "MemoryStream.h"
#include "PaletteRanking.h"

#include <cmath>

namespace {

// Colours from the input's bytes: entry i from byte i × step on, wrapping.
TPalette paletteFrom(const std::uint8_t* data, std::size_t size, std::size_t step) {
    TPalette palette{};
    if (size == 0)
        return palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::size_t at = (i * step) % size;
        palette[i].Red = data[at];
        palette[i].Green = data[(at + 1) % size];
        palette[i].Blue = data[(at + 2) % size];
    }
    return palette;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream stream;
    stream.WriteBuffer(data, size);
    stream.SetPosition(0);
    NeighbourCounts counts;
    const bool isBpx = CountNeighbours(stream, counts);
    const std::uint64_t pixels =
        size >= 4 ? std::uint64_t(data[0] | data[1] << 8) * (data[2] | data[3] << 8) : 0;
    FUZZ_CHECK(isBpx == (size >= 4 && size == 4 + pixels));
    if (!isBpx)
        return 0;
    FUZZ_CHECK(counts.pixels == pixels); // small enough never to be sampled
    const TPalette palettes[] = {paletteFrom(data, size, 3), paletteFrom(data, size, 1)};
    const std::vector<RankedPalette> ranked = RankPalettes(counts, palettes);
    FUZZ_CHECK(ranked.size() == 2);
    FUZZ_CHECK(ranked[0].palette != ranked[1].palette);
    FUZZ_CHECK(ranked[0].score <= ranked[1].score);
    for (const RankedPalette& r : ranked)
        FUZZ_CHECK(std::isfinite(r.score) && r.score >= 0);
    return 0;
}
