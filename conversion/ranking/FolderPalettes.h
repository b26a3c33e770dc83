#pragma once
// The palettes of a folder as a ranking takes them: bpxconv --rank-palettes
// and the viewer's "Подобрать палитру..." read a folder through this one
// function, so that the same folder and picture rank alike in both.

#include "Format_BPX.h"
#include "PaletteFile.h"

#include <string>
#include <vector>

struct FolderPalettes {
    // The files read as palettes, in the order of the viewer's lists
    // (CompareNames: letter case ignored first), each with its palette.
    std::vector<std::string> names;
    std::vector<TPalette> palettes;
    // One reason for each file the palette reader refused, naming it, in the
    // same order; those files are left out of the lists above.
    std::vector<std::string> leftOut;
    // Empty, or why the folder gives no palette at all ("Pal: not a folder",
    // "Pal: cannot read folder: ...", "Pal: no palette files").
    std::string fault;
};

// Every regular file of `folder` (hidden ones left out) read with
// ReadPaletteFile and `options`.
FolderPalettes ReadFolderPalettes(const std::string& folder, const PaletteReadOptions& options);

// A score as it is shown: one decimal ("12.7").
std::string ScoreText(double score);
