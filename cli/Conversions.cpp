#include "Conversions.h"

#include "DeferredOutputFile.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "Format_BPX.h"
#include "PictureCodecs.h"

#include <filesystem>

namespace {

const char* const kNotBpx = "not a BPX image (its size does not match its header)";

// Makes the folder of the output, with its parents, unless it is there.
// Empty, or why it could not be made.
std::string makeOutputFolder(const std::string& output) {
    std::filesystem::path folder = std::filesystem::path(output).parent_path();
    std::error_code error;
    if (folder.empty() || std::filesystem::create_directories(folder, error) || !error)
        return {};
    return error.message();
}

// A BPX image without pixels has no PNG form (a PNG is at least 1 x 1): said
// as for BMP outputs. Empty when the image has pixels or is no BPX image.
std::string noPixels(const std::string& input) {
    TFileStream file(input, TFileStream::Mode::OpenRead);
    std::uint8_t header[4];
    if (file.Read(header, sizeof header) != sizeof header || file.Size() != sizeof header)
        return {};
    unsigned width = header[0] | header[1] << 8, height = header[2] | header[3] << 8;
    if (width != 0 && height != 0)
        return {};
    return "no picture to save (width " + std::to_string(width) + ", height " +
           std::to_string(height) + ")";
}

WriteOutput pngWriter(const std::string& input, const ConvertOptions& options) {
    return [&input, &options](DeferredOutputFile& out) -> std::string {
        if (std::string empty = noPixels(input); !empty.empty())
            return empty;
        if (!BPXToPNG(input, out, Palette, options.transparent))
            return kNotBpx;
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
        copiedWithoutPalette = result.indicesCopiedWithoutPalette;
        return result.converted ? std::string() : result.reason;
    };
}

} // namespace

ConversionResult ConvertPlanned(const PlannedFile& file, const ConvertOptions& options,
                                bool havePalette) {
    if (!file.refusal.empty())
        return Failed(file.input, file.refusal);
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
        result.withoutPalette = result.converted && copiedWithoutPalette;
        break;
    }
    return result;
}
