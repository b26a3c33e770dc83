/*
 * Cuts a sheet picture into one BPX file per frame, in two phases joined by a SplitPlan. PlanSplit
 * reads the manifest, turns the picture into palette indices in memory, checks each rectangle
 * against the result and stores the pixels in the plan last. WriteSplit then copies the rectangles
 * out of that one shared buffer, running the frames as a batch. A refusal travels as text in the
 * plan's fault, and WriteSplit writes nothing when it is set.
 */
#include "SplitSheet.h"

#include "BatchRunner.h"
#include "Conversions.h"
#include "DeferredOutputFile.h"
#include "Exceptions.h"
#include "PictureCodecs.h"
#include "StreamFailure.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string frameAt(const SplitFrame& frame) {
    return "x " + std::to_string(frame.x) + ", y " + std::to_string(frame.y) + ", " +
           std::to_string(frame.width) + " x " + std::to_string(frame.height);
}

// Folds three ways of failing into one fault text that starts with the path: a parse refusal,
// which comes back as a value, and the open and read errors, which are thrown. An empty result
// from here therefore comes with fault set.
std::optional<SheetManifest> readManifest(const std::string& path, std::string& fault) {
    try {
        ManifestRead read = ReadManifest(path);
        if (!read.manifest)
            fault = path + ": " + read.fault;
        return read.manifest;
    } catch (const EFOpenError& e) {
        fault = path + ": " + StreamFailure("cannot open file", e, "not a regular file");
    } catch (const EReadError& e) {
        fault = path + ": " + StreamFailure("cannot read file", e, "it ends too early");
    }
    return std::nullopt;
}

// The sheet's indices, a BPX image in memory; empty with `fault` set when
// the picture cannot be read or matched.
std::shared_ptr<TMemoryStream> sheetPixels(SplitPlan& plan, const SheetManifest& manifest,
                                           const ConversionSettings& settings) {
    std::string& fault = plan.fault;
    ToBpxOptions options = ToBpxOptionsOf(settings);
    // The manifest's palette takes precedence over the settings' one. Only its address is stored,
    // so the manifest must outlive the PictureToBPX call; PlanSplit holds it as a local.
    if (manifest.palette)
        options.palette = &*manifest.palette;
    auto pixels = std::make_shared<TMemoryStream>();
    try {
        ToBpxResult result = PictureToBPX(plan.picture, *pixels, options);
        if (result.converted) {
            plan.withoutPalette = result.indicesCopiedWithoutPalette;
            return pixels;
        }
        fault = plan.manifest + ": the sheet " + plan.picture + ": " + result.reason;
        plan.missingColours = result.missingColours;
        plan.missingExamples = result.missingExamples;
    } catch (const EFOpenError& e) {
        fault = plan.manifest + ": the sheet " + plan.picture + ": " +
                StreamFailure("cannot open file", e, "not a regular file");
    } catch (const EReadError& e) {
        fault = plan.manifest + ": the sheet " + plan.picture + ": " +
                StreamFailure("cannot read file", e, "it ends too early");
    }
    return nullptr;
}

// The frame's file: the header, then its rectangle's rows.
std::string writeFrame(const SplitPlan& plan, const SplitFrame& frame, DeferredOutputFile& out) {
    std::uint8_t header[BpxHeader::Size];
    // The casts to 16 bits lose nothing, because PlanSplit has kept the frame within a sheet whose
    // own sides came from a BPX header.
    BpxHeader{std::uint16_t(frame.width), std::uint16_t(frame.height)}.ToBytes(header);
    std::vector<std::uint8_t> bytes(header, header + sizeof header);
    bytes.reserve(sizeof header + std::size_t(frame.width) * frame.height);
    const std::uint8_t* sheet = plan.pixels->Memory() + BpxHeader::Size;
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        // Sheet rows lie end to end without padding: in a sheet 100 wide, row 1 of a frame at x
        // 10, y 2 starts at (2 + 1) * 100 + 10 = 310.
        const std::uint8_t* row =
            sheet + (std::size_t(frame.y) + y) * plan.width + std::size_t(frame.x);
        bytes.insert(bytes.end(), row, row + frame.width);
    }
    out.WriteBuffer(bytes.data(), bytes.size());
    return {};
}

} // namespace

