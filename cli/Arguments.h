#pragma once
// The command line of bpxconv:
//   bpxconv [-t bmp|png|bpx] [-p PALETTE] [--bgr] [--vga6] [-o OUTPUT] [-r] [-j N]
//           [--sync] [--transparent INDEX] [--nearest] [--keep-indices] [--dry-run]
//           [--distance D] [--dither D] [--dither-strength N]
//           [--alpha-threshold N] [--matte RRGGBB] [--indices LIST] FILE...
//   bpxconv [-p PALETTE] [--bgr] [--vga6] --palette-out FILE [--palette-format FORMAT]
//   bpxconv [--bgr] [--vga6] [--json] --rank-palettes FOLDER FILE.bpx...
//   bpxconv [--json] --info FILE...
//   bpxconv [-p PALETTE] [--bgr] [--vga6] [--transparent INDEX] [-r] [--sync]
//           --pack-sheet SHEET.png [--columns N] [--padding P] [--background INDEX] FILE|FOLDER...
//   bpxconv [-p PALETTE] [--bgr] [--vga6] [--transparent INDEX] [--nearest] [--keep-indices]
//           [-o FOLDER] [-j N] [--sync] --split-sheet SHEET.json
//   bpxconv --help | --version

#include "ColourMapping.h"
#include "Direction.h"
#include "PaletteFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ConvertOptions {
    std::vector<std::string> inputs;
    std::string palette;            // read over the default palette; empty: none
    bool paletteBlueFirst = false;  // --bgr: PALETTE's triples are blue, green, red
    std::string output;             // a folder, or one output file; empty: the current folder
    unsigned jobs = 0;              // files converted at once; 0: one per core
    bool syncToDisk = false;        // --sync: each output forced to disk before its rename
    std::optional<OutputFormat> to; // -t; none: each input by its extension
    bool recursive = false;         // -r: folders given stand for the files below them
    std::optional<std::uint8_t> transparent; // --transparent INDEX
    bool nearest = false;                    // --nearest: colours not in the palette, the nearest
    bool keepIndices = false;                // --keep-indices: whatever the colour table says
    ColourMapping mapping;  // --distance, --dither, --dither-strength, --alpha-threshold, --matte,
                            // --indices (the first two and the last imply --nearest)
    bool dryRun = false;    // --dry-run: print what would be done, do nothing
    bool vga6 = false;      // --vga6: PALETTE's raw triples hold 6-bit values
    std::string paletteOut; // --palette-out: write the palette here, convert nothing
    std::optional<PaletteWriteFormat> paletteFormat; // --palette-format; none: by the name
    std::string rankPalettes; // --rank-palettes: rank this folder's palettes, convert nothing
    bool info = false;        // --info: describe each input, convert nothing
    bool json = false;        // --json: --rank-palettes and --info print JSON
    std::string packSheet;    // --pack-sheet: the inputs packed into this PNG and its manifest
    std::string splitSheet;   // --split-sheet: this manifest's frames written back as BPX files
    std::optional<std::uint32_t> columns;   // --columns: the sheet a grid of N columns
    std::optional<std::uint32_t> padding;   // --padding: pixels between and around (default 1)
    std::optional<std::uint8_t> background; // --background: the index of those (default 0)
};

struct ParsedArguments {
    enum class Action {
        Convert,
        RankPalettes,
        ShowInfo,
        PackSheet,
        SplitSheet,
        ShowHelp,
        ShowVersion,
        UsageError
    };
    Action action = Action::UsageError;
    ConvertOptions options;
    std::string text; // the help text, the version line, or what is wrong
};

// `args` as the program received them, the program's name first. File names
// are kept byte for byte, whatever their encoding.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

// One line that shows how the program is called, for usage errors.
extern const char* const UsageLine;
