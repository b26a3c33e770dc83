#pragma once
// A fuzz input as a file the readers can open by name: an in-memory file
// reached through /proc, rewritten for every input, so fuzzing never touches
// the disk.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class FuzzInputFile {
public:
    FuzzInputFile() : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        if (fd_ < 0)
            std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~FuzzInputFile() { ::close(fd_); }

    const std::string& Write(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(fd_, 0) != 0 || (size && ::pwrite(fd_, data, size, 0) != ssize_t(size)))
            std::abort();
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// Stops the fuzzer with a message when an invariant fails.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant failed: %s (%s:%d)\n", #condition, __FILE__,           \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
