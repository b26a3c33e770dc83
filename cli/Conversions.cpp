/*
 * Carries out the conversion of one planned file. ConvertPlanned settles refusals and the output's
 * folder first, then chooses by format what ConvertFile is to run: its own BMP conversion, or a
 * callback built here for PNG or BPX. The callbacks keep references to the caller's arguments and
 * locals, so they must run before ConvertPlanned returns.
 */
#include "Conversions.h"

#include "BpxInput.h"
#include "DeferredOutputFile.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "Format_BPX.h"
#include "PictureCodecs.h"

#include <filesystem>

namespace {

// Makes the folder of the output, with its parents, unless it is there.
// Empty, or why it could not be made.
std::string makeOutputFolder(const std::string& output) {
    std::filesystem::path folder = std::filesystem::path(output).parent_path();
    std::error_code error;
    // create_directories also returns false when the folder is already there, so the error code
    // decides. For "a.bmp" the parent path is empty and nothing is made.
    if (folder.empty() || std::filesystem::create_directories(folder, error) || !error)
        return {};
    return error.message();
}

// Why the input is not converted to PNG (no BPX image, no pixels: a PNG is
// at least 1 x 1), as for BMP outputs; empty when it can be.
std::string pngRefusal(const std::string& input) {
    TFileStream file(input, TFileStream::Mode::OpenRead);
    return ReadBpxInput(file).refusal;
}

WriteOutput pngWriter(const std::string& input, const ConvertOptions& options) {
    return [&input, &options](DeferredOutputFile& out) -> std::string {
        // Asked first because a false result from BPXToPNG carries no reason to show.
        if (std::string refusal = pngRefusal(input); !refusal.empty())
            return refusal;
        if (!BPXToPNG(input, out, Palette, options.transparent))
            return NotBpxImage; // changed since the look above
        return {};
    };
}

WriteOutput bpxWriter(const std::string& input, const ConvertOptions& options, bool havePalette,
                      bool& copiedWithoutPalette) {
    return [&input, &options, havePalette, &copiedWithoutPalette](DeferredOutputFile& out) {
        ToBpxOptions how;
        how.palette = havePalette ? &Palette : nullptr;
        how.keepIndices = options.keepIndices;
        how.nearest = options.nearest;
        how.transparent = options.transparent;
        ToBpxResult result = PictureToBPX(input, out, how);
        // Set even when the conversion is refused, so the caller must combine it with `converted`.
        copiedWithoutPalette = result.indicesCopiedWithoutPalette;
        return result.converted ? std::string() : result.reason;
    };
}

} // namespace

ConversionResult ConvertPlanned(const PlannedFile& file, const ConvertOptions& options,
                                bool havePalette) {
    if (!file.refusal.empty())
        return Failed(file.input, file.refusal);
    // The folder is made only for an input that exists, so a mistyped name leaves no empty folder
    // behind.
    if (file.makeFolder && FileExists(file.input)) {
        if (std::string fault = makeOutputFolder(file.output); !fault.empty())
            return Failed(std::filesystem::path(file.output).parent_path().string(),
                          "cannot create folder: " + fault);
    }
    ConversionResult result;
    bool copiedWithoutPalette = false;
    switch (file.format) {
    case OutputFormat::Bmp:
        result = ConvertFile(file.input, file.output, options.syncToDisk);
        // A BMP stores the global Palette whatever was loaded, so each one converted without a
        // loaded palette is marked.
        result.withoutPalette = result.converted && !havePalette;
        break;
    case OutputFormat::Png:
        result = ConvertFile(file.input, file.output, options.syncToDisk,
                             pngWriter(file.input, options));
        result.withoutPalette = result.converted && !havePalette;
        break;
    case OutputFormat::Bpx:
        result = ConvertFile(file.input, file.output, options.syncToDisk,
                             bpxWriter(file.input, options, havePalette, copiedWithoutPalette));
        // Read only after ConvertFile has run the callback; it stays false if an exception came
        // before the callback set it.
        result.withoutPalette = result.converted && copiedWithoutPalette;
        break;
    }
    return result;
}
