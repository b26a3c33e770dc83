// Writes the seed corpora of the fuzz targets: small valid and almost-valid
// inputs, made here.
//   make_seeds FOLDER   (creates FOLDER/bpx, FOLDER/pal, FOLDER/bitmap)

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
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

void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

// An 8-bit BMP file as the converter writes it.
Bytes bmp(std::uint32_t w, std::uint32_t h, std::uint32_t colours) {
    std::uint32_t stride = (w + 3) / 4 * 4;
    Bytes b{'B', 'M'};
    put32(b, 1078 + stride * h);
    put32(b, 0);
    put32(b, 1078);
    for (std::uint32_t v : {40u, w, h})
        put32(b, v);
    put32(b, 1 | (8 << 16)); // planes, bits per pixel
    for (std::uint32_t v : {0u, stride * h, 0u, 0u, colours, 0u})
        put32(b, v);
    for (std::uint32_t i = 0; i < 4 * (colours ? colours : 256); ++i)
        b.push_back(std::uint8_t(i * 5));
    for (std::uint32_t i = 0; i < stride * h; ++i)
        b.push_back(std::uint8_t(i * 11));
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
    int m = 0;
    for (auto [w, h, colours] :
         {std::tuple{3u, 2u, 0u}, {4u, 1u, 256u}, {5u, 3u, 16u}, {1u, 9u, 0u}})
        write(dir / "bitmap" / ("seed" + std::to_string(m++)), bmp(w, h, colours));
    Bytes shortPixels = bmp(8, 8, 0);
    shortPixels.resize(shortPixels.size() - 20);
    write(dir / "bitmap/short-pixels", shortPixels);
    return 0;
}
