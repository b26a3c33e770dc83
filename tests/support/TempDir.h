#pragma once
// A temporary folder for one test, removed with everything in it at the end,
// and small helpers to fill it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Absolute path of a name inside the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes a file (making its folders) and returns its absolute path.
    std::string write(const std::string& name, const Bytes& bytes) const;
    std::string mkdir(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// Makes the folder the working directory for the lifetime of the guard.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& folder);
    ~WorkingDirectory();

private:
    std::filesystem::path previous_;
};

Bytes readFile(const std::string& name);
// Names in the folder, sorted (hidden ones included).
std::vector<std::string> listFolder(const std::filesystem::path& folder);

// A regular file that exists but cannot be opened for reading, also by root:
// a file without rights for an ordinary user; for root, a write-only kernel
// setting. Empty when the system offers none (the caller skips).
std::string unreadableRegularFile(const TempDir& dir);

// A regular file that opens but whose first byte the system fails to read
// with an I/O error (EIO): the memory of the reading process, which has
// nothing at address 0. Empty when this system does not fail so (the caller
// skips).
std::string fileThatFailsToRead();
