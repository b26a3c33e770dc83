/*
 * Gives each test a folder of its own, with helpers to fill it, read it back and find files that
 * refuse to be read. TempDir owns its folder from construction to destruction, so paths obtained
 * from it are valid only while it lives. Setup errors are thrown, while the destructors ignore
 * theirs.
 */
#include "TempDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ostrevan-test-XXXXXX").string();
    // mkdtemp replaces the X's inside the string, so the pattern holds the real name only after
    // the call.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken rights away; give them back so removal works.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// Replaces a file that already exists.
std::string TempDir::write(const std::string& name, const Bytes& bytes) const {
    auto target = path_ / name;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
    return target.string();
}

// A folder that already exists is no error.
std::string TempDir::mkdir(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
    return (path_ / name).string();
}

// The working directory belongs to the whole process, so other threads see the change too. If
// entering the folder throws, the directory is unchanged and no destructor runs.
WorkingDirectory::WorkingDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

WorkingDirectory::~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

// An empty file gives an empty result; one that cannot be opened throws.
Bytes readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + name);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> listFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string unreadableRegularFile(const TempDir& dir) {
    auto unreadable = [](const std::string& path) {
        int fd = ::open(path.c_str(), O_RDONLY);
        if (fd >= 0)
            ::close(fd);
        // The type check rules out a missing file, which fails to open as well.
        return fd < 0 && std::filesystem::is_regular_file(path);
    };
    std::string file = dir.write("unreadable.pal", Bytes(768, 1));
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // Root can normally open a file despite its mode, so for root the search goes on to the kernel
    // setting; unreadable.pal stays in the folder.
    if (unreadable(file))
        return file;
    const std::string kernelSetting = "/proc/sys/vm/drop_caches"; // mode 0200, root included
    return unreadable(kernelSetting) ? kernelSetting : std::string();
}

std::string fileThatFailsToRead() {
    const std::string memory = "/proc/self/mem";
    int fd = ::open(memory.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char byte;
    // errno is tested before close, which could change it. Another error than EIO, or a successful
    // read, gives the empty result.
    bool fails = ::pread(fd, &byte, 1, 0) < 0 && errno == EIO;
    ::close(fd);
    return fails ? memory : std::string();
}
