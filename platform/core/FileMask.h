#pragma once
// File masks as the file lists use them: "*.bpx", "*.bmp;*.pal", "Pal".

#include <string>

// True when `name` matches one of the masks in `mask`, separated by ';'.
// '*' stands for any run of characters, '?' for one byte; ASCII letters match
// without regard to case, as on the system the data files come from, so
// "*.bpx" takes "TREE.BPX". "*.*" matches every name, with or without a dot.
bool MatchesMask(const std::string& name, const std::string& mask);
