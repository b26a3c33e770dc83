#pragma once
// The mix of palette entries that gives a colour in linear light with the
// least spread: among all weights (each at least 0, 1 in all) whose mean of
// the entries' colours is the goal, those of least sum of weight times the
// entry's cost (its squared distance from the goal), so that the mix stays
// among the entries nearest the goal. Where no mix gives the goal (outside
// the entries' hull), the one nearest it. A small linear programme, solved
// by the simplex method; at most four entries have weight.

#include "ColourSpaces.h"

#include <vector>

struct MixCandidate {
    LinearRgb colour;
    double cost = 0;
};

// The weights, one for each candidate, in their order. The search starts
// from `start` alone (the goal's nearest entry); it gets all the weight when
// nothing better is found.
std::vector<double> LeastSpreadMix(const std::vector<MixCandidate>& candidates,
                                   const LinearRgb& goal, std::size_t start);
