#pragma once
// One input to one output, written atomically, by whichever writer the
// direction takes (see Conversions.h).

#include <cstdint>
#include <functional>
#include <string>

class DeferredOutputFile;

struct ConversionResult {
    bool converted = false;
    std::string message;            // "<file>: <what went wrong>" when not converted
    std::uint64_t bytesWritten = 0; // the output's size when converted
    bool withoutPalette = false;    // converted with no palette at all (see Conversions.h)
    bool partlyTransparent = false; // refused for a pixel of partial alpha (see PictureCodecs.h)
};

// Writes the output of an input into `out`; returns an empty string, or why
// there is nothing to save. May throw the stream errors ConvertFile reports.
using WriteOutput = std::function<std::string(DeferredOutputFile& out)>;

// The output written by `write`. Never throws for a fault of the input or
// the output: the message names the file at fault and gives the reason. The
// output appears whole or not at all; an older file of its name is replaced
// only by a complete one.
ConversionResult ConvertFile(const std::string& input, const std::string& output, bool syncToDisk,
                             const WriteOutput& write);

inline ConversionResult Failed(const std::string& file, const std::string& reason) {
    return {false, file + ": " + reason, 0};
}
