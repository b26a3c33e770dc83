#pragma once
// The palette the test sandboxes put first (Pal/003W.PAL), and a picture
// that shows every entry of it.

#include "BpxFixtures.h"

#include <QColor>

// The sandbox's default palette: the colours of seed 1.
inline const Colours defaultColours = makeColours(1);

// Pixel i of a 16 × 16 picture has index i: every index once.
Bytes everyIndex();

QColor colourOf(const Rgb& c);
