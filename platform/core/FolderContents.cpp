/*
 * Lists a folder by walking its entries once, putting each kept name among the files or the
 * folders as kindOf tells, and ordering both lists at the end. A failed open or read leaves
 * through raiseInOutError; the unique_ptr closes an open folder on that way too.
 */
#include "FolderContents.h"

#include "Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

enum class Kind { File, Folder, Other };

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// The type without a stat() call where the file system tells it; links and
// unknown types are followed.
Kind kindOf(DIR* dir, const dirent& entry) {
    switch (entry.d_type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    // Pipes, sockets and devices appear in neither list.
    default:
        return Kind::Other;
    }
    struct stat st {};
    // The name is looked up relative to the open folder, so no full path is built; flag 0 follows
    // links.
    if (::fstatat(::dirfd(dir), entry.d_name, &st, 0) != 0)
        return Kind::Other; // a dangling link
    if (S_ISREG(st.st_mode))
        return Kind::File;
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

[[noreturn]] void raiseInOutError(int code) {
    throw EInOutError(code, InOutErrorText(code));
}

} // namespace

bool CompareNames(const std::string& a, const std::string& b) {
    auto byLowerCase = [](char x, char y) { return lowerAscii(x) < lowerAscii(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), byLowerCase))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), byLowerCase))
        return false;
    // Reached only when the names differ at most in case; byte order then keeps distinct names
    // apart, so the sorted order is fixed.
    return a < b;
}

FolderContents ReadFolder(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        raiseInOutError(errno);
    FolderContents contents;
    while (true) {
        // readdir returns null both at the end and on an error; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0)
                raiseInOutError(errno);
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        Kind kind = kindOf(dir.get(), *entry);
        if (kind == Kind::File)
            contents.files.emplace_back(entry->d_name);
        else if (kind == Kind::Folder)
            contents.folders.emplace_back(entry->d_name);
    }
    std::sort(contents.files.begin(), contents.files.end(), CompareNames);
    std::sort(contents.folders.begin(), contents.folders.end(), CompareNames);
    return contents;
}
