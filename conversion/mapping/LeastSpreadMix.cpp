#include "LeastSpreadMix.h"

#include <algorithm>
#include <array>

namespace {

// The tableau of min c x, A x = b, x >= 0 with four rows: the weights' sum,
// and the mix's red, green and blue. Its columns are the candidates' weights,
// then for each channel how far the mix falls short of the goal and how far
// it passes it, at a cost far above any entry's, so that they stay 0 wherever
// the entries can give the goal.
class MixTableau {
public:
    static constexpr int Rows = 4;

    MixTableau(const std::vector<MixCandidate>& candidates, const LinearRgb& goal,
               std::size_t start)
        : weights_(int(candidates.size())), columns_(weights_ + 6),
          cells_(std::size_t(Rows) * (columns_ + 1)), cost_(columns_, MissCost) {
        // Rows 1 to 3 less the start's colour times row 0, so that the start
        // alone, with the misses of its colour, is where the search begins.
        const std::array<double, 3> from = channels(candidates[start].colour);
        const std::array<double, 3> to = channels(goal);
        for (int j = 0; j < weights_; ++j) {
            const std::array<double, 3> c = channels(candidates[std::size_t(j)].colour);
            cost_[std::size_t(j)] = candidates[std::size_t(j)].cost;
            at(0, j) = 1;
            for (int r = 0; r < 3; ++r)
                at(r + 1, j) = c[std::size_t(r)] - from[std::size_t(r)];
        }
        at(0, columns_) = 1;
        basis_[0] = int(start);
        for (int r = 0; r < 3; ++r) {
            const int shortOf = weights_ + r, past = weights_ + 3 + r;
            const double miss = to[std::size_t(r)] - from[std::size_t(r)];
            at(r + 1, shortOf) = 1;
            at(r + 1, past) = -1;
            at(r + 1, columns_) = miss;
            if (miss < 0)
                for (int c = 0; c <= columns_; ++c)
                    at(r + 1, c) = -at(r + 1, c);
            basis_[std::size_t(r + 1)] = miss < 0 ? past : shortOf;
        }
    }

    void Solve() {
        // Dantzig's rule first, for few steps; Bland's after, which cannot
        // cycle on the flat corners a regular palette makes.
        for (int step = 0; step < MaxSteps; ++step) {
            const int entering = Entering(step < DantzigSteps);
            if (entering < 0)
                return;
            const int leaving = Leaving(entering);
            if (leaving < 0)
                return;
            Pivot(leaving, entering);
        }
    }

    std::vector<double> Weights() {
        std::vector<double> weights(std::size_t(weights_), 0.0);
        for (int r = 0; r < Rows; ++r)
            if (basis_[std::size_t(r)] < weights_)
                weights[std::size_t(basis_[std::size_t(r)])] = std::max(0.0, at(r, columns_));
        return weights;
    }

private:
    static constexpr double MissCost = 1e7;
    static constexpr int MaxSteps = 200, DantzigSteps = 40;
    static constexpr double Tiny = 1e-12;

    static std::array<double, 3> channels(const LinearRgb& c) { return {c.red, c.green, c.blue}; }
    double& at(int r, int c) {
        return cells_[std::size_t(r) * std::size_t(columns_ + 1) + std::size_t(c)];
    }

    int Entering(bool steepest) {
        int entering = -1;
        double best = -Tiny;
        for (int j = 0; j < columns_; ++j) {
            double reduced = cost_[std::size_t(j)];
            for (int r = 0; r < Rows; ++r)
                reduced -= cost_[std::size_t(basis_[std::size_t(r)])] * at(r, j);
            if (reduced < best) {
                if (!steepest)
                    return j;
                best = reduced;
                entering = j;
            }
        }
        return entering;
    }

    int Leaving(int entering) {
        int leaving = -1;
        double least = 0;
        for (int r = 0; r < Rows; ++r) {
            const double a = at(r, entering);
            if (a <= Tiny)
                continue;
            const double ratio = at(r, columns_) / a;
            if (leaving < 0 || ratio < least ||
                (ratio == least && basis_[std::size_t(r)] < basis_[std::size_t(leaving)])) {
                leaving = r;
                least = ratio;
            }
        }
        return leaving;
    }

    void Pivot(int leaving, int entering) {
        const double pivot = at(leaving, entering);
        for (int c = 0; c <= columns_; ++c)
            at(leaving, c) /= pivot;
        for (int r = 0; r < Rows; ++r) {
            const double factor = at(r, entering);
            if (r == leaving || factor == 0)
                continue;
            for (int c = 0; c <= columns_; ++c)
                at(r, c) -= factor * at(leaving, c);
        }
        basis_[std::size_t(leaving)] = entering;
    }

    int weights_, columns_;
    std::vector<double> cells_; // Rows x (columns_ + 1), the last the right-hand side
    std::vector<double> cost_;
    std::array<int, Rows> basis_{};
};

} // namespace

std::vector<double> LeastSpreadMix(const std::vector<MixCandidate>& candidates,
                                   const LinearRgb& goal, std::size_t start) {
    MixTableau tableau(candidates, goal, start);
    tableau.Solve();
    std::vector<double> weights = tableau.Weights();
    double total = 0;
    for (double w : weights)
        total += w;
    if (!(total > 1e-9)) { // nothing found: the start alone
        weights.assign(candidates.size(), 0.0);
        weights[start] = 1;
    }
    return weights;
}
