#pragma once
// bpxconv --pack-sheet SHEET.png FILE|FOLDER... and --split-sheet
// SHEET.json: BPX images into one indexed PNG with its manifest, and back
// (conversion/sheets/).

#include "ConversionSettings.h"

#include <functional>

struct ConvertOptions;

// The exit status: 0 when the sheet and its manifest are written; 1 when an
// input is refused (each one named on standard error, nothing written) or
// the writing failed.
// `warnOfNoPalette` is called when the colours come from no palette.
int PackSheetCommand(const ConvertOptions& options, const ConversionSettings& settings,
                     const std::function<void()>& warnOfNoPalette);

// The exit status: 0 when every frame is written; 1 when the manifest or the
// PNG is refused (nothing written) or a frame's file could not be written
// (each named on standard error).
// `warnOfNoPalette` is called when indices are copied for want of a palette.
int SplitSheetCommand(const ConvertOptions& options, const ConversionSettings& settings,
                      const std::function<void()>& warnOfNoPalette);