SplitPlan PlanSplit(const std::string& manifestPath, const std::string& folder,
                    const ConversionSettings& settings) {
    SplitPlan plan;
    plan.manifest = manifestPath;
    std::optional<SheetManifest> manifest = readManifest(manifestPath, plan.fault);
    if (!manifest)
        return plan;
    plan.picture = (fs::path(manifestPath).parent_path() / manifest->image).string();
    std::shared_ptr<TMemoryStream> pixels = sheetPixels(plan, *manifest, settings);
    if (!pixels)
        return plan;
    std::uint8_t header[BpxHeader::Size];
    std::memcpy(header, pixels->Memory(), sizeof header);
    // The sides come from the converted pixels, not from the manifest's own width and height, so
    // the rectangles are checked against the memory that writeFrame will read.
    const BpxHeader sheet = BpxHeader::FromBytes(header);
    plan.width = sheet.width;
    plan.height = sheet.height;
    for (const SheetFrame& frame : manifest->frames) {
        // Normalising works on the text alone, without looking at the disk: "a/./b.bpx" becomes
        // "a/b.bpx". With an empty folder the name stays relative to the working directory.
        const fs::path name = fs::path(frame.name).lexically_normal();
        SplitFrame planned{frame.name,  (folder.empty() ? name : fs::path(folder) / name).string(),
                           frame.x,     frame.y,
                           frame.width, frame.height};
        // The sums are made in 64 bits because a manifest may hold x 4294967295 with width 1,
        // which would wrap to 0 in 32 bits and pass.
        if (std::uint64_t(frame.x) + frame.width > sheet.width ||
            std::uint64_t(frame.y) + frame.height > sheet.height) {
            plan.fault = manifestPath + ": frame \"" + frame.name + "\": the rectangle " +
                         frameAt(planned) + " lies outside the picture (" +
                         std::to_string(sheet.width) + " x " + std::to_string(sheet.height) + ")";
            return plan;
        }
        plan.frames.push_back(std::move(planned));
    }
    plan.pixels = std::move(pixels);
    return plan;
}

std::size_t ExistingFrames(const SplitPlan& plan) {
    std::size_t count = 0;
    for (const SplitFrame& frame : plan.frames) {
        // With an error code fs::exists does not throw; an output whose state cannot be found out
        // is not counted.
        std::error_code error;
        if (fs::exists(frame.output, error))
            ++count;
    }
    return count;
}

std::vector<ConversionResult> WriteSplit(const SplitPlan& plan, const ConversionSettings& settings,
                                         unsigned threads) {
    // One slot per planned frame, made before the batch so that report can store by index,
    // whatever order the frames finish in.
    std::vector<ConversionResult> results(plan.frames.size());
    if (!plan.fault.empty() || !plan.pixels)
        return results;
    BatchCallbacks callbacks;
    callbacks.convert = [&](std::size_t i) {
        const SplitFrame& frame = plan.frames[i];
        // The folder has to exist before ConvertFile writes into it. A failure here becomes this
        // frame's own result, naming the folder and not the file.
        if (std::string fault = MakeOutputFolder(frame.output); !fault.empty())
            return Failed(fs::path(frame.output).parent_path().string(),
                          "cannot create folder: " + fault);
        return ConvertFile(plan.picture, frame.output, settings.syncToDisk,
                           [&](DeferredOutputFile& out) { return writeFrame(plan, frame, out); });
    };
    callbacks.report = [&](std::size_t i, const ConversionResult& result) { results[i] = result; };
    callbacks.progress = [](std::size_t, std::uint64_t) {};
    RunBatch(plan.frames.size(), std::max(1u, threads), callbacks);
    return results;
}
