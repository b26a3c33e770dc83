#pragma once
// A sheet split back into its BPX images: the rectangle of every frame the
// manifest names, cut from the PNG beside it, written at the frame's name
// under a folder. Everything is checked first (the manifest, the PNG and
// its pixels, every rectangle and name), so that a refused sheet writes
// nothing; then each image is written as bpxconv writes a BPX output.

#include "ConversionSettings.h"
#include "ConvertFile.h"
#include "MemoryStream.h"
#include "SheetManifest.h"

#include <memory>
#include <string>
#include <vector>

struct SplitFrame {
    std::string name;
    std::string output; // under the folder, at the frame's name
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

struct SplitPlan {
    std::string manifest;           // the manifest's path, as given
    std::string picture;            // the sheet PNG's path
    std::vector<SplitFrame> frames; // in the manifest's order
    std::uint32_t width = 0, height = 0;
    std::shared_ptr<const TMemoryStream> pixels; // the sheet as a BPX image
    bool withoutPalette = false; // indices copied: neither the manifest nor the settings had one
    std::string fault;           // "<file>: <reason>" when refused; then only what follows is set
    // Refused for colours the palette lacks (which `nearest` maps): how
    // many, and the first few as "#FF0000 at x 4, y 0", for a program that
    // asks its user.
    std::uint64_t missingColours = 0;
    std::vector<std::string> missingExamples;
};

// Reads the manifest and the PNG it names (beside it) and turns the PNG into
// indices by bpxconv's rules for BPX outputs: copied while its colour table
// is the palette, otherwise by colour (`settings`' nearest, keep-indices and
// transparent apply). The palette is the manifest's, or `settings`' for a
// manifest without one. The refusals name the manifest and the frame at
// fault: a file that is no such JSON, a missing PNG, a rectangle of zero size
// or outside the picture, two frames of one name, a name that is absolute or
// climbs out of the folder.
SplitPlan PlanSplit(const std::string& manifest, const std::string& folder,
                    const ConversionSettings& settings);

// The planned outputs that are already there.
std::size_t ExistingFrames(const SplitPlan& plan);

// Writes every frame of a plan that is not refused, each whole or not at
// all (folders made as needed), on up to `threads` threads; the results in
// the order of the frames.
std::vector<ConversionResult> WriteSplit(const SplitPlan& plan, const ConversionSettings& settings,
                                         unsigned threads);
