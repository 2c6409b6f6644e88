/*
 * Spreads whole paise over weights by largest remainder, so the parts always sum to the amount
 * given.
 */
#include "core/paise_split.h"

#include <algorithm>
#include <cmath>
#include <numeric>

std::vector<int64_t> split_paise(int64_t amount, const std::vector<double>& weights) {
    std::vector<int64_t> parts(weights.size(), 0);
    if (amount == 0) return parts;  // nothing to share (most invoices' cess)
    long double all = 0;
    for (double w : weights) all += w;
    // With no weights, or weights that sum to zero, there is no proportion, so every part stays 0.
    if (weights.empty() || all == 0) return parts;
    if (weights.size() == 1) {  // one share takes it all, as the general way below would give it
        parts[0] = amount;
        return parts;
    }
    std::vector<long double> rest(weights.size());
    int64_t given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const long double exact = static_cast<long double>(amount) * weights[i] / all;
        const long double floor = std::floor(exact);
        parts[i] = static_cast<int64_t>(floor);
        rest[i] = exact - floor;
        given += parts[i];
    }
    std::vector<size_t> order(weights.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&rest](size_t a, size_t b) { return rest[a] > rest[b]; });
    // Floors never overshoot, so amount - given paise are left to hand out. For example, 10 over
    // weights 1,1,1 floors to 3,3,3 with one paisa left, and equal remainders keep their order,
    // giving 4,3,3.
    for (int64_t k = 0; k < amount - given; ++k) ++parts[order[static_cast<size_t>(k) % order.size()]];
    return parts;
}
