/*
 * Answers whether a path is a file or a folder, and finds the real spelling of a path whose letter
 * case may be off. FindPathIgnoringCase walks the parts from left to right and adds each to the
 * path resolved so far; a folder is only scanned when the exact spelling is absent.
 */
#include "FileSystem.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool pathExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a link to nothing still counts as an exact match.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::optional<std::string> findEntryIgnoringCase(const std::string& folder,
                                                 const std::string& name) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                            ::closedir);
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string candidate = entry->d_name;
        // readdir promises no order; keeping the smallest name makes the choice stable: of "Tree"
        // and "TREE", "TREE" wins.
        if (sameIgnoringAsciiCase(candidate, name) && (!best || candidate < *best))
            best = candidate;
    }
    return best;
}

} // namespace

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FindPathIgnoringCase(const std::string& base, const std::string& relative) {
    std::string resolved = base;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        std::string part = relative.substr(start, end - start);
        start = end + 1;
        // Doubled, leading and trailing slashes give empty parts, so "/a" still lies under the
        // base.
        if (part.empty())
            continue;
        std::string exact = join(resolved, part);
        if (pathExists(exact)) {
            resolved = exact;
            continue;
        }
        // With only "Pal" in the folder, "PAL" becomes "Pal", and the next part is looked up
        // inside it.
        resolved = join(resolved, findEntryIgnoringCase(resolved, part).value_or(part));
    }
    return resolved;
}
