#include "PaletteSearch.h"

#include "Ciede2000.h"

#include <algorithm>
#include <bitset>

struct PaletteSearch::Memo {
    std::bitset<1 << 24> known;
    std::vector<std::uint8_t> index = std::vector<std::uint8_t>(1 << 24);
};

namespace {

std::uint32_t rgbOf(const TPaletteEntry& e) {
    return std::uint32_t(e.Red) << 16 | std::uint32_t(e.Green) << 8 | e.Blue;
}

} // namespace

PaletteSearch::PaletteSearch(const TPalette& palette, ColourDistance distance,
                             const AllowedIndices& allowed, bool nearest)
    : palette_(palette), distance_(distance), nearest_(nearest) {
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (allowed[i] || allowed.none())
            allowed_.push_back(std::uint8_t(i));
    for (std::uint8_t i : allowed_) {
        std::uint32_t rgb = rgbOf(palette[i]);
        std::size_t slot = SlotOf(rgb);
        while (keys_[slot] != 0 && keys_[slot] != rgb + 1)
            slot = (slot + 1) % Slots;
        if (keys_[slot] == 0) { // the first, lowest index of this colour
            keys_[slot] = rgb + 1;
            indices_[slot] = i;
        }
    }
    for (std::size_t i = 0; i < palette.size(); ++i)
        linear_[i] = LinearOf(rgbOf(palette[i]));
    if (distance == ColourDistance::Rgb)
        return;
    lab_.resize(256);
    for (std::size_t i = 0; i < palette.size(); ++i)
        lab_[i] = distance == ColourDistance::OkLab ? OkLabOf(linear_[i]) : CieLabOf(linear_[i]);
    if (distance != ColourDistance::Ciede2000)
        return;
    byLightness_ = allowed_;
    std::stable_sort(byLightness_.begin(), byLightness_.end(),
                     [&](std::uint8_t x, std::uint8_t y) { return lab_[x].L < lab_[y].L; });
    for (std::uint8_t i : byLightness_)
        lightness_.push_back(lab_[i].L);
}

PaletteSearch::~PaletteSearch() = default;

std::uint8_t PaletteSearch::Remembered(std::uint32_t rgb) {
    if (!memo_)
        memo_ = std::make_unique<Memo>();
    if (!memo_->known[rgb]) {
        memo_->index[rgb] = Search(rgb);
        memo_->known[rgb] = true;
    }
    return memo_->index[rgb];
}

std::uint8_t PaletteSearch::Search(std::uint32_t rgb) const {
    switch (distance_) {
    case ColourDistance::OkLab:
        return SearchOkLab(rgb);
    case ColourDistance::Ciede2000:
        return SearchCiede2000(rgb);
    case ColourDistance::Rgb:
        break;
    }
    return SearchRgb(rgb);
}

std::uint8_t PaletteSearch::SearchRgb(std::uint32_t rgb) const {
    int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    std::uint8_t best = allowed_.front();
    long bestDistance = -1;
    for (std::uint8_t i : allowed_) {
        long dr = palette_[i].Red - r, dg = palette_[i].Green - g, db = palette_[i].Blue - b;
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

std::uint8_t PaletteSearch::SearchOkLab(std::uint32_t rgb) const {
    const Lab q = OkLabOf(LinearOf(rgb));
    std::uint8_t best = allowed_.front();
    double bestDistance = -1;
    for (std::uint8_t i : allowed_) {
        double dl = lab_[i].L - q.L, da = lab_[i].a - q.a, db = lab_[i].b - q.b;
        double distance = dl * dl + da * da + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Outwards from the query's lightness, on both sides, nearer lightness first.
// A side ends where its lightness alone puts every further entry beyond the
// best difference found (|ΔL| / the largest SL bounds the difference from
// below and grows outwards); an entry whose own lightness term is beyond it
// is passed over. Both bounds keep a margin for rounding, so that entries
// tying with the best are still compared and the lowest index wins.
std::uint8_t PaletteSearch::SearchCiede2000(std::uint32_t rgb) const {
    const Lab q = CieLabOf(LinearOf(rgb));
    const std::size_t count = byLightness_.size();
    std::size_t above = std::size_t(std::lower_bound(lightness_.begin(), lightness_.end(), q.L) -
                                    lightness_.begin());
    std::size_t below = above; // the next below is below - 1
    std::uint8_t best = 0;
    double bestDifference = -1;
    auto beyond = [&](double bound) {
        return bestDifference >= 0 && bound > bestDifference * (1 + 1e-9) + 1e-12;
    };
    for (;;) {
        const bool haveBelow = below > 0, haveAbove = above < count;
        if (!haveBelow && !haveAbove)
            break;
        const bool takeAbove =
            haveAbove && (!haveBelow || lightness_[above] - q.L <= q.L - lightness_[below - 1]);
        const std::size_t at = takeAbove ? above : below - 1;
        if (beyond(std::abs(lightness_[at] - q.L) / Ciede2000LargestSL)) {
            // This side and, being nearer in lightness, every other side's
            // further entries too, are beyond: nothing nearer remains.
            break;
        }
        takeAbove ? ++above : --below;
        const std::uint8_t i = byLightness_[at];
        if (beyond(Ciede2000LightnessBound(q.L, lab_[i].L)))
            continue;
        double difference = Ciede2000(q, lab_[i]);
        if (bestDifference < 0 || difference < bestDifference ||
            (difference == bestDifference && i < best)) {
            bestDifference = difference;
            best = i;
        }
    }
    return best;
}
