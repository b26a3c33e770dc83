#pragma once
// Writes a palette-indexed PNG file (8 bits a pixel, a 256-colour PLTE) with
// libpng: the thumbnail keeps the picture's own colours exactly.

#include "Format_BPX.h"
#include "SampledPicture.h"

#include <stdexcept>
#include <string>

class PngWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the picture in the palette's colours to fileName. On failure the
// file is removed and PngWriteError names it.
void WriteIndexedPng(const std::string& fileName, const SampledPicture& picture,
                     const TPalette& palette);
