#pragma once
// The large test pictures of the benchmarks: a square BPX file whose pixels
// follow a simple pattern, written once per run a row at a time (so writing
// it costs no memory of its size), and the largest legal BPX file as a
// sparse file whose pixels are all 0 and cost no disk.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

inline void writeSquareBpx(const std::filesystem::path& file, int side) {
    std::ofstream out(file, std::ios::binary);
    const char header[4] = {static_cast<char>(side & 0xFF), static_cast<char>(side >> 8),
                            static_cast<char>(side & 0xFF), static_cast<char>(side >> 8)};
    out.write(header, 4);
    std::vector<char> row(static_cast<std::size_t>(side));
    for (std::size_t y = 0, i = 0; y < std::size_t(side); ++y) {
        for (char& pixel : row)
            pixel = static_cast<char>(i++ * 31 >> 3);
        out.write(row.data(), std::streamsize(row.size()));
    }
}

inline void writeLargestSparseBpx(const std::filesystem::path& file) {
    constexpr std::uintmax_t side = 65535;
    {
        std::ofstream out(file, std::ios::binary);
        const char header[4] = {'\xFF', '\xFF', '\xFF', '\xFF'};
        out.write(header, 4);
    }
    std::filesystem::resize_file(file, 4 + side * side);
}
