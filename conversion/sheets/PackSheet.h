#pragma once
// BPX images packed into one sheet: an indexed PNG in the palette, each
// image whole at its place, the rest of the index of the background, and
// beside it the manifest of where each image went (SheetManifest.h). Every
// input is read and checked before anything is written: one that is no BPX
// image refuses the whole sheet.

#include "ConversionSettings.h"
#include "SheetInputs.h"
#include "SheetLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PackRequest {
    std::vector<SheetImage> images;
    std::string sheet;                    // the PNG's path
    std::optional<std::uint32_t> columns; // a grid of this many columns; none: shelves
    std::uint32_t padding = 1;            // pixels between the images and around them
    std::uint8_t background = 0;          // the index of those pixels
    std::string version;                  // of the program, for the manifest's "meta"
};

struct PackResult {
    bool written = false;
    // "<file>: <reason>" for every input refused, or the one fault that
    // stopped the writing; none when written.
    std::vector<std::string> faults;
    std::string manifest; // the manifest's path
    SheetLayout layout;   // where the images went, in the order of their names
};

// SHEET.png's manifest: SHEET.json beside it (the last extension replaced).
std::string ManifestPathFor(const std::string& sheet);

// The sheet's largest side: what a picture reader takes back.
inline constexpr std::uint64_t MaxSheetSide = 65535;

// Packs the images into the sheet and writes its manifest, each file
// replaced whole or not at all (the sheet's folder made when missing), in `settings`' palette (all
// black without one), with its transparent index marked in the PNG. Reads the inputs on every core.
PackResult PackSheet(const PackRequest& request, const ConversionSettings& settings);
