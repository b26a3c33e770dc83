#include "PaletteFile.h"

#include "ActPalette.h"
#include "Exceptions.h"
#include "GimpPalette.h"
#include "PaletteFileName.h"
#include "PictureCodecs.h"
#include "ReplacingFileStream.h"

#include <array>

namespace {

constexpr std::uint32_t SwatchSquares = 16; // a side, in squares
constexpr std::uint32_t SwatchSquareSide = 16;
constexpr std::uint32_t SwatchSide = SwatchSquares * SwatchSquareSide;

void writeSwatchPng(TStream& out, const TPalette& palette) {
    PngIndexedWriter png(out, SwatchSide, SwatchSide, palette, std::nullopt);
    std::array<std::uint8_t, SwatchSide> row{};
    for (std::uint32_t y = 0; y < SwatchSide; ++y) {
        for (std::uint32_t x = 0; x < SwatchSide; ++x)
            row[x] = static_cast<std::uint8_t>(y / SwatchSquareSide * SwatchSquares +
                                               x / SwatchSquareSide);
        png.WriteRow(row.data());
    }
    png.Finish();
}

void writeRawTriples(TStream& out, const TPalette& palette) {
    auto bytes = ActPaletteBytes(palette); // .pal and .act: the same 768 bytes
    out.WriteBuffer(bytes.data(), bytes.size());
}

void writeGimp(TStream& out, const TPalette& palette, const std::string& path) {
    std::string text = GimpPaletteText(palette, NameStem(path));
    out.WriteBuffer(text.data(), text.size());
}

void writePalette(TStream& out, PaletteFileFormat format, const TPalette& palette,
                  const std::string& path) {
    switch (format) {
    case PaletteFileFormat::Pal:
    case PaletteFileFormat::Act:
        writeRawTriples(out, palette);
        break;
    case PaletteFileFormat::Gimp:
        writeGimp(out, palette, path);
        break;
    case PaletteFileFormat::Png:
        writeSwatchPng(out, palette);
        break;
    case PaletteFileFormat::Bmp:
        break; // refused before the file is made
    }
}

} // namespace

bool IsWritablePaletteName(const std::string& path) {
    std::optional<PaletteFileFormat> format = PaletteFormatByName(path);
    return format && *format != PaletteFileFormat::Bmp;
}

PaletteFileResult WritePaletteFile(const std::string& path, const TPalette& palette,
                                   bool syncToDisk) {
    if (!IsWritablePaletteName(path))
        return {path + ": a palette is written as .pal, .gpl, .act or .png"};
    try {
        TReplacingFileStream out(path);
        writePalette(out, *PaletteFormatByName(path), palette, path);
        out.Commit(syncToDisk);
    } catch (const Exception& e) {
        return {path + ": " + e.Message()};
    }
    return {};
}
