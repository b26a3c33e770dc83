/*
 * Turns the command line into a start folder and an optional picture, in two phases.
 * TakeStartArgument checks the path, makes it absolute and only then changes the working
 * directory, so a failed check leaves the process where it was. OpenStartFile later takes the
 * resolved file and drives the form's lists to it.
 */
#include "StartArgument.h"

#include "DirectoryListBox.h"
#include "Exceptions.h"
#include "FileListBox.h"
#include "FileSystem.h"
#include "Format_BPX.h"
#include "MainUnit.h"
#include "Paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool hasPaletteFolder(const std::string& folder) {
    return DirectoryExists(FindPathIgnoringCase(folder, Format_BPX::PaletteFolderName));
}

// The nearest folder at or above `folder` with a "Pal" folder; `folder`
// itself when none has.
std::string startFolderFor(const std::string& folder) {
    // With /a/Pal present and none in /a/b, the file /a/b/x.bpx starts in /a; an empty result
    // means no folder up the path matched.
    std::string found = NearestFolderWhere(folder, hasPaletteFolder);
    return found.empty() ? folder : found;
}

// Entering a folder needs only search permission, so chdir alone would accept one whose files
// cannot be listed.
void checkFolderReadable(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        throw Exception("Cannot open folder " + folder);
}

void checkFileReadable(const std::string& file) {
    // O_NONBLOCK keeps the open from hanging should a FIFO have taken the file's place since the
    // stat.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EFOpenError(file);
    ::close(fd);
}

StartArgument resolve(const std::string& argument) {
    struct stat st {};
    if (argument.empty() || ::stat(argument.c_str(), &st) != 0)
        throw EFOpenError(argument);
    if (S_ISDIR(st.st_mode)) {
        checkFolderReadable(argument);
        return {AbsolutePath(argument), {}};
    }
    if (!S_ISREG(st.st_mode))
        throw EFOpenError(argument);
    checkFileReadable(argument);
    // Made absolute before the chdir, after which a relative path would point elsewhere.
    std::string file = AbsolutePath(argument);
    return {startFolderFor(ParentFolder(file)), file};
}

void enter(const std::string& folder) {
    if (::chdir(folder.c_str()) != 0)
        throw Exception("Cannot open folder " + folder);
}

} // namespace

StartArgument TakeStartArgument(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return {};
    if (arguments.size() > 1) {
        std::string list;
        for (const std::string& argument : arguments)
            list += (list.empty() ? "" : ", ") + argument;
        throw Exception("Give one folder or one BPX file, not " + list);
    }
    StartArgument start = resolve(arguments.front());
    enter(start.folder);
    return start;
}

void OpenStartFile(TForm1& form, const std::string& file) {
    form.DirectoryListBox1->SetDirectory(ParentFolder(file));
    TFileListBox& images = *form.FileListBox1;
    // Read after SetDirectory, since the row sought is a position in the new folder's list.
    const std::vector<std::string>& names = images.FileNames();
    auto listed = std::find(names.begin(), names.end(), LastPathPart(file));
    if (listed == names.end())
        throw Exception("The image list does not show " + file +
                        " (a hidden file, or a name not ending in .bpx)");
    images.SetItemIndex(int(listed - names.begin()));
    images.scrollToItem(images.currentItem());
    form.FileListBox1DblClick(&images);
}
