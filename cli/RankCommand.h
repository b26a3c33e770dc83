#pragma once
// bpxconv --rank-palettes FOLDER FILE.bpx...: for each BPX picture, the
// palette files of FOLDER best first, as lines ("1 fire.pal 12.7") or JSON.

struct ConvertOptions;

// The exit status: 0 when every input was ranked, 1 when some could not be
// (named on standard error), 2 when FOLDER cannot be read or holds no
// palette file.
int RankPalettesCommand(const ConvertOptions& options);
