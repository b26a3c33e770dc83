#pragma once
// Absolute folder paths as the browsing controls hold them: '/'-separated,
// without a trailing '/' except for the root itself.

#include <functional>
#include <string>
#include <vector>

// The process's current directory. EInOutError when it cannot be had (it
// was deleted, or a folder above it cannot be read).
std::string CurrentDirectory();

// `path` made absolute against the current directory, with "." and ".."
// resolved by name (links are not followed) and no trailing '/'.
std::string AbsolutePath(const std::string& path);

// `folder` and `name` joined by one '/': "/" + "a" gives "/a".
std::string JoinPath(const std::string& folder, const std::string& name);

// The folder's levels from the root down: "/home/ann" gives "/", "/home",
// "/home/ann".
std::vector<std::string> PathLevels(const std::string& absoluteFolder);

// The last part of a path: "/home/ann" gives "ann"; "/" gives "/".
std::string LastPathPart(const std::string& absolutePath);

// The folder that holds `path`: "/home/ann" gives "/home", "/home" gives "/",
// "a/b" gives "a", and a name without a folder "." (the current directory).
std::string ParentFolder(const std::string& path);

// The nearest folder at or above `absoluteFolder` for which `has` is true,
// from the folder itself up to the root; empty when none is.
std::string NearestFolderWhere(const std::string& absoluteFolder,
                               const std::function<bool(const std::string&)>& has);
