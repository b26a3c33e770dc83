// Writes the demo folder: palettes and BPX images computed here, so that the
// viewer and the converter have something to show on a fresh machine.
//   make_demo FOLDER

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
struct Rgb {
    double r, g, b; // 0..1
};

// Creates the missing parent folders first, so callers can name "Pal/..." in an empty place. An
// existing file is replaced.
void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Clamps before scaling, so the cast cannot wrap: 1.2 becomes 255, and 0.5 gives 127.5, rounded to
// 128.
std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// The hue h is a fraction of a full turn. For h = 0.5, s = v = 1: c = 1, h * 6 = 3, x = 1 and
// sector 3 picks {0, x, c}, cyan. The `% 6` brings h = 1 back to red instead of reading past the
// table.
Rgb hsv(double h, double s, double v) {
    double c = v * s, x = c * (1 - std::fabs(std::fmod(h * 6, 2.0) - 1)), m = v - c;
    int sector = static_cast<int>(h * 6) % 6;
    const Rgb table[6] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    return {table[sector].r + m, table[sector].g + m, table[sector].b + m};
}

// 768 bytes of triples; blueFirst writes each triple blue, green, red.
Bytes palette(const std::function<Rgb(int)>& colour, bool blueFirst = false) {
    Bytes out;
    for (int i = 0; i < 256; ++i) {
        Rgb c = colour(i);
        Bytes triple{channel(c.r), channel(c.g), channel(c.b)};
        if (blueFirst)
            std::swap(triple[0], triple[2]);
        out.insert(out.end(), triple.begin(), triple.end());
    }
    return out;
}

// Sixteen hues in sixteen shades each: index = hue * 16 + shade.
Rgb shadedHues(int i) {
    // The darkest shade has value 0.15 rather than 0, so that the sixteen hues stay distinct even
    // there. Index 0x4F is hue 4 / 16 at full value.
    return hsv((i / 16) / 16.0, 0.75, 0.15 + 0.85 * ((i % 16) / 15.0));
}
Rgb grey(int i) {
    return {i / 255.0, i / 255.0, i / 255.0};
}
// Red, green and blue rise one after another, a third of the range each: index 85 is pure red, 170
// yellow, 255 white.
Rgb fire(int i) {
    double t = i / 255.0;
    return {std::min(1.0, t * 3), std::clamp(t * 3 - 1, 0.0, 1.0), std::clamp(t * 3 - 2, 0.0, 1.0)};
}

// The header is width and height, two bytes each, low byte first: 4000 is written A0 0F. One byte
// a pixel follows, row by row without padding. Each side must fit 16 bits.
Bytes bpx(int width, int height, const std::function<std::uint8_t(int, int)>& pixel) {
    Bytes out{std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height),
              std::uint8_t(height >> 8)};
    out.reserve(4 + std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(pixel(x, y));
    return out;
}

// Hue grows to the right and shade falls downwards, matching the layout of shadedHues. With w =
// 256, x = 255 gives hue 15; y = 0 gives shade 15. Both stay in 0..15 as long as x < w and y < h.
std::uint8_t gradient(int x, int y, int w, int h) {
    int hue = (x * 16) / std::max(w, 1);
    int shade = 15 - (y * 16) / std::max(h, 1);
    return static_cast<std::uint8_t>(hue * 16 + shade);
}

// Squares of 16 pixels; the top left one is 0xAF. In shadedHues both indices are the brightest
// shade of their hue.
std::uint8_t checker(int x, int y) {
    return ((x / 16 + y / 16) % 2) ? 0x4F : 0xAF;
}

// The tile number serves as the hue: a step right adds 5 and a step down adds 3, modulo 16, so
// adjoining tiles differ. The left and top pixels of each tile are dark, the diamond in its middle
// bright.
std::uint8_t tiles(int x, int y) {
    int tx = x % 32, ty = y % 32, tile = (x / 32 * 5 + y / 32 * 3) % 16;
    bool edge = tx == 0 || ty == 0;
    bool diamond = std::abs(tx - 16) + std::abs(ty - 16) < 10;
    return static_cast<std::uint8_t>(tile * 16 + (edge ? 2 : diamond ? 15 : 9));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo FOLDER\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    try {
        writeFile(dir / "Pal/003W.PAL", palette(shadedHues));
        writeFile(dir / "Pal/grey_bgr.pal", palette(grey, true));
        writeFile(dir / "Pal/fire.pal", palette(fire));
        Bytes shortPalette = palette([](int i) { return hsv(i / 256.0, 1, 1); });
        shortPalette.resize(3 * 64); // only the first 64 colours
        writeFile(dir / "Pal/short64.pal", shortPalette);

        // Takes any callable of (x, y); the callers bind the picture's size to gradient with a
        // lambda.
        auto image = [&](const std::string& name, int w, int h, auto pixel) {
            writeFile(dir / name, bpx(w, h, pixel));
        };
        image("gradient.bpx", 256, 192, [](int x, int y) { return gradient(x, y, 256, 192); });
        image("checker.bpx", 128, 128, checker);
        image("tiles.bpx", 320, 240, tiles);
        for (int w : {61, 62, 63, 64}) // each remainder of the width mod 4
            image("width" + std::to_string(w) + ".bpx", w, 40,
                  [w](int x, int y) { return gradient(x, y, w, 40); });
        image("wide.bpx", 4000, 24, [](int x, int y) { return gradient(x, y, 4000, 24); });
        image("tall.bpx", 24, 3000, [](int x, int y) { return gradient(x, y, 24, 3000); });
        image("large4096.bpx", 4096, 4096, tiles);
        Bytes invalid = bpx(10, 10, checker);
        invalid.pop_back(); // one byte short of 4 + 10 × 10
        writeFile(dir / "invalid.bpx", invalid);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
