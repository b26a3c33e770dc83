#pragma once
// BPX to BMP for a batch: the file BPXToBMP gives, with its colour count set
// to 256 as the viewer saves it, written at the speed of a plain copy: the
// pieces BpxBmpWriter gathers go to the system as they are, no byte copied
// in between.

#include "BpxBmpRows.h"
#include "Format_BPX.h"

#include <cstddef>
#include <string>

class DeferredOutputFile;

// Writes the BMP file of `input`, coloured with `palette`, into `out`;
// empty, or why there is nothing to save (no BPX image, no pixels), with
// `out` then not written to. The input's faults come out as EFOpenError or
// EReadError (also for a file that shrinks while read), the output's as the
// stream errors of `out`.
std::string WriteBpxAsBmp(const std::string& input, DeferredOutputFile& out,
                          const TPalette& palette);
