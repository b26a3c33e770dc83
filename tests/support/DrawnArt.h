#pragma once
// A picture drawn as game art is, for the palette ranking's tests: sixteen
// ramps of sixteen shades in its palette, balls shaded along a ramp and
// outlined in black on a dithered ground.

#include "BpxFixtures.h"

#include <cstdint>

// Ramp r, shade s (dark to light) at index 16 r + s; each ramp of its own hue.
Colours rampColours();
// side × side indices, top row first; side at least 120 shows every ball.
Bytes drawnArtPixels(std::uint16_t side);

// Look-alikes of a palette that must rank below it: the same colours at
// shuffled indices, and every colour moved `by` indices down.
Colours shuffledColours(Colours colours);
Colours shiftedColours(const Colours& colours, std::size_t by);
