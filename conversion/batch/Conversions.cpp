/*
 * Carries out one entry of an output plan. The format picks a writer closure, which ConvertFile
 * runs against a deferred output, so the closures only produce bytes or a reason while opening,
 * committing and error reporting stay in one place. Facts the closures learn about palette and
 * transparency come back through captured references and are merged into the result afterwards.
 */
#include "Conversions.h"

#include "BpxInput.h"
#include "BpxToBmpFile.h"
#include "DeferredOutputFile.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "Format_BPX.h"
#include "PictureCodecs.h"

#include <filesystem>

namespace {

// Why the input is not converted to PNG (no BPX image, no pixels: a PNG is
// at least 1 x 1), as for BMP outputs; empty when it can be.
std::string pngRefusal(const std::string& input) {
    TFileStream file(input, TFileStream::Mode::OpenRead);
    return ReadBpxInput(file).refusal;
}

// The colours of BPX images: all black without a palette.
const TPalette& coloursOf(const ConversionSettings& settings) {
    // Static, so that the returned reference stays valid after the call.
    static const TPalette allBlack{};
    return settings.palette ? *settings.palette : allBlack;
}

// The closure holds references to both arguments, so it must not outlive them; ConvertPlanned uses
// it up within a single ConvertFile call.
WriteOutput bmpWriter(const std::string& input, const ConversionSettings& settings) {
    return [&input, &settings](DeferredOutputFile& out) {
        return WriteBpxAsBmp(input, out, coloursOf(settings));
    };
}

WriteOutput pngWriter(const std::string& input, const ConversionSettings& settings) {
    return [&input, &settings](DeferredOutputFile& out) -> std::string {
        // The input is opened here just for its header, and BPXToPNG is then given the name again,
        // so the file can differ between the two looks.
        if (std::string refusal = pngRefusal(input); !refusal.empty())
            return refusal;
        if (!BPXToPNG(input, out, coloursOf(settings), settings.transparent))
            return NotBpxImage; // changed since the look above
        return {};
    };
}

WriteOutput bpxWriter(const std::string& input, const ConversionSettings& settings,
                      bool& copiedWithoutPalette, bool& partlyTransparent) {
    return [&input, &settings, &copiedWithoutPalette, &partlyTransparent](DeferredOutputFile& out) {
        ToBpxResult result = PictureToBPX(input, out, ToBpxOptionsOf(settings));
        // Both flags are stored before the outcome is examined, because partlyTransparent matters
        // precisely when the picture was refused.
        copiedWithoutPalette = result.indicesCopiedWithoutPalette;
        partlyTransparent = result.partlyTransparent;
        return result.converted ? std::string() : result.reason;
    };
}

} // namespace

std::string MakeOutputFolder(const std::string& output) {
    std::filesystem::path folder = std::filesystem::path(output).parent_path();
    std::error_code error;
    // create_directories returns false without an error when the folder is already there, so the
    // error code decides. An output such as "a.bmp" has an empty parent and needs no folder.
    if (folder.empty() || std::filesystem::create_directories(folder, error) || !error)
        return {};
    return error.message();
}

ToBpxOptions ToBpxOptionsOf(const ConversionSettings& settings) {
    ToBpxOptions how;
    // Points into the optional inside `settings`, which must therefore stay alive and unchanged
    // while the options are in use; null stands for no palette.
    how.palette = settings.palette ? &*settings.palette : nullptr;
    how.keepIndices = settings.keepIndices;
    how.nearest = settings.nearest;
    how.transparent = settings.transparent;
    how.mapping = settings.mapping;
    return how;
}

ConversionResult ConvertPlanned(const PlannedFile& file, const ConversionSettings& settings) {
    // A refusal made during planning becomes a failed result before any folder or file is touched.
    if (!file.refusal.empty())
        return Failed(file.input, file.refusal);
    // A missing input must not leave a new empty folder behind; it goes on to ConvertFile, where
    // opening it fails and is reported.
    if (file.makeFolder && FileExists(file.input)) {
        if (std::string fault = MakeOutputFolder(file.output); !fault.empty())
            return Failed(std::filesystem::path(file.output).parent_path().string(),
                          "cannot create folder: " + fault);
    }
    const bool havePalette = settings.palette.has_value();
    ConversionResult result;
    bool copiedWithoutPalette = false, partlyTransparent = false;
    switch (file.format) {
    case OutputFormat::Bmp:
        result = ConvertFile(file.input, file.output, settings.syncToDisk,
                             bmpWriter(file.input, settings));
        // ConvertFile knows nothing of palettes, so the flag is added here, and only for an output
        // that was really put in place.
        result.withoutPalette = result.converted && !havePalette;
        break;
    case OutputFormat::Png:
        result = ConvertFile(file.input, file.output, settings.syncToDisk,
                             pngWriter(file.input, settings));
        result.withoutPalette = result.converted && !havePalette;
        break;
    case OutputFormat::Bpx:
        result =
            ConvertFile(file.input, file.output, settings.syncToDisk,
                        bpxWriter(file.input, settings, copiedWithoutPalette, partlyTransparent));
        // The writer may have copied indices and the commit still have failed; requiring
        // `converted` keeps the palette warning for files that exist.
        result.withoutPalette = result.converted && copiedWithoutPalette;
        result.partlyTransparent = !result.converted && partlyTransparent;
        break;
    }
    return result;
}
