#include "Zoom.h"

#include <algorithm>
#include <cmath>

TZoom TZoom::Magnify(int n) {
    return TZoom(std::clamp(n, 1, MaxFactor));
}

TZoom TZoom::Reduce(int d) {
    return d <= 1 ? TZoom() : TZoom(-std::min(d, MaxFactor));
}

TZoom TZoom::In() const {
    if (level_ == -2)
        return TZoom();
    return level_ < 0 ? TZoom(level_ + 1) : Magnify(level_ + 1);
}

TZoom TZoom::Out() const {
    if (level_ == 1)
        return Reduce(2);
    return level_ > 1 ? TZoom(level_ - 1) : Reduce(-level_ + 1);
}

std::int64_t TZoom::ScreenLength(std::int64_t pictureLength) const {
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
    return double(PicturePixel(screen)) + 0.5;
}

std::int64_t TZoom::AnchorScreenPixel(double anchor) const {
    if (level_ > 0)
        return static_cast<std::int64_t>(std::floor(anchor * level_));
    return static_cast<std::int64_t>(std::floor(anchor / Reduction()));
}
