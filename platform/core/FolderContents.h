#pragma once
// What the folder and file lists show of a folder.

#include <string>
#include <vector>

struct FolderContents {
    std::vector<std::string> files;   // regular files (or links to them)
    std::vector<std::string> folders; // folders (or links to them)
};

// Reads the names in `folder`, leaving out hidden ones (starting with '.')
// and everything that is neither a regular file nor a folder; both lists
// sorted with CompareNames. EInOutError with InOutErrorText(errno) when the
// folder cannot be opened or read, so that a failed change of folder is
// reported as "File not found", "File access denied", ...
FolderContents ReadFolder(const std::string& folder);

// The order of the lists: ASCII letter case ignored first, then byte order,
// so "a.bpx", "B.bpx", "c.bpx" and "Tree" before "tree".
bool CompareNames(const std::string& a, const std::string& b);
