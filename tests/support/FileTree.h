#pragma once
// Every file below a folder, by its path relative to the folder (with '/'),
// with its bytes: what a command left behind, compared at once.

#include "BpxFixtures.h"

#include <filesystem>
#include <map>
#include <string>

using FileTree = std::map<std::string, Bytes>;

// Empty when the folder does not exist.
FileTree treeOf(const std::filesystem::path& folder);
