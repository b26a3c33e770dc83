#include "PaletteSearch.h"

#include "Ciede2000.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

// Each 24-bit colour's nearest entry plus one, 0 while not yet searched: one
// look in one place per colour. The zeros come from calloc, so that the
// system hands out zeroed pages only as colours are first looked at.
struct PaletteSearch::Memo {
    struct Free {
        void operator()(std::uint16_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint16_t[], Free> entry{
        static_cast<std::uint16_t*>(std::calloc(std::size_t(1) << 24, sizeof(std::uint16_t)))};
};

namespace {

std::uint32_t rgbOf(const TPaletteEntry& e) {
    return std::uint32_t(e.Red) << 16 | std::uint32_t(e.Green) << 8 | e.Blue;
}

// The bounds of entries first to end, lowered by a margin far above their
// rounding. Most of a search's time goes here: where the processor has
// wider vectors it is compiled for them too and the wider kind chosen at
// start. Only the bounds change in their last bits, never the choice: the
// margin covers them, and the entries are compared exactly.
#if defined(__x86_64__) && defined(__ELF__) && defined(__clang__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void boundsOf(float* bounds, std::size_t first, std::size_t end, float qL, float qa, float qb,
              float qChroma, float qUpper, const float* L, const float* a, const float* b,
              const float* chroma, const float* upper) {
    for (std::size_t k = first; k < end; ++k)
        bounds[k] = Ciede2000Bound::Squared(qL, qa, qb, qChroma, L[k], a[k], b[k], chroma[k],
                                            qUpper * upper[k]) *
                        0.998f -
                    1e-4f;
}

} // namespace

PaletteSearch::PaletteSearch(const TPalette& palette, ColourDistance distance,
                             const AllowedIndices& allowed, bool nearest)
    : distance_(distance), nearest_(nearest) {
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (allowed[i] || allowed.none())
            allowed_.push_back(std::uint8_t(i));
    for (std::uint8_t i : allowed_) {
        red_.push_back(palette[i].Red);
        green_.push_back(palette[i].Green);
        blue_.push_back(palette[i].Blue);
    }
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
    std::vector<std::uint8_t> byLightness = allowed_;
    std::stable_sort(byLightness.begin(), byLightness.end(),
                     [&](std::uint8_t x, std::uint8_t y) { return lab_[x].L < lab_[y].L; });
    lastNearest_ = allowed_.front();
    for (std::uint8_t i : byLightness) {
        const Lab& e = lab_[i];
        allowedLab_.index.push_back(i);
        allowedLab_.L.push_back(float(e.L));
        allowedLab_.a.push_back(float(e.a));
        allowedLab_.b.push_back(float(e.b));
        allowedLab_.chroma.push_back(float(std::sqrt(e.a * e.a + e.b * e.b)));
        allowedLab_.upper.push_back(e.b >= 0 ? 1 : 0);
    }
}

PaletteSearch::~PaletteSearch() = default;

std::uint8_t PaletteSearch::Remembered(std::uint32_t rgb) {
    if (!memo_) {
        memo_ = std::make_unique<Memo>();
        if (!memo_->entry)
            throw std::bad_alloc();
    }
    std::uint16_t& entry = memo_->entry[rgb];
    if (entry == 0)
        entry = std::uint16_t(Search(rgb) + 1);
    return std::uint8_t(entry - 1);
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
    const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    const std::size_t count = allowed_.size();
    std::size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t k = 0; k < count; ++k) {
        int dr = red_[k] - r, dg = green_[k] - g, db = blue_[k] - b;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) { // the first, lowest index on a tie
            bestDistance = distance;
            best = k;
        }
    }
    return allowed_[best];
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

// The entry found last (pictures go smoothly from colour to colour) gives a
// first difference d. An entry whose lightness alone is farther than that
// (|ΔL| / SL > d) cannot be nearer nor tie: only those of lightness
// within d SL are looked at, each first by its bound, a loop without
// branches; those the bound does not put beyond the best so far are fully
// compared. The bounds are worked out in float, lowered by a margin far
// above its rounding, so that no entry that might tie with the best is
// passed over, and the lowest index wins. The start changes the time, never
// the choice.
std::uint8_t PaletteSearch::SearchCiede2000(std::uint32_t rgb) const {
    const Lab q = CieLabOf(LinearOf(rgb));
    const float qL = float(q.L), qa = float(q.a), qb = float(q.b);
    const float qChroma = float(std::sqrt(q.a * q.a + q.b * q.b));
    const float qUpper = q.b >= 0 ? 1 : 0;
    const Columns& c = allowedLab_;

    std::uint8_t best = lastNearest_;
    double bestDifference = Ciede2000(q, lab_[best]);
    // |ΔL| <= 1.7471 d at most (SL is at most 1.7470); within that the mean
    // lightness is at most half as far from the query's, where SL is at
    // most its value at the end farther from 50.
    const double widest = bestDifference * 1.7471;
    const double weight = std::max(Ciede2000LightnessWeight(q.L - widest / 2),
                                   Ciede2000LightnessWeight(q.L + widest / 2));
    const float reach = float(bestDifference * weight * 1.0001) + 1e-3f;
    const std::size_t first =
        std::size_t(std::lower_bound(c.L.begin(), c.L.end(), qL - reach) - c.L.begin());
    const std::size_t end =
        std::size_t(std::upper_bound(c.L.begin(), c.L.end(), qL + reach) - c.L.begin());
    float bounds[256];
    boundsOf(bounds, first, end, qL, qa, qb, qChroma, qUpper, c.L.data(), c.a.data(), c.b.data(),
             c.chroma.data(), c.upper.data());
    auto compare = [&](std::size_t k) {
        const std::uint8_t i = c.index[k];
        if (i == best)
            return;
        const double difference = Ciede2000(q, lab_[i]);
        if (difference < bestDifference || (difference == bestDifference && i < best)) {
            bestDifference = difference;
            best = i;
        }
    };
    // The entry of least bound most often is the nearest: compared first, it
    // leaves the fewest others to compare.
    const std::size_t likely =
        first < end ? std::size_t(std::min_element(bounds + first, bounds + end) - bounds) : end;
    if (likely < end)
        compare(likely);
    for (std::size_t k = first; k < end; ++k)
        if (k != likely && double(bounds[k]) <= bestDifference * bestDifference)
            compare(k);
    lastNearest_ = best;
    return best;
}
