#pragma once
// The large test picture of the benchmarks: a square BPX file whose pixels
// follow a simple pattern, written once per run.

#include <filesystem>
#include <fstream>
#include <vector>

inline void writeSquareBpx(const std::filesystem::path& file, int side) {
    const std::size_t pixels = std::size_t(side) * side;
    std::vector<char> bytes(4 + pixels);
    bytes[0] = bytes[2] = static_cast<char>(side & 0xFF);
    bytes[1] = bytes[3] = static_cast<char>(side >> 8);
    for (std::size_t i = 0; i < pixels; ++i)
        bytes[4 + i] = static_cast<char>(i * 31 >> 3);
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}
