#include "PaletteFile.h"

#include "ActPalette.h"
#include "Exceptions.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "GimpPalette.h"
#include "JascPalette.h"
#include "PaletteColours.h"
#include "PaletteFileName.h"
#include "PaletteFormats.h"
#include "PictureCodecs.h"
#include "PngSignature.h"
#include "StreamFailure.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

std::string named(const std::string& path, const std::string& reason) {
    return path + ": " + reason;
}

// At most `limit` bytes from the file's start. EFOpenError when it cannot be
// opened; a read that stops before the end it should reach is EReadError.
std::vector<std::uint8_t> readUpTo(const std::string& path, std::size_t limit) {
    TFileStream file(path, TFileStream::Mode::OpenRead);
    std::size_t expected = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), limit));
    std::vector<std::uint8_t> bytes(expected);
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
        throw EReadError();
    return bytes;
}

// The colours of a file in one format; none with `reason` when it breaks it.
using ColourReader = std::optional<PaletteColours> (*)(const std::string& path,
                                                       std::string& reason);

std::optional<PaletteColours> readGimp(const std::string& path, std::string& reason) {
    return ParseGimpPalette(readUpTo(path, MaxGimpPaletteBytes + 1), reason);
}

std::optional<PaletteColours> readAct(const std::string& path, std::string& reason) {
    return ParseActPalette(readUpTo(path, ActFileWithCountBytes + 1), reason);
}

std::optional<PaletteColours> readPictureTable(const std::string& path, std::string& reason) {
    std::optional<PaletteColours> table = ReadPictureColourTable(path, reason);
    if (table && table->size() > MaxPaletteColours)
        table->resize(MaxPaletteColours);
    return table;
}

// The reader of a format that its own extension names; none for .pal.
ColourReader readerByName(PaletteFileFormat format) {
    switch (format) {
    case PaletteFileFormat::Gimp:
        return readGimp;
    case PaletteFileFormat::Act:
        return readAct;
    case PaletteFileFormat::Png:
    case PaletteFileFormat::Bmp:
        return readPictureTable;
    case PaletteFileFormat::Pal:
        break;
    }
    return nullptr;
}

// The signatures of the formats a .pal file may hold beside those LoadPalette
// recognises itself (JASC-PAL and RIFF).
struct ContentSignature {
    std::string_view start;
    ColourReader read;
};

constexpr std::string_view GimpStart = "GIMP Palette";
constexpr std::string_view BmpStart = "BM";
constexpr std::size_t LongestStart =
    std::max({GimpStart.size(), PngSignature.size(), BmpStart.size()});

constexpr ContentSignature contentSignatures[] = {
    {GimpStart, readGimp},
    {PngSignature, readPictureTable},
    {BmpStart, readPictureTable},
};

// The colours of a file whose name gives no format of its own but whose
// content is a well-formed GIMP palette or picture with a colour table; none
// for every other file, which then is read as the viewer reads it.
std::optional<PaletteColours> coloursByContent(const std::string& path) {
    try {
        std::vector<std::uint8_t> head = readUpTo(path, LongestStart);
        std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
        for (const ContentSignature& signature : contentSignatures) {
            if (!text.starts_with(signature.start))
                continue;
            std::string ignored; // a broken file of that format is raw triples
            return signature.read(path, ignored);
        }
    } catch (const EStreamError&) {
        // Read as the viewer reads it, which reports what must be reported.
    }
    return std::nullopt;
}

// Raw triples of 6-bit values. Only the first 768 bytes count, as for 8-bit
// raw files; every byte is checked before the palette changes.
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

// A file whose name gives no format of its own (.pal, or another name).
std::string readByContent(const std::string& path, const PaletteReadOptions& options,
                          TPalette& dest) {
    if (options.vga6)
        return readVga6(path, !options.blueFirst, dest);
    if (std::optional<PaletteColours> colours = coloursByContent(path)) {
        PutColours(*colours, !options.blueFirst, dest);
        return {};
    }
    LoadPalette(path, !options.blueFirst, dest);
    return {};
}

// Empty, or what is wrong with the file (without its name).
std::string readPalette(const std::string& path, const PaletteReadOptions& options,
                        TPalette& dest) {
    ColourReader read = readerByName(PaletteFormatByName(path).value_or(PaletteFileFormat::Pal));
    if (!read)
        return readByContent(path, options, dest);
    if (options.vga6)
        return "--vga6 is for raw palette files, not ." + LowerCaseExtension(path) + " files";
    std::string reason;
    std::optional<PaletteColours> colours = read(path, reason);
    if (!colours)
        return reason;
    PutColours(*colours, !options.blueFirst, dest);
    return {};
}

} // namespace

PaletteFileResult ReadPaletteFile(const std::string& path, const PaletteReadOptions& options,
                                  TPalette& dest) {
    if (DirectoryExists(path))
        return {named(path, "a folder, not a palette file")};
    if (!FileExists(path))
        return {named(path, "no such palette file")};
    try {
        std::string reason = readPalette(path, options, dest);
        return {reason.empty() ? reason : named(path, reason)};
    } catch (const EReadError& e) { // without an errno: the file shrank while it was read
        return {named(path, e.ErrorCode ? StreamFailure("cannot read file", e, "") : e.Message())};
    } catch (const Exception& e) {
        return {e.Message()}; // names the file itself: "Cannot open file x.pal"
    }
}

PaletteWriteFormat ViewerPaletteFormat(const std::string& path) {
    std::optional<PaletteWriteFormat> named = PaletteWriteFormatByName(path);
    if (named && *named != PaletteWriteFormat::RawRgb)
        return *named;
    try {
        std::vector<std::uint8_t> bytes = readUpTo(path, MaxSignedPaletteBytes + 1);
        if (ParseSignedPalette(bytes))
            return BeginsLikeJascPalette(bytes) ? PaletteWriteFormat::Jasc
                                                : PaletteWriteFormat::Riff;
    } catch (const Exception&) {
        // Raw, as LoadPalette reads what it can.
    }
    return PaletteWriteFormat::RawRgb;
}
