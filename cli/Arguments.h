#pragma once
// The command line of bpxconv:
//   bpxconv [-p PALETTE] [--bgr] [-o OUTPUT] [-j N] [--sync] FILE.bpx...
//   bpxconv [-p PALETTE] [--bgr] [--vga6] --palette-out FILE
//   bpxconv --help | --version

#include <string>
#include <vector>

struct ConvertOptions {
    std::vector<std::string> inputs;
    std::string palette;           // read over the default palette; empty: none
    bool paletteBlueFirst = false; // --bgr: PALETTE's triples are blue, green, red
    bool vga6 = false;             // --vga6: PALETTE's raw triples hold 6-bit values
    std::string paletteOut;        // --palette-out: write the palette here, convert nothing
    std::string output;            // a folder, or one output file; empty: the current folder
    unsigned jobs = 0;             // files converted at once; 0: one per core
    bool syncToDisk = false;       // --sync: each output forced to disk before its rename
};

struct ParsedArguments {
    enum class Action { Convert, ShowHelp, ShowVersion, UsageError };
    Action action = Action::UsageError;
    ConvertOptions options;
    std::string text; // the help text, the version line, or what is wrong
};

// `args` as the program received them, the program's name first. File names
// are kept byte for byte, whatever their encoding.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

// One line that shows how the program is called, for usage errors.
extern const char* const UsageLine;
