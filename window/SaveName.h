#pragma once
// The file name offered when a picture is saved, made from the image file's
// path: its name cut to 128 characters, then cut after its first dot, then
// "bmp". "tree.bpx" gives "tree.bmp", "a.b.c.bpx" gives "a.bmp", and a name
// whose first dot lies beyond 128 characters (or an empty path) gives "bmp".

#include <string>

inline constexpr std::size_t SaveNameMaxChars = 128;
inline constexpr char PathSeparator = '/';

std::string SuggestedSaveName(const std::string& imagePath);

// The name a save dialog with the default extension "bmp" makes of a
// suggestion accepted unchanged: ".bmp" is added when it has no extension.
std::string WithDefaultExtension(const std::string& fileName);
