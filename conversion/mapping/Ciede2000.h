#pragma once
// The CIEDE2000 colour difference (kL = kC = kH = 1), as Sharma, Wu and
// Dalal work it out, hue angles and their means included.

#include "ColourSpaces.h"

#include <cmath>

double Ciede2000(const Lab& first, const Lab& second);

// A lower bound of the square of Ciede2000, for a search to pass over most
// entries cheaply: from ΔL, Δa, Δb, the mean chroma C̄ of the CIELAB colours
// and whether both have b >= 0,
//   ΔE² >= (ΔL / SLmax)² + (1 - |RT|max / 2) (k² Δa² + Δb²) / SCmax²
// with k = 1 + G. The terms of chroma and hue, c and h, add up to at least
// (1 - |RT| / 2) (c² + h²); c² + h² >= (ΔC'² + ΔH'²) / SC² as SH <= SC
// (T < 3); ΔC'² + ΔH'² = Δa'² + Δb², a' = k a. C' <= k C bounds SC by
// 1 + 0.045 k C̄ and RC, which grows with C̄', by its value at k C̄; |RT| <=
// RC sin 60°, and when both colours have b >= 0 the mean hue is at most 180°,
// where the rotation's angle is below 2e-5° and |RT| below 1e-6. SL is
// largest, 1.7470, at lightness 0 or 100.
struct Ciede2000Bound {
    // `bothUpper`: 1 when both colours have b >= 0, else 0 (a number, so
    // that a loop over entries has no branch and vectorises).
    static float Squared(float dL, float da, float db, float meanChroma, float bothUpper) {
        constexpr float lightnessWeight = float(1 / (1.7471 * 1.7471));
        constexpr float pow25To7 = 6103515625.0f;
        float c2 = meanChroma * meanChroma, c7 = c2 * c2 * c2 * meanChroma;
        float k = 1.5f - 0.5f * std::sqrt(c7 / (c7 + pow25To7)); // 1 + G
        float cp = k * meanChroma, cp2 = cp * cp, cp7 = cp2 * cp2 * cp2 * cp;
        float rc = 2 * std::sqrt(cp7 / (cp7 + pow25To7));
        float anyHue = 1 - 0.4330128f * rc; // sin 60° / 2, rounded up
        float colourWeight = bothUpper * 0.99999f + (1 - bothUpper) * anyHue;
        float sc = 1 + 0.045f * cp;
        return lightnessWeight * dL * dL + colourWeight * (k * k * da * da + db * db) / (sc * sc);
    }
};
