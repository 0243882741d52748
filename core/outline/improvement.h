// The improvement phase: after the search has placed a few orders, a local search over the order
// of the copies and the turn each takes, each candidate placed again by the top-most, then
// left-most rule (order_placement.h), the best placement found kept. Every candidate is a
// placement the placer made, so every one is sound by construction.
//
// The budget counts work (the vertices the placer's clips read), never time, and candidates come
// from the seed and the iteration's number alone, evaluated two at a time and compared in a fixed
// order: the same input gives the same placement on any machine, with one thread or two.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "outline/order_placement.h"

namespace tarnis::outline {

struct improvement_settings {
    // How much work the search may do, in vertices clipped; 0 for none.
    std::uint64_t budget = 0;
    std::uint64_t seed = 1;
    // 1 or 2: how many candidates are placed at once. The result does not depend on it.
    int threads = 2;
    // Told the share of the budget spent, from 0 to 1, after each step of the search.
    std::function<void(double)> progress;
};

// The order (each copy in the placer's choice of turn) as the starting point; returns the best
// placement found, the order's own when nothing better was.
placement improvedPlacement(const OrderPlacer& placer, const std::vector<int>& order,
                            const improvement_settings& settings);

// Whether a is the better placement: fewer sheets, then less of the last one used.
bool betterPlacement(const placement& a, const placement& b);

}  // namespace tarnis::outline
