#pragma once
// The CIEDE2000 colour difference (kL = kC = kH = 1), as Sharma, Wu and
// Dalal work it out, hue angles and their means included.

#include "ColourSpaces.h"

double Ciede2000(const Lab& first, const Lab& second);

// A lower bound of Ciede2000(x, y) from the lightness alone, for pruning a
// search: the lightness term |ΔL| / SL never exceeds the whole difference.
double Ciede2000LightnessBound(double firstL, double secondL);

// The largest SL for lightnesses in 0 to 100: |ΔL| / this bounds the
// difference from below whatever the other lightness, growing with |ΔL|.
constexpr double Ciede2000LargestSL = 1.7471;
