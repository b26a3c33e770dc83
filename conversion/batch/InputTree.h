#pragma once
// The files a command line names: its files as given, and with -r the
// matching files below each folder given, with the folder each one's output
// goes to under OUTPUT so that the tree is mirrored.

#include "Direction.h"

#include <optional>
#include <string>
#include <vector>

struct InputFile {
    std::string path;      // as given, or the folder as given then the path below it
    std::string subfolder; // below OUTPUT, where the output goes; empty for files given
    std::string refusal;   // why it cannot be taken (a folder that cannot be read)
};

struct InputList {
    std::vector<InputFile> files; // files given in their order; a folder's in sorted order
    bool anyFolder = false;       // a folder was given (with -r)
    std::string usageError;       // a folder given without -r
};

// Every `.bpx` (or, for BPX outputs, `.bmp` and `.png`) file below each folder,
// letter case ignored, in the byte order of their paths below it. Links to
// folders inside it are not followed, so that a loop cannot make the walk
// endless; a link given as the folder itself is. Anything other than a
// folder is taken as a file, to be opened (or refused) when converted. A
// folder with no such file below it becomes a refused input of its own.
InputList ListInputs(const std::vector<std::string>& arguments, bool recursive,
                     std::optional<OutputFormat> format);
