// The search over orders: a few orders of the copies placed by outline (order_placement.h), the
// grid of bounding boxes (grid_placement.h) among the candidates, the best kept.
#include "outline/placement.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "outline/grid_placement.h"
#include "outline/improvement.h"
#include "outline/order_placement.h"

namespace tarnis::outline {

namespace {

// Orders of the copies: each design's copies together, designs by a key, largest first (ties by
// design number); or the designs taken in turn, one copy each.
std::vector<int> groupedOrder(const std::vector<design_outline>& designs,
                              const std::vector<double>& key) {
    std::vector<int> ids(designs.size());
    std::iota(ids.begin(), ids.end(), 0);
    std::stable_sort(ids.begin(), ids.end(), [&key](int a, int b) {
        return key[static_cast<std::size_t>(a)] > key[static_cast<std::size_t>(b)];
    });
    std::vector<int> order;
    for (int d : ids)
        for (int i = 0; i < designs[static_cast<std::size_t>(d)].copies; ++i) order.push_back(d);
    return order;
}

std::vector<int> alternatingOrder(const std::vector<design_outline>& designs,
                                  const std::vector<double>& key) {
    const std::vector<int> grouped = groupedOrder(designs, key);
    std::vector<int> ids;
    for (int d : grouped)
        if (std::find(ids.begin(), ids.end(), d) == ids.end()) ids.push_back(d);
    std::vector<int> left(designs.size());
    for (std::size_t d = 0; d < designs.size(); ++d) left[d] = std::max(0, designs[d].copies);
    std::vector<int> order;
    while (order.size() < grouped.size())
        for (int d : ids)
            if (left[static_cast<std::size_t>(d)] > 0) {
                --left[static_cast<std::size_t>(d)];
                order.push_back(d);
            }
    return order;
}

// The orders the search tries, best guesses first: by area and by longest side, grouped and
// alternating.
std::vector<std::vector<int>> candidateOrders(const std::vector<design_outline>& designs) {
    std::vector<double> byArea, byLength;
    for (const design_outline& d : designs) {
        const box b = boundsOf(d.outline);
        byArea.push_back(coveredArea(d.outline));
        byLength.push_back(std::max(b.width(), b.height()));
    }
    return {groupedOrder(designs, byArea), alternatingOrder(designs, byArea),
            groupedOrder(designs, byLength), alternatingOrder(designs, byLength)};
}

// Each run costs about the same per copy and turn: fewer runs for many copies or turns.
int runsFor(const std::vector<design_outline>& designs, int turns, int orders, int most) {
    std::size_t total = 0;
    for (const design_outline& d : designs)
        total += static_cast<std::size_t>(std::max(0, d.copies));
    const int runs = std::clamp(orders, 1, most);
    if (total > 1000 || turns > 4) return 1;
    if (total > 300) return std::min(runs, 2);
    return runs;
}

}  // namespace

std::vector<int> designsThatDoNotFit(const std::vector<design_outline>& designs,
                                     const sheet_area& area, const placement_settings& settings) {
    const OrderPlacer placer(designs, area, settings);
    std::vector<int> misfits;
    for (std::size_t d = 0; d < designs.size(); ++d)
        if (!placer.fitsOnEmptySheet(static_cast<int>(d))) misfits.push_back(static_cast<int>(d));
    return misfits;
}

placement placeCopies(const std::vector<design_outline>& designs, const sheet_area& area,
                      const placement_settings& settings) {
    OrderPlacer placer(designs, area, settings);
    const std::vector<std::vector<int>> orders = candidateOrders(designs);
    const int runs =
        runsFor(designs, placer.turns(), settings.orders, static_cast<int>(orders.size()));

    // The grid, when its boxes fit at all (they are coarser than the outlines), is the one to beat;
    // a placement by outline that ties with it is kept instead.
    std::optional<placement> best;
    try {
        best = placeOnGrid(designs, area, settings);
    } catch (const design_does_not_fit&) {
    }
    // The best order by outline is the one the improvement starts from.
    std::optional<placement> bestByOutline;
    std::size_t bestOrder = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(runs); ++i) {
        if (i > 0 && orders[i] == orders[i - 1]) continue;
        placement candidate = placer.place(orders[i]);
        if (!bestByOutline || betterPlacement(candidate, *bestByOutline)) {
            bestByOutline = std::move(candidate);
            bestOrder = i;
        }
    }
    const improvement_settings improving{settings.effort, settings.seed, settings.threads,
                                         settings.progress};
    placement improved = settings.effort > 0
                             ? improvedPlacement(placer, orders[bestOrder], improving)
                             : *bestByOutline;
    if (!best || betterPlacement(improved, *best) ||
        (best->grid && !betterPlacement(*best, improved)))
        best = std::move(improved);
    return *best;
}

Rings placedOutline(const Rings& outline, const placed_copy& copy) {
    Rings out;
    out.reserve(outline.size());
    for (const Ring& ring : outline) {
        Ring moved;
        moved.reserve(ring.size());
        for (const point& p : ring) {
            const point q = turned(p, copy.degrees);
            moved.push_back({q.x + copy.offset.x, q.y + copy.offset.y});
        }
        out.push_back(std::move(moved));
    }
    return out;
}

}  // namespace tarnis::outline
