// Writes the seed corpora of the fuzz targets: small valid and almost-valid
// inputs, made here.
//   make_seeds FOLDER   (creates FOLDER/bpx, FOLDER/pal, FOLDER/bitmap,
//   FOLDER/picture, and the palette formats' FOLDER/jasc, FOLDER/riff,
//   FOLDER/gpl, FOLDER/act, and FOLDER/palettes of all of them, and the
//   sheet manifests of FOLDER/manifest)

#include "MemoryStream.h"
#include "PictureCodecs.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Creates the parent folders first, so that a name with a slash in it, such as jasc/crlf256, finds
// its folder. Binary mode keeps the LF and CR LF line ends that the text seeds differ in; a
// text-mode stream may change them on some platforms. An existing file of that name is
// overwritten.
void write(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Both sides go low byte first and must fit 16 bits. The pixel bytes wrap at 256, and a side of 0
// leaves the 4 header bytes alone: 3 x 2 gives 10 bytes, 0 x 5 gives 4.
Bytes bpx(int w, int h) {
    Bytes b{std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8)};
    for (int i = 0; i < w * h; ++i)
        b.push_back(std::uint8_t(i * 7));
    return b;
}

// Least significant byte first, as BMP and RIFF store their numbers; PNG needs the opposite order,
// which chunk() writes itself.
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

// An 8-bit BMP file as the converter writes it.
Bytes bmp(std::uint32_t w, std::uint32_t h, std::uint32_t colours) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 8, a width of 4 stays 4.
    std::uint32_t stride = (w + 3) / 4 * 4;
    Bytes b{'B', 'M'};
    // 1078 is 14 + 40 + 256 × 4: the file header, the info header and a full colour table. For 3 x
    // 2 pixels the file size is 1078 + 4 × 2 = 1086.
    put32(b, 1078 + stride * h);
    put32(b, 0);
    put32(b, 1078);
    for (std::uint32_t v : {40u, w, h})
        put32(b, v);
    // Two 16-bit fields in one 32-bit write: the low half comes first in the file, so the bytes
    // are 01 00 08 00.
    put32(b, 1 | (8 << 16)); // planes, bits per pixel
    for (std::uint32_t v : {0u, stride * h, 0u, 0u, colours, 0u})
        put32(b, v);
    // A count of 0 in the header stands for the full 256 colours of an 8-bit picture, so the table
    // is written in full for it.
    for (std::uint32_t i = 0; i < 4 * (colours ? colours : 256); ++i)
        b.push_back(std::uint8_t(i * 5));
    for (std::uint32_t i = 0; i < stride * h; ++i)
        b.push_back(std::uint8_t(i * 11));
    return b;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Colour i is i, 255 - i, i / 2, which stays within 0 to 255 only for up to 256 colours.
std::string jasc(int colours, const std::string& eol) {
    std::string t = "JASC-PAL" + eol + "0100" + eol + std::to_string(colours) + eol;
    for (int i = 0; i < colours; ++i)
        t += std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string(i / 2) + eol;
    return t;
}

