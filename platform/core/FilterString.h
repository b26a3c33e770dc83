#pragma once
// Filter strings of the file dialogs and the filter box: descriptions and
// masks, separated by '|': "BPX Images (*.bpx)|*.bpx|All files|*.*".

#include <string>
#include <vector>

struct FilterEntry {
    std::string description; // "BPX Images (*.bpx)"
    std::string mask;        // "*.bpx", or several separated by ';'
};

// The entries in order. A description without a mask after it gets an empty
// mask; an empty filter gives no entries.
std::vector<FilterEntry> ParseFilter(const std::string& filter);
