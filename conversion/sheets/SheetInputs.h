#pragma once
// The BPX images a sheet is packed from, each with the name its frame takes
// in the manifest.

#include <string>
#include <vector>

struct SheetImage {
    std::string path; // where the file is read
    std::string name; // the frame's name: the path as given, or below the folder given
};

struct SheetInputs {
    std::vector<SheetImage> images;  // in the order of the arguments; a folder's sorted
    std::vector<std::string> faults; // "<folder>: <why nothing was taken from it>"
};

// Files are taken as given and named so; a file given by an absolute path or
// one that climbs out of the current folder ("..") is named by its file name
// alone, which a manifest can bring back. A folder gives its .bpx files
// (letter case ignored), with `recursive` those of its sub-folders too
// (bpxconv's walk), each named by its path below the folder, with '/'. A
// folder that cannot be read or holds no .bpx file is a fault.
SheetInputs ListSheetInputs(const std::vector<std::string>& arguments, bool recursive);
