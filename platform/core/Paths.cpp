/*
 * Handles paths as plain strings, splitting and joining them at '/'. Only CurrentDirectory asks
 * the system for anything, and AbsolutePath needs it just for relative input. NearestFolderWhere
 * climbs by calling ParentFolder until its test passes or the path stops changing.
 */
#include "Paths.h"

#include "Exceptions.h"

#include <cerrno>
#include <filesystem>
#include <unistd.h>
#include <utility>

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means the buffer was too small, so it is doubled and tried again; other errors
        // end the loop.
        if (errno != ERANGE)
            throw EInOutError(errno, InOutErrorText(errno));
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string AbsolutePath(const std::string& path) {
    std::filesystem::path absolute = path;
    if (absolute.is_relative())
        absolute = std::filesystem::path(CurrentDirectory()) / absolute;
    std::string normal = absolute.lexically_normal().string();
    // Normalizing "/a/b/.." leaves "/a/", so the slash is cut here; the size test keeps "/"
    // itself.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::vector<std::string> PathLevels(const std::string& absoluteFolder) {
    std::vector<std::string> levels{"/"};
    std::size_t slash = 0;
    while (slash != std::string::npos) {
        // Searching from slash + 1 passes over the leading '/'. "/home/ann" yields "/home" and
        // then, with no slash left, the whole string; "/" yields only a level of length 1, which
        // is skipped as already listed.
        slash = absoluteFolder.find('/', slash + 1);
        std::string level = absoluteFolder.substr(0, slash);
        if (level.size() > 1)
            levels.push_back(level);
    }
    return levels;
}

std::string LastPathPart(const std::string& absolutePath) {
    std::size_t slash = absolutePath.rfind('/');
    if (slash == std::string::npos || absolutePath.size() == 1)
        return absolutePath;
    return absolutePath.substr(slash + 1);
}

std::string ParentFolder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NearestFolderWhere(const std::string& absoluteFolder,
                               const std::function<bool(const std::string&)>& has) {
    std::string level = absoluteFolder;
    while (!has(level)) {
        std::string above = ParentFolder(level);
        if (above == level) // the root, or "." for a path without a folder
            return {};
        level = std::move(above);
    }
    return level;
}
