#include "PatternDither.h"

#include "Ciede2000.h"
#include "LeastSpreadMix.h"

#include <algorithm>
#include <cmath>

namespace {

// Bayer's 8 x 8 matrix.
constexpr std::uint8_t Bayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// How many of the entries nearest a colour a least spread mix may use.
constexpr std::size_t MixCandidates = 24;

// The share of the error so far that each entry of Knoll's pattern makes up
// for (times the strength): half keeps the entries near the colour.
constexpr float KnollShare = 0.5f;

// For each k, the thresholds below k as 1s on a tile that repeats, blurred
// by a Gaussian of sigma 1 pixel (out to 3): what the eye sees of those dots
// from a distance. [k][y * 8 + x].
struct BlurredDots {
    std::array<std::array<float, 64>, 65> at{};
    BlurredDots() {
        std::array<float, 7> weight{};
        float sum = 0;
        for (int i = -3; i <= 3; ++i)
            sum += weight[std::size_t(i + 3)] = float(std::exp(-0.5 * i * i));
        for (float& w : weight)
            w /= sum;
        for (int k = 0; k <= 64; ++k)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    float v = 0;
                    for (int dy = -3; dy <= 3; ++dy)
                        for (int dx = -3; dx <= 3; ++dx)
                            if (Bayer[(y + dy + 8) % 8][(x + dx + 8) % 8] < k)
                                v += weight[std::size_t(dy + 3)] * weight[std::size_t(dx + 3)];
                    at[std::size_t(k)][std::size_t(y * 8 + x)] = v;
                }
    }
};

const BlurredDots& blurredDots() {
    static const BlurredDots dots;
    return dots;
}

// The CIEDE2000 difference of small changes of linear light at a colour,
// as a map from the change to (ΔL / SL, ΔC / SC, ΔH / SH): cheap enough to
// judge a tile of 64 colours for each of several mixes of each colour.
class SmallDifference {
public:
    explicit SmallDifference(const LinearRgb& colour) {
        const Lab at = CieLabOf(colour);
        std::array<std::array<double, 3>, 3> slope{}; // d(L, a, b) / d(red, green, blue)
        for (std::size_t c = 0; c < 3; ++c) {
            LinearRgb moved = colour;
            float& part = c == 0 ? moved.red : c == 1 ? moved.green : moved.blue;
            const float step = 1e-4f + 1e-3f * part;
            part += step;
            const Lab there = CieLabOf(moved);
            slope[0][c] = (there.L - at.L) / step;
            slope[1][c] = (there.a - at.a) / step;
            slope[2][c] = (there.b - at.b) / step;
        }
        const double chroma = std::hypot(at.a, at.b);
        const double sl = Ciede2000LightnessWeight(at.L), sc = 1 + 0.045 * chroma,
                     sh = 1 + 0.015 * chroma;
        const double ua = chroma > 1e-6 ? at.a / chroma : 1, ub = chroma > 1e-6 ? at.b / chroma : 0;
        for (std::size_t c = 0; c < 3; ++c) {
            map_[0][c] = slope[0][c] / sl;
            map_[1][c] = (ua * slope[1][c] + ub * slope[2][c]) / sc;
            map_[2][c] = (ua * slope[2][c] - ub * slope[1][c]) / sh;
        }
    }

    double Of(const std::array<double, 3>& change) const {
        double sum = 0;
        for (const auto& row : map_) {
            const double v = row[0] * change[0] + row[1] * change[1] + row[2] * change[2];
            sum += v * v;
        }
        return std::sqrt(sum);
    }

private:
    std::array<std::array<double, 3>, 3> map_{};
};

} // namespace

PatternDither::PatternDither(PaletteSearch& search, float strength)
    : search_(search), strength_(strength), lab_(256), slots_(Slots) {
    for (std::size_t i = 0; i < lab_.size(); ++i)
        lab_[i] = CieLabOf(search_.Linear(std::uint8_t(i)));
}

int PatternDither::Threshold(std::uint32_t x, std::uint32_t y) {
    return Bayer[y % 8][x % 8];
}

const PatternDither::Pattern& PatternDither::PatternOf(std::uint32_t rgb) {
    Slot& slot = slots_[SlotOf(rgb)];
    if (slot.key != rgb + 1)
        slot = {rgb + 1, MakePattern(rgb)};
    return slot.pattern;
}

PatternDither::Pattern PatternDither::MakePattern(std::uint32_t rgb) const {
    const std::uint8_t nearest = search_.Nearest(rgb);
    const LinearRgb colour = LinearOf(rgb), near = search_.Linear(nearest);
    auto towards = [&](float share) {
        const float s = strength_ * share;
        return LinearRgb{near.red + s * (colour.red - near.red),
                         near.green + s * (colour.green - near.green),
                         near.blue + s * (colour.blue - near.blue)};
    };
    const LinearRgb aim = towards(1);

    const std::vector<std::uint8_t> candidates = CandidatesFor(colour, nearest);
    std::vector<Mix> mixes = {{{nearest, 64}}};
    for (float share : {0.25f, 0.5f, 0.75f, 1.0f})
        mixes.push_back(LeastSpread(candidates, towards(share)));
    mixes.push_back(Knoll(colour, KnollShare));

    // Each mix's flat tile as the eye sees it from a distance, against the
    // colour aimed at; the first of the least.
    const BlurredDots& dots = blurredDots();
    const SmallDifference difference(aim);
    const Mix* best = nullptr;
    double least = 0;
    for (const Mix& mix : mixes) {
        double sum = 0;
        for (std::size_t p = 0; p < 64; ++p) {
            std::array<double, 3> seen = {-aim.red, -aim.green, -aim.blue};
            std::size_t from = 0;
            for (const auto& [entry, share] : mix) {
                const std::size_t to = from + std::size_t(share);
                const double w = dots.at[to][p] - dots.at[from][p];
                const LinearRgb& e = search_.Linear(entry);
                seen[0] += w * e.red;
                seen[1] += w * e.green;
                seen[2] += w * e.blue;
                from = to;
            }
            sum += difference.Of(seen);
        }
        if (!best || sum < least) {
            best = &mix;
            least = sum;
        }
    }
    Pattern pattern{};
    std::size_t t = 0;
    for (const auto& [entry, share] : *best)
        for (int i = 0; i < share; ++i)
            pattern[t++] = entry;
    return pattern;
}

