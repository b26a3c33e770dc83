#include "Ciede2000.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Pow25To7 = 6103515625.0; // 25^7

double radians(double degrees) {
    return degrees * (Pi / 180);
}

double pow7(double x) {
    double x2 = x * x, x4 = x2 * x2;
    return x4 * x2 * x;
}

// The hue angle in degrees, 0 to 360; 0 for a neutral colour.
double hueOf(double b, double aPrime) {
    if (b == 0 && aPrime == 0)
        return 0;
    double h = std::atan2(b, aPrime) * (180 / Pi);
    return h < 0 ? h + 360 : h;
}

double lightnessWeight(double meanL) {
    double d = (meanL - 50) * (meanL - 50);
    return 1 + 0.015 * d / std::sqrt(20 + d);
}

} // namespace

double Ciede2000LightnessBound(double firstL, double secondL) {
    return std::fabs(secondL - firstL) / lightnessWeight((firstL + secondL) / 2);
}

double Ciede2000(const Lab& x, const Lab& y) {
    double c1 = std::sqrt(x.a * x.a + x.b * x.b), c2 = std::sqrt(y.a * y.a + y.b * y.b);
    double meanC7 = pow7((c1 + c2) / 2);
    double g = 0.5 * (1 - std::sqrt(meanC7 / (meanC7 + Pow25To7)));
    double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    double c1p = std::sqrt(a1 * a1 + x.b * x.b), c2p = std::sqrt(a2 * a2 + y.b * y.b);
    double h1 = hueOf(x.b, a1), h2 = hueOf(y.b, a2);

    double dL = y.L - x.L, dC = c2p - c1p;
    double dh = 0;
    const bool neutral = c1p * c2p == 0;
    if (!neutral) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    double dH = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2));

    double meanL = (x.L + y.L) / 2, meanCp = (c1p + c2p) / 2;
    double meanH = h1 + h2;
    if (!neutral) {
        if (std::fabs(h1 - h2) <= 180)
            meanH /= 2;
        else
            meanH = meanH < 360 ? (meanH + 360) / 2 : (meanH - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(radians(meanH - 30)) + 0.24 * std::cos(radians(2 * meanH)) +
               0.32 * std::cos(radians(3 * meanH + 6)) - 0.20 * std::cos(radians(4 * meanH - 63));
    double dTheta = 30 * std::exp(-((meanH - 275) / 25) * ((meanH - 275) / 25));
    double meanCp7 = pow7(meanCp);
    double rc = 2 * std::sqrt(meanCp7 / (meanCp7 + Pow25To7));
    double sl = lightnessWeight(meanL), sc = 1 + 0.045 * meanCp, sh = 1 + 0.015 * meanCp * t;
    double rt = -std::sin(radians(2 * dTheta)) * rc;

    double l = dL / sl, c = dC / sc, h = dH / sh;
    // Never below 0 (|rt| < 2), but for rounding.
    return std::sqrt(std::fmax(0.0, l * l + c * c + h * h + rt * c * h));
}
