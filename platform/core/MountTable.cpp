/*
 * Turns the text of the kernel's mount table into a sorted list of mount points and finds which of
 * them holds a given path. ReadDrives feeds the live table through UserMountPoints, which splits,
 * decodes and filters each line, then drops the entries that are not directories.
 * MountPointHolding uses the same whole-component prefix test as the filter for system folders.
 */
#include "MountTable.h"

#include "FileSystem.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace {

// File systems that hold no user files.
constexpr std::array<std::string_view, 22> PseudoFileSystems = {
    "proc",       "sysfs",    "cgroup",    "cgroup2",     "devtmpfs", "devpts",
    "securityfs", "debugfs",  "tracefs",   "pstore",      "bpf",      "mqueue",
    "hugetlbfs",  "configfs", "fusectl",   "binfmt_misc", "autofs",   "efivarfs",
    "rpc_pipefs", "nsfs",     "selinuxfs", "ramfs",
};

// Folders of the system itself, whatever is mounted there.
constexpr std::array<std::string_view, 4> SystemFolders = {"/proc", "/sys", "/dev", "/run"};

// The character after the prefix must be '/' or the end of the path, so "/dev/shm" is under "/dev"
// but "/devices" is not. "/" needs its own case, since it already ends in the separator.
bool isUnder(std::string_view path, std::string_view folder) {
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path.substr(0, folder.size()) == folder &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

std::string decodeMountPoint(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is kept as it is. For "\040" the sum is
        // 0*64 + 4*8 + 0 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            out +=
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool holdsUserFiles(const std::string& mountPoint, const std::string& type) {
    if (std::find(PseudoFileSystems.begin(), PseudoFileSystems.end(), type) !=
        PseudoFileSystems.end())
        return false;
    return std::none_of(SystemFolders.begin(), SystemFolders.end(),
                        [&](std::string_view folder) { return isUnder(mountPoint, folder); });
}

} // namespace

std::vector<std::string> UserMountPoints(const std::string& mountsText) {
    std::vector<std::string> points;
    std::istringstream lines(mountsText);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type))
            continue;
        // Decoding must wait until the line is split, or a blank inside a mount point would cut
        // the field in two.
        mountPoint = decodeMountPoint(mountPoint);
        // The root is skipped here whatever its type and put in front below, so it is listed once,
        // even when the text is empty.
        if (mountPoint != "/" && holdsUserFiles(mountPoint, type))
            points.push_back(mountPoint);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    points.insert(points.begin(), "/");
    return points;
}

std::vector<std::string> ReadDrives() {
    std::ifstream in("/proc/self/mounts");
    std::string text(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> drives = UserMountPoints(text);
    std::erase_if(drives, [](const std::string& drive) { return !DirectoryExists(drive); });
    return drives;
}

std::string MountPointHolding(const std::vector<std::string>& mountPoints,
                              const std::string& absolutePath) {
    std::string best = "/";
    // Nested mounts can both match: for "/home/ann/x", "/home/ann" beats "/home" whatever the
    // order of the list.
    for (const std::string& point : mountPoints)
        if (isUnder(absolutePath, point) && point.size() > best.size())
            best = point;
    return best;
}