// The count is stored in two bytes, low byte first, so that 256 becomes 00 01. The optional chunk
// goes before the colours, so a reader has to step over it to find them.
Bytes riff(int colours, bool extraChunk) {
    Bytes data{0x00, 0x03, std::uint8_t(colours), std::uint8_t(colours >> 8)};
    for (int i = 0; i < colours; ++i)
        data.insert(data.end(), {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(255 - i), 0});
    Bytes extra;
    if (extraChunk) {
        extra = {'o', 'f', 'f', 'l'};
        put32(extra, 1);
        // One byte of data, as the chunk's size says, then a pad byte: RIFF chunks start at even
        // offsets, and the pad is not counted in the chunk's own size.
        extra.insert(extra.end(), {7, 0});
    }
    Bytes b{'R', 'I', 'F', 'F'};
    // Counts what follows this field: the form type (4), the extra chunk, the data chunk's header
    // (8) and its contents. 256 colours without the extra chunk give 4 + 0 + 8 + 1028 = 1040, in a
    // file of 1048 bytes.
    put32(b, std::uint32_t(4 + extra.size() + 8 + data.size()));
    b.insert(b.end(), {'P', 'A', 'L', ' '});
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, std::uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The remainders keep green within 0 to 255 and blue within 1 to 200. Tabs and spaces are mixed as
// separators on purpose of variety in the input: a tab after red and before the name, a space
// between green and blue.
std::string gimp(int colours, const std::string& eol) {
    std::string t = "GIMP Palette" + eol + "Name: seed" + eol + "Columns: 8" + eol + "#" + eol;
    for (int i = 0; i < colours; ++i)
        t += std::to_string(i) + "\t" + std::to_string(i * 7 % 256) + " " +
             std::to_string(200 - i % 200) + "\tcolour " + std::to_string(i) + eol;
    return t;
}

// The 768 bytes are 256 colours of 3 bytes. The count of used colours goes in only at a length of
// 772, high byte first: 300 becomes 01 2C. At other lengths it is ignored.
Bytes act(std::size_t length, int used) {
    Bytes b(768);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = std::uint8_t(i * 11);
    if (length == 772)
        b.insert(b.end(), {std::uint8_t(used >> 8), std::uint8_t(used), 0xFF, 0xFF});
    // Changes nothing at 768 and 772; a shorter length, such as 700, cuts the table off in the
    // middle of a colour.
    b.resize(length);
    return b;
}

void writePaletteFormats(const std::filesystem::path& dir) {
    // In count-mismatch, offset 14 is the count's digit: JASC-PAL and its LF take 9 characters,
    // 0100 and its LF take 5. The file then announces 5 colours and lists 4. This holds only for
    // LF line ends; with CR LF the digit would be at 16.
    const std::pair<const char*, Bytes> seeds[] = {
        {"jasc/crlf256", text(jasc(256, "\r\n"))},
        {"jasc/lf3", text(jasc(3, "\n"))},
        {"jasc/count-mismatch", text(jasc(4, "\n").replace(14, 1, "5"))},
        {"riff/256", riff(256, false)},
        {"riff/16-after-chunk", riff(16, true)},
        {"riff/truncated",
         [] {
             Bytes b = riff(8, false);
             // 8 colours make a file of 56 bytes. Cutting 5 leaves the last colour and part of the
             // one before missing, while both size fields still count them.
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

void put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

// A BMP picture with any header fields; `extra` follows the info header
// (colour table, masks), then the pixel data.
Bytes bmpPicture(std::uint32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t compression,
                 const Bytes& extra, const Bytes& pixels) {
    // The header fields are written as given and not checked against each other, so the caller
    // must supply pixel rows already padded to 4 bytes. A negative height marks rows stored from
    // the top down; its cast keeps the bit pattern, so -2 is stored as FE FF FF FF.
    Bytes b{'B', 'M'};
    put32(b, 54 + std::uint32_t(extra.size() + pixels.size()));
    put32(b, 0);
    // The pixels start after the 54 header bytes and extra, so this offset must grow with extra: a
    // table of 16 colours puts them at 54 + 64 = 118.
    put32(b, 54 + std::uint32_t(extra.size()));
    for (std::uint32_t v : {40u, w, std::uint32_t(h)})
        put32(b, v);
    put16(b, 1);
    put16(b, bits);
    for (std::uint32_t v : {compression, std::uint32_t(pixels.size()), 0u, 0u, 0u, 0u})
        put32(b, v);
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes table(std::uint32_t colours) {
    Bytes t;
    for (std::uint32_t i = 0; i < colours * 4; ++i)
        t.push_back(std::uint8_t(i * 3));
    return t;
}

Bytes indexedPng(std::uint16_t w, std::uint16_t h, std::optional<std::uint8_t> transparent) {
    TPalette palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(i * 7), 0};
    TMemoryStream out;
    // The writer puts the PNG into out: the rows go in from top to bottom, then Finish, and only
    // after that are the bytes copied out.
    PngIndexedWriter writer(out, w, h, palette, transparent);
    Bytes row(w);
    for (std::uint16_t y = 0; y < h; ++y) {
        for (std::uint16_t x = 0; x < w; ++x)
            row[x] = std::uint8_t(x * 7 + y);
        writer.WriteRow(row.data());
    }
    writer.Finish();
    return Bytes(out.Memory(), out.Memory() + out.Size());
}

// The type must have at least 4 characters, as exactly 4 are copied. The length, high byte first,
// counts the data alone.
void chunk(Bytes& png, const char* type, const Bytes& data) {
    for (int shift : {24, 16, 8, 0})
        png.push_back(std::uint8_t(data.size() >> shift));
    // The checksum covers type and data but not the length, so its start is marked after the
    // length is written.
    std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uLong crc = crc32(0, png.data() + start, uInt(png.size() - start));
    for (int shift : {24, 16, 8, 0})
        png.push_back(std::uint8_t(crc >> shift));
}

// A true-colour or grey PNG (colour type, bit depth), pixel bytes made up.
Bytes plainPng(std::uint32_t w, std::uint32_t h, std::uint8_t type, std::uint8_t depth,
               std::uint32_t bytesPerRow) {
    // Each row is a filter byte and then its pixel bytes. The caller must give the bytesPerRow
    // that fits the rest: 9 grey pixels of 2 bits are 18 bits, so 3 bytes; 3 pixels of four 16-bit
    // channels are 24.
    Bytes raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        raw.push_back(std::uint8_t(y % 5)); // each filter in turn
        for (std::uint32_t i = 0; i < bytesPerRow; ++i)
            raw.push_back(std::uint8_t(i * 13 + y));
    }
    // compressBound gives the largest size the packed data can need, so compress has room enough.
    // compress then sets packedSize to the size really used, and the buffer is cut to it before it
    // becomes a chunk.
    uLongf packedSize = compressBound(uLong(raw.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    for (std::uint32_t v : {w, h})
        for (int shift : {24, 16, 8, 0})
            ihdr.push_back(std::uint8_t(v >> shift));
    // The three zeros are the compression method, the filter method and no interlacing.
    ihdr.insert(ihdr.end(), {depth, type, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

void pictureSeeds(const std::filesystem::path& dir) {
    write(dir / "bmp8", bmp(5, 3, 0));
    // Run-length code for 4 bits: a run of 5 pixels alternating 1 and 2, end of row, then 5
    // literal pixels 3 4 5 6 7 in three bytes with a pad byte to an even count, and the end mark 0
    // 1.
    write(dir / "bmp4_rle",
          bmpPicture(5, 2, 4, 2, table(16), {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1}));
    // Takes a reader through a run (two 9s), three literals with a pad byte, end of row, a jump of
    // one pixel right and one row on, a run of four 7s and the end mark. The jump leaves the
    // second stored row and the first pixel of the third unset.
    write(dir / "bmp8_rle", bmpPicture(5, 3, 8, 1, table(256),
                                       {2, 9, 0, 3, 4, 5, 6, 0, 0, 0, 0, 2, 1, 1, 4, 7, 0, 1}));
    // Three pixels of 3 bytes are 9, padded to 12, so two rows take 24 bytes.
    write(dir / "bmp24_top_down", bmpPicture(3, -2, 24, 0, {}, Bytes(24, 0x40)));
    Bytes masks;
    // Red, green and blue masks of 5, 6 and 5 bits; compression 3 tells a reader that they follow
    // the info header.
    for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu})
        put32(masks, m);
    write(dir / "bmp16_bitfields", bmpPicture(3, 2, 16, 3, masks, Bytes(16, 0x81)));
    write(dir / "bmp32", bmpPicture(2, 2, 32, 0, {}, Bytes(16, 0xFF)));
    write(dir / "bmp1", bmpPicture(9, 2, 1, 0, table(2), Bytes(8, 0xA5)));
    write(dir / "png_indexed", indexedPng(7, 5, std::nullopt));
    // Index 9 occurs in the picture, at x = 1, y = 2 (1 × 7 + 2), so one pixel is really
    // transparent.
    write(dir / "png_indexed_trns", indexedPng(3, 3, 9));
    write(dir / "png_rgb8", plainPng(4, 3, 2, 8, 12));
    write(dir / "png_rgba16", plainPng(3, 2, 6, 16, 24));
    write(dir / "png_grey2", plainPng(9, 2, 0, 2, 3));
    write(dir / "png_grey_alpha8", plainPng(3, 3, 4, 8, 6));
}

// ReadPaletteFile meets every format under a name that gives none.
void paletteFileSeeds(const std::filesystem::path& dir) {
    pictureSeeds(dir);
    write(dir / "gpl", text(gimp(5, "\n")));
    write(dir / "gpl-bad-value", text("GIMP Palette\n1 2 300 x\n"));
    write(dir / "jasc", text(jasc(10, "\r\n")));
    write(dir / "riff", riff(10, false));
    // Values stay below 64, the range of 6-bit colour channels, in a file of the same 768 bytes as
    // a palette with 8-bit ones.
    Bytes sixBit(768);
    for (std::size_t i = 0; i < sixBit.size(); ++i)
        sixBit[i] = std::uint8_t(i % 64);
    write(dir / "six-bit", sixBit);
}

} // namespace

// Sheet manifests: as bpxconv writes them (without the palette's 256
// colours but for one), and the faults a reader must refuse.
void manifestSeeds(const std::filesystem::path& dir) {
    // Leaves out the braces around a frame's entry, so the seeds below have to add them.
    const std::string frame = R"("frame": {"x": 1, "y": 1, "w": 2, "h": 3}, "rotated": false)";
    const std::string meta =
        R"("meta": {"app": "bpxconv", "image": "sheet.png", "size": {"w": 9, "h": 5}, "background": 0})";
    // The second to fourth seeds each break a rule that the manifest's fuzz target checks: a file
    // named twice, a name that leaves its folder, a width of 0. The last one nests arrays to
    // exercise recursion.
    const std::vector<std::string> seeds = {
        R"({"frames": {"a.bpx": {)" + frame + R"(}, "units/b.bpx": {)" + frame + "}}, " + meta +
            "}",
        R"({"frames": {"a.bpx": {)" + frame + R"(}, "a.bpx": {)" + frame + "}}, " + meta + "}",
        R"({"frames": {"../a.bpx": {)" + frame + "}}, " + meta + "}",
        R"({"frames": {"a.bpx": {"frame": {"x": 0, "y": 0, "w": 0, "h": 1}}}, )" + meta + "}",
        R"({"frames": {"a.bpx": {)" + frame +
            R"(}}, "meta": {"image": "s.png", "palette": ["#000000", "#FFFFFF"]}})",
        R"({"frames": [], "meta": {}})",
        "[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]",
    };
    for (std::size_t i = 0; i < seeds.size(); ++i)
        write(dir / ("seed" + std::to_string(i)), text(seeds[i]));
}

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::filesystem::path dir = argv[1];
    int n = 0;
    // The sizes with a side of 0 give files of 4 bytes that still match their headers.
    for (auto [w, h] : {std::pair{3, 2}, {4, 1}, {5, 3}, {0, 5}, {7, 0}, {1, 1}, {17, 9}})
        write(dir / "bpx" / ("seed" + std::to_string(n++)), bpx(w, h));
    Bytes truncated = bpx(6, 6);
    truncated.pop_back();
    write(dir / "bpx/truncated", truncated);
    // Claims 65535 x 65535 pixels and holds none.
    write(dir / "bpx/huge-header", {0xFF, 0xFF, 0xFF, 0xFF});
    // The lengths lie on both sides of 768, the size of 256 colours of 3 bytes, and include an
    // empty file and one that is a single byte short.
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
    // Drops 20 of the 64 pixel bytes, while the headers still promise them.
    shortPixels.resize(shortPixels.size() - 20);
    write(dir / "bitmap/short-pixels", shortPixels);
    writePaletteFormats(dir);
    pictureSeeds(dir / "picture");
    paletteFileSeeds(dir / "palettes");
    manifestSeeds(dir / "manifest");
    return 0;
}
