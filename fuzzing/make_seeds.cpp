// Writes the seed corpora of the fuzz targets: small valid and almost-valid
// inputs, made here.
//   make_seeds FOLDER   (creates FOLDER/bpx, FOLDER/pal, FOLDER/bitmap, and the
//   palette formats' FOLDER/jasc, FOLDER/riff, FOLDER/gpl, FOLDER/act)

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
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

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::string jasc(int colours, const std::string& eol) {
    std::string t = "JASC-PAL" + eol + "0100" + eol + std::to_string(colours) + eol;
    for (int i = 0; i < colours; ++i)
        t += std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string(i / 2) + eol;
    return t;
}

Bytes riff(int colours, bool extraChunk) {
    Bytes data{0x00, 0x03, std::uint8_t(colours), std::uint8_t(colours >> 8)};
    for (int i = 0; i < colours; ++i)
        data.insert(data.end(), {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(255 - i), 0});
    Bytes extra;
    if (extraChunk) {
        extra = {'o', 'f', 'f', 'l'};
        put32(extra, 1);
        extra.insert(extra.end(), {7, 0});
    }
    Bytes b{'R', 'I', 'F', 'F'};
    put32(b, std::uint32_t(4 + extra.size() + 8 + data.size()));
    b.insert(b.end(), {'P', 'A', 'L', ' '});
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, std::uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::string gimp(int colours, const std::string& eol) {
    std::string t = "GIMP Palette" + eol + "Name: seed" + eol + "Columns: 8" + eol + "#" + eol;
    for (int i = 0; i < colours; ++i)
        t += std::to_string(i) + "\t" + std::to_string(i * 7 % 256) + " " +
             std::to_string(200 - i % 200) + "\tcolour " + std::to_string(i) + eol;
    return t;
}

Bytes act(std::size_t length, int used) {
    Bytes b(768);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = std::uint8_t(i * 11);
    if (length == 772)
        b.insert(b.end(), {std::uint8_t(used >> 8), std::uint8_t(used), 0xFF, 0xFF});
    b.resize(length);
    return b;
}

void writePaletteFormats(const std::filesystem::path& dir) {
    const std::pair<const char*, Bytes> seeds[] = {
        {"jasc/crlf256", text(jasc(256, "\r\n"))},
        {"jasc/lf3", text(jasc(3, "\n"))},
        {"jasc/count-mismatch", text(jasc(4, "\n").replace(14, 1, "5"))},
        {"riff/256", riff(256, false)},
        {"riff/16-after-chunk", riff(16, true)},
        {"riff/truncated",
         [] {
             Bytes b = riff(8, false);
             b.resize(b.size() - 5);
             return b;
         }()},
        {"gpl/crlf256", text(gimp(256, "\r\n"))},
        {"gpl/lf5", text(gimp(5, "\n"))},
        {"gpl/bad-value", text("GIMP Palette\n1 2 300 x\n")},
        {"act/768", act(768, 0)},
        {"act/772", act(772, 100)},
        {"act/772-bad-count", act(772, 300)},
        {"act/short", act(700, 0)},
    };
    for (const auto& [name, bytes] : seeds)
        write(dir / name, bytes);
    // LoadPalette meets these formats too.
    write(dir / "pal/jasc", text(jasc(10, "\r\n")));
    write(dir / "pal/riff", riff(10, false));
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
    writePaletteFormats(dir);
    return 0;
}
