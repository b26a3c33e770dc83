#pragma once
// Small file-system queries the program needs beside its streams.

#include <string>

// True for an existing regular file (or a link to one); a folder is no file.
bool FileExists(const std::string& fileName);

// True for an existing folder.
bool DirectoryExists(const std::string& name);

// Resolves a relative path of '/'-separated parts under `base`, matching each
// part without regard to ASCII letter case, as file names matched on the
// system the data files come from. A part that exists exactly as written
// wins; otherwise the first case-insensitive match in byte order. Parts with
// no match are kept as written, so the result then names nothing.
std::string FindPathIgnoringCase(const std::string& base, const std::string& relative);
