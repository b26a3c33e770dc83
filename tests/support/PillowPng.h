#pragma once
// A PNG as Pillow, a decoder that is not ours, reads it.

#include "BpxFixtures.h"

#include <optional>
#include <string>

struct DecodedPng {
    int width = 0, height = 0;
    std::string mode;
    Bytes palette; // red, green, blue triples
    Bytes indices;
    std::string transparency; // Pillow's info['transparency'], "None" without tRNS
};

// None when Pillow could not read the file.
std::optional<DecodedPng> decodeWithPillow(const std::string& png);
