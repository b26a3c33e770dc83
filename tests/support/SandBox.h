#pragma once
// Folder trees for tests, described as a list of paths: "Pal/" is a folder,
// "tree.bpx" a small BPX picture, "Pal/003W.PAL" a palette, anything else a
// few bytes of text. Folders on the way are made as needed.

#include "TempDir.h"

#include <string>
#include <vector>

void fillSandBox(const TempDir& dir, const std::vector<std::string>& paths);
