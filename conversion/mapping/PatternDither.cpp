#include "PatternDither.h"

#include <algorithm>

namespace {

// Bayer's 8 x 8 matrix.
constexpr std::uint8_t Bayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

} // namespace

int PatternDither::Threshold(std::uint32_t x, std::uint32_t y) {
    return Bayer[y % 8][x % 8];
}

const PatternDither::Pattern& PatternDither::PatternOf(std::uint32_t rgb) {
    std::size_t mask = slots_.size() - 1;
    std::size_t at = SlotOf(rgb, mask);
    for (; slots_[at].key != 0; at = (at + 1) & mask)
        if (slots_[at].key == rgb + 1)
            return slots_[at].pattern;
    if (2 * (used_ + 1) > slots_.size()) { // kept at most half full
        Grow();
        mask = slots_.size() - 1;
        for (at = SlotOf(rgb, mask); slots_[at].key != 0; at = (at + 1) & mask) {
        }
    }
    slots_[at] = {rgb + 1, MakePattern(rgb)};
    ++used_;
    return slots_[at].pattern;
}

void PatternDither::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.key == 0)
            continue;
        std::size_t at = SlotOf(slot.key - 1, mask);
        while (slots_[at].key != 0)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

PatternDither::Pattern PatternDither::MakePattern(std::uint32_t rgb) const {
    const LinearRgb goal = LinearOf(rgb);
    const float carried = strength_ * CarriedShare;
    LinearRgb error;
    Pattern pattern;
    for (std::uint8_t& entry : pattern) {
        LinearRgb attempt{goal.red + error.red * carried, goal.green + error.green * carried,
                          goal.blue + error.blue * carried};
        entry = search_.Nearest(RgbOf(attempt));
        const LinearRgb& chosen = search_.Linear(entry);
        error.red += goal.red - chosen.red;
        error.green += goal.green - chosen.green;
        error.blue += goal.blue - chosen.blue;
    }
    std::stable_sort(pattern.begin(), pattern.end(), [&](std::uint8_t x, std::uint8_t y) {
        float lx = LuminanceOf(search_.Linear(x)), ly = LuminanceOf(search_.Linear(y));
        return lx < ly || (lx == ly && x < y);
    });
    return pattern;
}
