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

} // namespace

double Ciede2000LightnessWeight(double meanL) {
    double d = (meanL - 50) * (meanL - 50);
    return 1 + 0.015 * d / std::sqrt(20 + d);
}

namespace {

// Both colours' a* stretched by G (which pulls near-neutral colours apart),
// and their chromas from it: where both ways of working begin.
struct Primed {
    double a1, a2, c1p, c2p;
};

Primed primed(const Lab& x, const Lab& y) {
    double c1 = std::sqrt(x.a * x.a + x.b * x.b), c2 = std::sqrt(y.a * y.a + y.b * y.b);
    double meanC7 = pow7((c1 + c2) / 2);
    double g = 0.5 * (1 - std::sqrt(meanC7 / (meanC7 + Pow25To7)));
    double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    return {a1, a2, std::sqrt(a1 * a1 + x.b * x.b), std::sqrt(a2 * a2 + y.b * y.b)};
}

// The differences weighted and added up, with the rotation term of blues.
double Weighted(double dL, double dC, double dH, double meanL, double meanCp, double meanH,
                double t) {
    double dTheta = meanH < 125 ? 0 : 30 * std::exp(-((meanH - 275) / 25) * ((meanH - 275) / 25));
    double meanCp7 = pow7(meanCp);
    double rc = 2 * std::sqrt(meanCp7 / (meanCp7 + Pow25To7));
    double sl = Ciede2000LightnessWeight(meanL), sc = 1 + 0.045 * meanCp,
           sh = 1 + 0.015 * meanCp * t;
    double rt = -std::sin(radians(2 * dTheta)) * rc;
    double l = dL / sl, c = dC / sc, h = dH / sh;
    // Never below 0 (|rt| < 2), but for rounding.
    return std::sqrt(std::fmax(0.0, l * l + c * c + h * h + rt * c * h));
}

// Step by step with the hue angles, as the implementation notes give it.
double Ciede2000ByAngles(const Lab& x, const Lab& y) {
    const auto [a1, a2, c1p, c2p] = primed(x, y);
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

    double meanH = h1 + h2;
    if (!neutral) {
        if (std::fabs(h1 - h2) <= 180)
            meanH /= 2;
        else
            meanH = meanH < 360 ? (meanH + 360) / 2 : (meanH - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(radians(meanH - 30)) + 0.24 * std::cos(radians(2 * meanH)) +
               0.32 * std::cos(radians(3 * meanH + 6)) - 0.20 * std::cos(radians(4 * meanH - 63));
    return Weighted(dL, dC, dH, (x.L + y.L) / 2, (c1p + c2p) / 2, meanH, t);
}

} // namespace

// The hue difference and mean hue come from the hue directions as vectors,
// which saves most of the trigonometry of the angles and is as exact:
// sin(Δh'/2) is half the distance between the unit vectors (signed as their
// cross product), the mean hue the direction of their sum (the bisector of
// the shorter arc, as the published rule for the means chooses). T is the
// sum of cosines of multiples of that direction. Only colours of exactly
// opposite hues, whose sum has no direction, take the angles.
double Ciede2000(const Lab& x, const Lab& y) {
    const auto [a1, a2, c1p, c2p] = primed(x, y);

    double dL = y.L - x.L, dC = c2p - c1p;
    double dH = 0, cosH = 1, sinH = 0; // ΔH', and the mean hue's direction (0 when neutral)
    if (c1p * c2p != 0) {
        double u1a = a1 / c1p, u1b = x.b / c1p, u2a = a2 / c2p, u2b = y.b / c2p;
        double cross = u1a * u2b - u1b * u2a;
        double sumA = u1a + u2a, sumB = u1b + u2b, sumLength = std::sqrt(sumA * sumA + sumB * sumB);
        if (cross == 0 && u1a * u2a + u1b * u2b < 0)
            return Ciede2000ByAngles(x, y);
        double halfChord = std::sqrt((u2a - u1a) * (u2a - u1a) + (u2b - u1b) * (u2b - u1b)) / 2;
        dH = 2 * std::sqrt(c1p * c2p) * (cross < 0 ? -halfChord : halfChord);
        cosH = sumA / sumLength;
        sinH = sumB / sumLength;
    } else if (c1p + c2p != 0) { // one neutral: the other's hue
        cosH = (a1 + a2) / (c1p + c2p);
        sinH = (x.b + y.b) / (c1p + c2p);
    }
    // Below 125° the rotation term of blues is under 1e-15 of the result:
    // the angle is not needed.
    static const double cos125 = std::cos(radians(125));
    double meanH = 0;
    if (!(sinH >= 0 && cosH > cos125)) {
        meanH = std::atan2(sinH, cosH) * (180 / Pi);
        if (meanH < 0)
            meanH += 360;
    }

    const double cos2 = cosH * cosH - sinH * sinH, sin2 = 2 * sinH * cosH;
    const double cos3 = cosH * (4 * cosH * cosH - 3), sin3 = sinH * (3 - 4 * sinH * sinH);
    const double cos4 = cos2 * cos2 - sin2 * sin2, sin4 = 2 * sin2 * cos2;
    static const double cos30 = std::cos(radians(30)), sin30 = std::sin(radians(30));
    static const double cos6 = std::cos(radians(6)), sin6 = std::sin(radians(6));
    static const double cos63 = std::cos(radians(63)), sin63 = std::sin(radians(63));
    double t = 1 - 0.17 * (cosH * cos30 + sinH * sin30) + 0.24 * cos2 +
               0.32 * (cos3 * cos6 - sin3 * sin6) - 0.20 * (cos4 * cos63 + sin4 * sin63);
    return Weighted(dL, dC, dH, (x.L + y.L) / 2, (c1p + c2p) / 2, meanH, t);
}
