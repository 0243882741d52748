// Placing copies in one given order by their outlines: each copy at the top-most, then left-most
// position where it fits, on the first sheet that has room for it.
#pragma once

#include <cstdint>
#include <memory>

#include "outline/placement.h"

namespace tarnis::outline {

// Snapshots of one placement taken along its order, so that a placement of an order that begins
// with the same copies in the same turns resumes after them instead of starting over. At most a
// fixed number of snapshots, shared between the trails that have them in common.
struct PlacementTrail;

// An order placed, with what it cost and what a local search needs to compare and resume it.
struct placed_order {
    placement placed;
    // How many vertices the placement's clips read (after the copies it resumed after): a
    // measure of its cost that is the same on every machine.
    std::uint64_t work = 0;
    // The sum of the copies' lowest reaches (a sheet counting as 1e9 points): less when the
    // copies sit higher, which tells apart placements of the same length.
    double bottoms = 0;
    std::shared_ptr<const PlacementTrail> trail;
};

// Everything about placing copies that does not depend on their order: each design's outline in
// each of its turns, grown by half the gap; where it may go on an empty sheet; and the no-fit
// polygons between every two of them, computed when first asked for and kept. One serves every
// order that a search places.
class OrderPlacer {
public:
    OrderPlacer(const std::vector<design_outline>& designs, const sheet_area& area,
                const placement_settings& settings);
    ~OrderPlacer();
    OrderPlacer(const OrderPlacer&) = delete;
    OrderPlacer& operator=(const OrderPlacer&) = delete;

    // The copies in `order` (design indices, one per copy) placed one after another, copy i in
    // turn `turns[i]` (from 0) where given and not -1, else in whichever turn reaches least far
    // down. Throws design_does_not_fit for a copy that finds no room on an empty sheet. Safe to
    // call from several threads at once.
    placement place(const std::vector<int>& order, const std::vector<int>& turns = {}) const;

    // The same, resuming from the trail of an earlier placement (when given) after the copies
    // the two orders share, and keeping a trail of its own.
    placed_order placeResuming(const std::vector<int>& order, const std::vector<int>& turns,
                               const PlacementTrail* from) const;

    // Whether the design has a position on an empty sheet in any of its turns.
    bool fitsOnEmptySheet(int design) const;

    // How many turns each design may take (at least one).
    int turns() const;

private:
    class State;
    std::unique_ptr<State> state_;
};

// One order placed with an OrderPlacer of its own.
placement placeInOrder(const std::vector<design_outline>& designs, const std::vector<int>& order,
                       const sheet_area& area, const placement_settings& settings);

}  // namespace tarnis::outline
