/*
 * Maps colours to palette indices through a small hash table that the constructor fills once.
 * Lookup probes it first; only a miss with nearest_ set reaches Nearest, whose full scan runs once
 * per colour because Memo keeps the result.
 */
#include "ColourMatcher.h"

#include <bitset>
#include <vector>

struct ColourMatcher::Memo {
    std::bitset<1 << 24> known;
    std::vector<std::uint8_t> index = std::vector<std::uint8_t>(1 << 24);
};

namespace {
// The product wraps at 32 bits and its top 10 bits give a slot below Slots: colour 1 goes to slot
// 632.
std::size_t slotOf(std::uint32_t rgb) {
    return (rgb * 2654435761u) >> 22; // 10 bits
}
} // namespace

ColourMatcher::ColourMatcher(const TPalette& palette, bool nearest)
    : palette_(palette), nearest_(nearest) {
    keys_.fill(0);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        std::uint32_t rgb = Rgb(palette[i]);
        std::size_t slot = slotOf(rgb);
        // Storing colour + 1 keeps black apart from an empty slot. The 256 palette entries cannot
        // fill 1024 slots, so probing for an absent colour ends at an empty one.
        while (keys_[slot] != 0 && keys_[slot] != rgb + 1)
            slot = (slot + 1) % Slots;
        if (keys_[slot] == 0) { // the first, lowest index of this colour
            keys_[slot] = rgb + 1;
            indices_[slot] = std::uint8_t(i);
        }
    }
}

ColourMatcher::~ColourMatcher() = default;

int ColourMatcher::Lookup(std::uint32_t rgb) {
    for (std::size_t slot = slotOf(rgb); keys_[slot] != 0; slot = (slot + 1) % Slots)
        if (keys_[slot] == rgb + 1)
            return indices_[slot];
    if (!nearest_)
        return -1;
    if (!memo_)
        memo_ = std::make_unique<Memo>();
    if (!memo_->known[rgb]) {
        memo_->index[rgb] = std::uint8_t(Nearest(rgb));
        memo_->known[rgb] = true;
    }
    return memo_->index[rgb];
}

int ColourMatcher::Nearest(std::uint32_t rgb) const {
    int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    int best = 0;
    // Negative until the first entry has been compared, so entry 0 is taken whatever its distance.
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        long dr = palette_[i].Red - r, dg = palette_[i].Green - g, db = palette_[i].Blue - b;
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}
