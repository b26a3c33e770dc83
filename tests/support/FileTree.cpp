/*
 * Walks a folder to its full depth and reads each regular file into a map; folders get no entry,
 * so an empty one goes unseen.
 */
#include "FileTree.h"

#include "TempDir.h"

namespace fs = std::filesystem;

FileTree treeOf(const fs::path& folder) {
    FileTree tree;
    if (!fs::exists(folder))
        return tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), folder).string()] = readFile(entry.path().string());
    return tree;
}
