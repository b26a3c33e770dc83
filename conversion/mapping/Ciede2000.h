#pragma once
// The CIEDE2000 colour difference (kL = kC = kH = 1), as Sharma, Wu and
// Dalal work it out, hue angles and their means included.

#include "ColourSpaces.h"

#include <algorithm>
#include <cmath>

double Ciede2000(const Lab& first, const Lab& second);

// SL, the weight of the lightness difference at the mean lightness; it grows
// with the distance from 50. The lightness term |ΔL| / SL is part of the
// difference, so |ΔL| / SL bounds it from below.
double Ciede2000LightnessWeight(double meanL);

// A lower bound of the square of Ciede2000, for a search to pass over most
// entries cheaply (in float, in a loop without branches that vectorises).
// Everything of the difference is worked out as it is but for what needs the
// mean hue: T, which lies in 0.362 to 1.573, gives SH a range, so that h =
// ΔH' / SH lies in a range; the rotation RT = -sin 2Δθ RC is at most RC sin
// 60° in size, and when both colours have b >= 0 (mean hue at most 180°,
// Δθ below 2e-5°) under 1e-6. ΔH'² is Δa'² + Δb² - ΔC'², no angle needed.
// The least of l² + c² + h² + RT c h over those ranges is the bound.
// `bothUpper`: 1 when both colours have b >= 0, else 0 (a number, so that
// the loop has no branch).
struct Ciede2000Bound {
    static float Squared(float xL, float xa, float xb, float xChroma, float yL, float ya, float yb,
                         float yChroma, float bothUpper) {
        constexpr float pow25To7 = 6103515625.0f;
        const float meanC = (xChroma + yChroma) * 0.5f;
        const float meanC2 = meanC * meanC, meanC7 = meanC2 * meanC2 * meanC2 * meanC;
        const float k = 1.5f - 0.5f * std::sqrt(meanC7 / (meanC7 + pow25To7)); // 1 + G
        const float xCp = std::sqrt(k * k * xa * xa + xb * xb);
        const float yCp = std::sqrt(k * k * ya * ya + yb * yb);
        const float meanCp = (xCp + yCp) * 0.5f;
        const float dC = yCp - xCp, da = ya - xa, db = yb - xb;
        const float chord2 = k * k * da * da + db * db; // Δa'² + Δb² = ΔC'² + ΔH'²
        // ΔH'² by a difference: widened by a margin for float's rounding.
        const float dH2 = chord2 - dC * dC;
        const float dHLow = std::sqrt(std::max(0.0f, dH2 - 1e-5f * chord2));
        const float dHHigh = std::sqrt(std::max(0.0f, dH2 + 1e-5f * chord2));
        const float sc = 1 + 0.045f * meanCp;
        const float c = (dC < 0 ? -dC : dC) / sc;
        const float hLow = dHLow / (1 + 0.015f * meanCp * 1.58f);
        const float hHigh = dHHigh / (1 + 0.015f * meanCp * 0.36f);
        const float meanCp2 = meanCp * meanCp, meanCp7 = meanCp2 * meanCp2 * meanCp2 * meanCp;
        const float rc = 2 * std::sqrt(meanCp7 / (meanCp7 + pow25To7));
        const float rt = bothUpper * 1e-6f + (1 - bothUpper) * 0.8660255f * rc; // |RT| at most
        // c² + h² - rt c h is least at h = rt c / 2, or the nearer end.
        const float h = std::min(std::max(rt * c * 0.5f, hLow), hHigh);
        const float meanL = (xL + yL) * 0.5f, d = (meanL - 50) * (meanL - 50);
        const float sl = 1 + 0.015f * d / std::sqrt(20 + d);
        const float l = (yL - xL) / sl;
        return l * l + c * c + h * h - rt * c * h;
    }
};
