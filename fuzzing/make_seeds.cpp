// Writes the seed corpora of the fuzz targets: small valid and almost-valid
// inputs, made here.
//   make_seeds FOLDER   (creates FOLDER/bpx, FOLDER/pal, FOLDER/bitmap)

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void write(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes bpx(int w, int h) {
    Bytes b{std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8)};
    for (int i = 0; i < w * h; ++i)
        b.push_back(std::uint8_t(i * 7));
    return b;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::filesystem::path dir = argv[1];
    int n = 0;
    for (auto [w, h] : {std::pair{3, 2}, {4, 1}, {5, 3}, {0, 5}, {7, 0}, {1, 1}, {17, 9}})
        write(dir / "bpx" / ("seed" + std::to_string(n++)), bpx(w, h));
    Bytes truncated = bpx(6, 6);
    truncated.pop_back();
    write(dir / "bpx/truncated", truncated);
    write(dir / "bpx/huge-header", {0xFF, 0xFF, 0xFF, 0xFF});
    for (std::size_t length : {0u, 3u, 5u, 767u, 768u, 1000u}) {
        Bytes pal(length);
        for (std::size_t i = 0; i < length; ++i)
            pal[i] = std::uint8_t(i * 13);
        write(dir / "pal" / ("seed" + std::to_string(length)), pal);
    }
    return 0;
}
