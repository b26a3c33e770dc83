#pragma once
// The manifest beside a sheet: the JSON "hash" form that sprite packers and
// game engines read ("frames" keyed by each image's name, each with its
// rectangle in the sheet; "meta" about the sheet), with the palette and the
// background index of our own in "meta". Read back, it is untrusted input:
// every field is checked before it is used, and a frame's name must stay
// inside the folder its file is written to.

#include "Format_BPX.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SheetFrame {
    std::string name; // the image's path, '/' between folders
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

struct SheetManifest {
    std::string image; // the sheet PNG's file name, beside the manifest
    std::uint32_t width = 0, height = 0;
    std::vector<SheetFrame> frames;  // in the order of the file
    std::optional<TPalette> palette; // none in manifests of other programs
    std::optional<std::uint8_t> background;
    std::string app = "bpxconv";
    std::string version;
};

// The manifest's text, frames in the order given, ending in a line end.
// Names must pass ManifestNameFault.
std::string ManifestText(const SheetManifest& manifest);

// Why a name cannot be written into a manifest (JSON holds UTF-8 text only);
// empty when it can.
std::string ManifestNameFault(const std::string& name);

// Why a frame's name cannot name a file under the output folder: empty,
// absolute, climbing out (".."), no file name at its end, a NUL byte. Empty
// when it can.
std::string FrameNameFault(const std::string& name);

struct ManifestRead {
    std::optional<SheetManifest> manifest;
    std::string fault; // when there is none: why, naming the frame at fault
};

// The largest manifest read: far above one of a million frames.
inline constexpr std::uint64_t MaxManifestBytes = 256u << 20;

// Parses and checks a manifest: JSON whose "frames" is an object of frames,
// each with a "frame" of whole numbers x, y, w, h (w and h at least 1) and
// not rotated; "meta" with "image", the PNG's file name beside the manifest,
// and, when present, a "palette" of 256 "#RRGGBB" strings. Two frames of one
// name (also "a.bpx" and "./a.bpx") and names FrameNameFault refuses are
// faults.
ManifestRead ParseManifest(const std::string& text);

// Reads the file (at most MaxManifestBytes) and parses it; EFOpenError and
// EReadError for the file's own faults.
ManifestRead ReadManifest(const std::string& fileName);
