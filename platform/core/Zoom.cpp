/*
 * Maps lengths and positions between picture and screen for a zoom held in one signed number: a
 * positive level multiplies, a negative one divides. In and Out step through the levels, and
 * Fitting walks down them with Out.
 */
#include "Zoom.h"

#include <algorithm>
#include <cmath>

TZoom TZoom::Magnify(int n) {
    return TZoom(std::clamp(n, 1, MaxFactor));
}

TZoom TZoom::Reduce(int d) {
    if (d <= 1)
        return TZoom();
    if (d <= MaxStepReduction)
        return TZoom(-d);
    // Rounds up to the next doubling: with a step limit of 16, d = 20 gives 32.
    int power = MaxStepReduction;
    while (power < d && power < MaxReduction)
        power *= 2;
    return TZoom(-power);
}

TZoom TZoom::Fitting(std::int64_t pictureWidth, std::int64_t pictureHeight, std::int64_t areaWidth,
                     std::int64_t areaHeight) {
    TZoom zoom = Magnify(MaxFactor);
    for (;;) {
        if (zoom.ScreenLength(pictureWidth) <= areaWidth &&
            zoom.ScreenLength(pictureHeight) <= areaHeight)
            return zoom;
        const TZoom smaller = zoom.Out();
        // Out returns the same zoom at the strongest reduction, which ends the loop even if the
        // picture still does not fit.
        if (smaller == zoom)
            return zoom;
        zoom = smaller;
    }
}

// Reductions step by one up to 1/16, then by halves.
TZoom TZoom::In() const {
    if (level_ > 0)
        return Magnify(level_ + 1);
    const int d = Reduction();
    return Reduce(d > MaxStepReduction ? d / 2 : d - 1);
}

TZoom TZoom::Out() const {
    if (level_ > 1)
        return TZoom(level_ - 1);
    const int d = Reduction();
    return Reduce(d >= MaxStepReduction ? std::min(d * 2, MaxReduction) : d + 1);
}

std::int64_t TZoom::ScreenLength(std::int64_t pictureLength) const {
    // A reduced length rounds up, so a partial last group keeps its screen pixel: 10 at 1/4 gives
    // 3.
    return level_ > 0 ? pictureLength * level_ : (pictureLength + Reduction() - 1) / Reduction();
}

std::int64_t TZoom::PicturePixel(std::int64_t screen) const {
    return level_ > 0 ? screen / level_ : screen * Reduction();
}

std::int64_t TZoom::ScreenPixel(std::int64_t picture) const {
    return level_ > 0 ? picture * level_ : picture / Reduction();
}

double TZoom::Anchor(std::int64_t screen) const {
    if (level_ > 0)
        return (double(screen) + 0.5) / level_;
    // The centre of the picture pixel shown there: screen 3 at 1/4 gives 12.5, and
    // AnchorScreenPixel turns that back into floor(12.5 / 4) = 3.
    return double(PicturePixel(screen)) + 0.5;
}

std::int64_t TZoom::AnchorScreenPixel(double anchor) const {
    if (level_ > 0)
        return static_cast<std::int64_t>(std::floor(anchor * level_));
    return static_cast<std::int64_t>(std::floor(anchor / Reduction()));
}
