#pragma once
// A BPX input of bpxconv: its header, or why it is not converted, in the
// words bpxconv reports for every output format.

#include "BpxHeader.h"

#include <string>

class TStream;

// For an input that is no BPX image, whatever the reason.
inline constexpr const char* NotBpxImage = "not a BPX image (its size does not match its header)";

struct BpxInput {
    BpxHeader header;
    std::string refusal; // empty when the input can be converted
};

// Reads and checks the header: refused when the file is no BPX image or
// its picture has no pixels (no BMP or PNG file can show it).
BpxInput ReadBpxInput(TStream& file);
