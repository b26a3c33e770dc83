#pragma once
// For tests of "access denied": root reads everything, so a test that takes
// rights away runs its checks in a child process (runInChild) that first
// gives up root.

#include <filesystem>

// In a child process: when running as root, become the user "nobody"
// (65534). False when that fails.
bool dropRootInChild();

// Lets every user into `folder` (a TempDir is made for its owner only), so
// that the child can still reach the files there after dropRootInChild.
void openToEveryone(const std::filesystem::path& folder);
