/*
 * Takes the running program's path from /proc/self/exe and goes up two levels, so /build/bin/tests
 * gives /build; each path is worked out once and kept for later calls.
 */
#include "BuildFolder.h"

#include <filesystem>
#include <stdexcept>

const std::string& BuildFolder() {
    static const std::string folder = [] {
        std::error_code error;
        std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            throw std::runtime_error("cannot find the running test program: " + error.message());
        return program.parent_path().parent_path().string();
    }();
    return folder;
}

const std::string& BpxconvPath() {
    static const std::string path = BuildFolder() + "/bin/bpxconv";
    return path;
}
