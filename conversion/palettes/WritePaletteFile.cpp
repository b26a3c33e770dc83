/*
 * Writes a palette to disk in a format that the caller names or that follows from the file name.
 * Both ways meet in the longer WritePaletteFile, which first checks that name and format go
 * together, then opens a replacing stream, has writePalette fill it and commits it. The bytes come
 * from one function for each format, with raw RGB and ACT sharing theirs. A refused name or a
 * caught Exception comes back as text in the result, after the path.
 */
#include "PaletteFile.h"

#include "ActPalette.h"
#include "Exceptions.h"
#include "GimpPalette.h"
#include "JascPalette.h"
#include "PaletteFileName.h"
#include "PictureCodecs.h"
#include "ReplacingFileStream.h"
#include "RiffPalette.h"

#include <array>
#include <span>
#include <utility>

namespace {

// 16 x 16 squares give one to each of the 256 palette indices; at 16 pixels a side the picture is
// 256 x 256.
constexpr std::uint32_t SwatchSquares = 16; // a side, in squares
constexpr std::uint32_t SwatchSquareSide = 16;
constexpr std::uint32_t SwatchSide = SwatchSquares * SwatchSquareSide;

void writeSwatchPng(TStream& out, const TPalette& palette) {
    PngIndexedWriter png(out, SwatchSide, SwatchSide, palette, std::nullopt);
    std::array<std::uint8_t, SwatchSide> row{};
    for (std::uint32_t y = 0; y < SwatchSide; ++y) {
        // Indices run left to right, then down: x = 40, y = 17 gives 1 * 16 + 2 = 18. The last
        // square is 15 * 16 + 15 = 255, which still fits a byte.
        for (std::uint32_t x = 0; x < SwatchSide; ++x)
            row[x] = static_cast<std::uint8_t>(y / SwatchSquareSide * SwatchSquares +
                                               x / SwatchSquareSide);
        png.WriteRow(row.data());
    }
    png.Finish();
}

void writeBytes(TStream& out, std::span<const std::uint8_t> bytes) {
    out.WriteBuffer(bytes.data(), bytes.size());
}

void writeText(TStream& out, const std::string& text) {
    out.WriteBuffer(text.data(), text.size());
}

// Works on its own copy, so the caller's palette keeps its order. ActPaletteBytes then puts out
// blue where it would put red.
TPalette redAndBlueExchanged(TPalette palette) {
    for (TPaletteEntry& colour : palette)
        std::swap(colour.Red, colour.Blue);
    return palette;
}

void writePalette(TStream& out, PaletteWriteFormat format, const TPalette& palette,
                  const std::string& path) {
    switch (format) {
    case PaletteWriteFormat::RawRgb:
    case PaletteWriteFormat::Act:
        writeBytes(out, ActPaletteBytes(palette)); // the same 768 bytes
        break;
    case PaletteWriteFormat::RawBgr:
        writeBytes(out, ActPaletteBytes(redAndBlueExchanged(palette)));
        break;
    case PaletteWriteFormat::Jasc:
        writeText(out, JascPaletteText(palette));
        break;
    case PaletteWriteFormat::Riff:
        writeBytes(out, RiffPaletteBytes(palette));
        break;
    case PaletteWriteFormat::Gimp:
        // The palette's name inside the file is taken from the path, which the other formats do
        // not use.
        writeText(out, GimpPaletteText(palette, NameStem(path)));
        break;
    case PaletteWriteFormat::Png:
        writeSwatchPng(out, palette);
        break;
    }
}

} // namespace

std::optional<PaletteWriteFormat> PaletteWriteFormatByName(const std::string& path) {
    // A name of no known format is treated like a BMP name: neither has a format to write, so both
    // end in an empty result.
    switch (PaletteFormatByName(path).value_or(PaletteFileFormat::Bmp)) {
    case PaletteFileFormat::Pal:
        // A .pal name fits several formats; without a choice by the caller it means raw RGB.
        return PaletteWriteFormat::RawRgb;
    case PaletteFileFormat::Gimp:
        return PaletteWriteFormat::Gimp;
    case PaletteFileFormat::Act:
        return PaletteWriteFormat::Act;
    case PaletteFileFormat::Png:
        return PaletteWriteFormat::Png;
    case PaletteFileFormat::Bmp:
        break;
    }
    return std::nullopt;
}

bool IsWritablePaletteName(const std::string& path) {
    return PaletteWriteFormatByName(path).has_value();
}

// An ACT name also takes RawRgb, whose bytes are the same, but not RawBgr, whose bytes put blue
// first.
bool NameTakesPaletteFormat(const std::string& path, PaletteWriteFormat format) {
    std::optional<PaletteFileFormat> named = PaletteFormatByName(path);
    if (!named || *named == PaletteFileFormat::Pal)
        return true; // read by content
    switch (*named) {
    case PaletteFileFormat::Gimp:
        return format == PaletteWriteFormat::Gimp;
    case PaletteFileFormat::Act:
        return format == PaletteWriteFormat::Act || format == PaletteWriteFormat::RawRgb;
    case PaletteFileFormat::Png:
        return format == PaletteWriteFormat::Png;
    // A BMP name ends here, as no write format produces one.
    default:
        return false;
    }
}

PaletteFileResult WritePaletteFile(const std::string& path, const TPalette& palette,
                                   bool syncToDisk) {
    // Each format found by name passes the name check in the other overload.
    if (std::optional<PaletteWriteFormat> format = PaletteWriteFormatByName(path))
        return WritePaletteFile(path, palette, *format, syncToDisk);
    return {path + ": a palette is written as .pal, .gpl, .act or .png"};
}

PaletteFileResult WritePaletteFile(const std::string& path, const TPalette& palette,
                                   PaletteWriteFormat format, bool syncToDisk) {
    // Comes before the stream is opened, so a refusal does not touch a file already at `path`.
    if (!NameTakesPaletteFormat(path, format))
        return {path + ": a palette of this format would not be read back under this name"};
    try {
        TReplacingFileStream out(path);
        // If this throws, Commit is skipped and the message goes into the result.
        writePalette(out, format, palette, path);
        out.Commit(syncToDisk);
    } catch (const Exception& e) {
        return {path + ": " + e.Message()};
    }
    // An empty result means success.
    return {};
}
