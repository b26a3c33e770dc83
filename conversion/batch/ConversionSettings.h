#pragma once
// How the conversions of a batch are done, whoever asks for them: bpxconv
// fills this from its command line, the window from its dialogs. The palette
// is a copy taken when the batch is set up, so that a palette loaded while
// the batch runs changes none of its outputs.

#include "ColourMapping.h"
#include "Format_BPX.h"

#include <cstdint>
#include <optional>

struct ConversionSettings {
    // The palette the images are coloured with and the pictures matched
    // against; none: no palette at all (BPX images come out all black, an
    // indexed picture's indices are copied as they are).
    std::optional<TPalette> palette;
    std::optional<std::uint8_t> transparent; // PNG outputs: this index transparent;
                                             // BPX outputs: what pixels of alpha 0 become
    bool nearest = false;     // BPX outputs: colours not in the palette, the nearest one
    bool keepIndices = false; // BPX outputs: an indexed picture's indices as they are
    ColourMapping mapping;    // BPX outputs: how colours are mapped into the palette
    bool syncToDisk = false;  // each output forced to disk before it is put in place
};
