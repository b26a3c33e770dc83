#pragma once
// TZoom: how the picture control scales its picture. Either a whole number
// of screen pixels for each picture pixel (1 to 16, each pixel repeated), or
// one picture pixel shown out of every d in each direction (the others
// skipped), d being 2 to 16 and then the powers of two up to 1024, so that
// the largest picture, 65535 pixels a side, fits in 64. Never a blend of
// pixels: every screen pixel shows exactly one picture pixel.

#include <cstdint>

class TZoom {
public:
    static constexpr int MaxFactor = 16;
    // The last whole step of reduction; beyond it the steps double.
    static constexpr int MaxStepReduction = 16;
    static constexpr int MaxReduction = 1024;

    constexpr TZoom() = default; // 1:1
    // n screen pixels for each picture pixel; n in 1..16.
    static TZoom Magnify(int n);
    // One picture pixel out of d: d in 2..16 as it is, above 16 the next
    // power of two up to 1024 (never a larger picture than asked).
    static TZoom Reduce(int d);
    // The largest zoom at which a picture of that size fits an area of that
    // size whole; the smallest zoom when none does.
    static TZoom Fitting(std::int64_t pictureWidth, std::int64_t pictureHeight,
                         std::int64_t areaWidth, std::int64_t areaHeight);

    // Screen pixels per picture pixel (1 when reducing), and picture pixels
    // per screen pixel (1 when magnifying).
    int Magnification() const { return level_ > 0 ? level_ : 1; }
    int Reduction() const { return level_ < 0 ? -level_ : 1; }

    // The next factor up or down, through 1/1024 … 1/32, 1/16 … 1/2, 1,
    // 2 … 16; the ends stay where they are.
    TZoom In() const;
    TZoom Out() const;

    // Screen pixels for a picture length. Reduced, the last screen pixel
    // shows the last picture pixel that the picking reaches.
    std::int64_t ScreenLength(std::int64_t pictureLength) const;
    // The picture pixel that screen pixel `screen` shows (screen ≥ 0).
    std::int64_t PicturePixel(std::int64_t screen) const;
    // The first screen pixel showing `picture`; reduced, that of the nearest
    // shown picture pixel at or before it.
    std::int64_t ScreenPixel(std::int64_t picture) const;

    // A point that survives a change of zoom: a picture coordinate in pixels,
    // for the screen pixel `screen`. Magnified it keeps where in its picture
    // pixel the screen pixel lies; reduced it is the middle of the picture
    // pixel shown. AnchorScreenPixel gives the screen pixel that covers the
    // point at this zoom, so the picture pixel under a point is kept, or,
    // reduced, the nearest shown one at or before it.
    double Anchor(std::int64_t screen) const;
    std::int64_t AnchorScreenPixel(double anchor) const;

    bool operator==(const TZoom&) const = default;

private:
    explicit constexpr TZoom(int level) : level_(level) {}
    int level_ = 1; // 1..16: magnified by level_; -2..-1024: reduced by -level_
};