// The allowed entries nearest the colour in linear light, its nearest entry
// first: the entries around the colour, whose mixes can give it.
std::vector<std::uint8_t> PatternDither::CandidatesFor(const LinearRgb& colour,
                                                       std::uint8_t nearest) const {
    std::vector<std::pair<float, std::uint8_t>> byDistance;
    for (std::uint8_t i : search_.Allowed()) {
        const LinearRgb& e = search_.Linear(i);
        const float r = e.red - colour.red, g = e.green - colour.green, b = e.blue - colour.blue;
        byDistance.push_back({i == nearest ? -1.0f : r * r + g * g + b * b, i});
    }
    // The nearest `count` in any order, then the nearest entry (its distance
    // set below any other's) brought to the front.
    const std::size_t count = std::min(MixCandidates, byDistance.size());
    std::nth_element(byDistance.begin(), byDistance.begin() + std::ptrdiff_t(count - 1),
                     byDistance.end());
    std::iter_swap(
        byDistance.begin(),
        std::min_element(byDistance.begin(), byDistance.begin() + std::ptrdiff_t(count)));
    std::vector<std::uint8_t> candidates;
    for (std::size_t i = 0; i < count; ++i)
        candidates.push_back(byDistance[i].second);
    return candidates;
}

// Weights (at least one, of positive total) into 64ths, the largest
// remainders rounded up; sorted by
// luminance, darkest first, lowest index on a tie.
PatternDither::Mix
PatternDither::MixOf(std::vector<std::pair<std::uint8_t, double>> weights) const {
    double total = 0;
    for (const auto& w : weights)
        total += w.second;
    struct Share {
        std::uint8_t entry;
        double exact;
        int whole;
    };
    std::vector<Share> shares;
    int given = 0;
    for (const auto& [entry, weight] : weights) {
        const double exact = weight * 64 / total;
        shares.push_back({entry, exact, int(exact)});
        given += shares.back().whole;
    }
    std::stable_sort(shares.begin(), shares.end(), [](const Share& a, const Share& b) {
        return a.exact - a.whole > b.exact - b.whole;
    });
    for (std::size_t i = 0; given < 64; i = (i + 1) % shares.size(), ++given)
        ++shares[i].whole;
    Mix mix;
    for (const Share& s : shares) {
        if (s.whole == 0)
            continue;
        auto same =
            std::find_if(mix.begin(), mix.end(), [&](const auto& m) { return m.first == s.entry; });
        if (same != mix.end())
            same->second += s.whole;
        else
            mix.push_back({s.entry, s.whole});
    }
    std::sort(mix.begin(), mix.end(), [&](const auto& a, const auto& b) {
        const float la = LuminanceOf(search_.Linear(a.first)),
                    lb = LuminanceOf(search_.Linear(b.first));
        return la < lb || (la == lb && a.first < b.first);
    });
    return mix;
}

// The least spread mix of the candidates for the goal, spread measured as
// the squared CIELAB distance of each entry from the goal.
PatternDither::Mix PatternDither::LeastSpread(const std::vector<std::uint8_t>& candidates,
                                              const LinearRgb& goal) const {
    const Lab at = CieLabOf(goal);
    std::vector<MixCandidate> mixable;
    for (std::uint8_t entry : candidates) {
        const Lab& e = lab_[entry];
        const double dL = e.L - at.L, da = e.a - at.a, db = e.b - at.b;
        mixable.push_back({search_.Linear(entry), dL * dL + da * da + db * db});
    }
    const std::vector<double> weights = LeastSpreadMix(mixable, goal, 0);
    std::vector<std::pair<std::uint8_t, double>> used;
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (weights[i] > 1e-9)
            used.push_back({candidates[i], weights[i]});
    if (used.empty()) // no weight anywhere: the nearest
        return {{candidates.front(), 64}};
    return MixOf(used);
}

// Knoll's pattern: each of 16 entries the nearest to the goal plus `share`
// (times the strength) of the error the ones before it left.
PatternDither::Mix PatternDither::Knoll(const LinearRgb& goal, float share) const {
    const float carried = strength_ * share;
    LinearRgb error;
    std::vector<std::pair<std::uint8_t, double>> weights;
    for (int i = 0; i < 16; ++i) {
        const LinearRgb attempt{goal.red + error.red * carried, goal.green + error.green * carried,
                                goal.blue + error.blue * carried};
        const std::uint8_t entry = search_.Nearest(RgbOf(attempt));
        const LinearRgb& chosen = search_.Linear(entry);
        error.red += goal.red - chosen.red;
        error.green += goal.green - chosen.green;
        error.blue += goal.blue - chosen.blue;
        weights.push_back({entry, 1.0});
    }
    return MixOf(weights);
}
