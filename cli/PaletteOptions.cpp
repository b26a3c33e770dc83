#include "PaletteOptions.h"

#include "ActPalette.h"
#include "Exceptions.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "GimpPalette.h"
#include "PaletteColours.h"
#include "PictureCodecs.h"
#include "ReplacingFileStream.h"
#include "StreamFailure.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

namespace {

enum class PaletteKind { ViewerFile, Gimp, Act, Png, Bmp, Unknown };

struct KindByExtension {
    const char* extension; // lower case, without the dot
    PaletteKind kind;
};

constexpr KindByExtension kinds[] = {
    {"pal", PaletteKind::ViewerFile}, {"gpl", PaletteKind::Gimp}, {"act", PaletteKind::Act},
    {"png", PaletteKind::Png},        {"bmp", PaletteKind::Bmp},
};

// The extension of the file name, in lower case; empty when it has none.
std::string extensionOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

PaletteKind kindOf(const std::string& path, PaletteKind otherwise) {
    std::string extension = extensionOf(path);
    for (const KindByExtension& k : kinds)
        if (extension == k.extension)
            return k.kind;
    return otherwise;
}

// At most `limit` bytes from the file's start. EFOpenError when it cannot be
// opened; a read that stops before the end it should reach is an error.
std::vector<std::uint8_t> readUpTo(const std::string& path, std::size_t limit) {
    TFileStream file(path, TFileStream::Mode::OpenRead);
    std::size_t expected = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), limit));
    std::vector<std::uint8_t> bytes(expected);
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
        throw EReadError();
    return bytes;
}

std::string named(const std::string& path, const std::string& reason) {
    return path + ": " + reason;
}

// Raw triples of 6-bit values: each v becomes (v << 2) | (v >> 4), so that
// 63 gives 255. Only the first 768 bytes count, as for 8-bit raw files.
std::string readVga6(const std::string& path, bool redFirst, TPalette& dest) {
    std::vector<std::uint8_t> bytes = readUpTo(path, PalFileSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] > 63)
            return "offset " + std::to_string(i) + ": " + std::to_string(bytes[i]) +
                   " is over 63, not a 6-bit value";
        bytes[i] = static_cast<std::uint8_t>(bytes[i] << 2 | bytes[i] >> 4);
    }
    PutRawTriples(bytes, redFirst, dest);
    return {};
}

// The colours of a file in a format only bpxconv reads; empty with `reason`.
std::optional<PaletteColours> readOtherFormat(const std::string& path, PaletteKind kind,
                                              std::string& reason) {
    switch (kind) {
    case PaletteKind::Gimp:
        return ParseGimpPalette(readUpTo(path, MaxGimpPaletteBytes + 1), reason);
    case PaletteKind::Act:
        return ParseActPalette(readUpTo(path, ActFileWithCountBytes + 1), reason);
    default: {
        std::optional<std::vector<TPaletteEntry>> table = ReadPictureColourTable(path, reason);
        if (table && table->size() > MaxPaletteColours)
            table->resize(MaxPaletteColours);
        return table;
    }
    }
}

// Reads the palette file over `dest`; empty, or what is wrong with it.
std::string readPalette(const ConvertOptions& options, PaletteKind kind, TPalette& dest) {
    const std::string& path = options.palette;
    if (options.vga6) {
        if (kind != PaletteKind::ViewerFile)
            return "--vga6 is for raw palette files, not ." + extensionOf(path) + " files";
        return readVga6(path, !options.paletteBlueFirst, dest);
    }
    if (kind == PaletteKind::ViewerFile) {
        LoadPalette(path, !options.paletteBlueFirst, dest);
        return {};
    }
    std::string reason;
    std::optional<PaletteColours> colours = readOtherFormat(path, kind, reason);
    if (!colours)
        return reason;
    PutColours(*colours, !options.paletteBlueFirst, dest);
    return {};
}

} // namespace

std::string ReadPaletteFile(const ConvertOptions& options, TPalette& dest) {
    const std::string& path = options.palette;
    if (DirectoryExists(path))
        return named(path, "a folder, not a palette file");
    if (!FileExists(path))
        return named(path, "no such palette file");
    try {
        std::string reason = readPalette(options, kindOf(path, PaletteKind::ViewerFile), dest);
        return reason.empty() ? reason : named(path, reason);
    } catch (const EReadError& e) { // without an errno: the file shrank while it was read
        return named(path, e.ErrorCode ? StreamFailure("cannot read file", e, "") : e.Message());
    }
}

bool IsPaletteOutName(const std::string& name) {
    PaletteKind kind = kindOf(name, PaletteKind::Unknown);
    return kind != PaletteKind::Unknown && kind != PaletteKind::Bmp;
}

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

// The file name without its folder and extension, for the palette's name.
std::string stemOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.rfind('.'));
}

void writePalette(TStream& out, const std::string& name, const TPalette& palette) {
    switch (kindOf(name, PaletteKind::Unknown)) {
    case PaletteKind::ViewerFile:
    case PaletteKind::Act: { // the same 768 bytes: red, green, blue
        auto bytes = ActPaletteBytes(palette);
        out.WriteBuffer(bytes.data(), bytes.size());
        break;
    }
    case PaletteKind::Gimp: {
        std::string text = GimpPaletteText(palette, stemOf(name));
        out.WriteBuffer(text.data(), text.size());
        break;
    }
    case PaletteKind::Png:
        writeSwatchPng(out, palette);
        break;
    default:
        break; // refused with the command line
    }
}

} // namespace

std::string WritePaletteFile(const std::string& name, const TPalette& palette, bool syncToDisk) {
    try {
        TReplacingFileStream out(name);
        writePalette(out, name, palette);
        out.Commit(syncToDisk);
    } catch (const Exception& e) {
        return named(name, e.Message());
    }
    return {};
}
