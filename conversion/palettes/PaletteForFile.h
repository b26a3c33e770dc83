#pragma once
// The palette that colours a BPX file seen outside the viewer (thumbnails,
// the Qt image plugin): the default palette "Pal/003W.PAL" of the file's own
// folder or of the nearest folder above it that has one, or else a grey ramp.
// The data files keep their palettes beside or above the pictures, so this
// finds what the viewer would load when started there.

#include "Format_BPX.h"

#include <string>

// The palette file for a BPX file: "Pal/003W.PAL" (letter case ignored, the
// exact spelling first) in the file's folder or the nearest one above it;
// empty when no folder up to the root has one. Relative paths count from the
// current directory; ".." is taken by name.
std::string FindPaletteForFile(const std::string& bpxPath);

// Index i shown as grey i: shows the shapes of a picture without a palette.
TPalette GreyRamp();

// The colours of FindPaletteForFile's file, read red first as the viewer
// reads its default palette, over black; the grey ramp when there is no such
// file or it cannot be read (a picture is still worth showing).
TPalette PaletteForFile(const std::string& bpxPath);
