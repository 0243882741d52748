// Copies of designs placed on sheets by their outlines, so that irregular shapes nest into each
// other: outlines in, sheets with positions and turns out. Pure geometry on values.
//
// Three concerns, a file each: placing one order of copies, each at the top-most, then left-most
// position where it fits, on the first sheet that has room, with the no-fit polygons (no_fit.h)
// computed once per pair of outlines and relative turn and kept (order_placement.h); a grid of
// bounding boxes (grid_placement.h); the search over orders (placement.cpp), which places a
// few orders and keeps the best, the grid among the candidates, so that the result is never worse
// than the grid; and the improvement of the best order by local search (improvement.h).
//
// Page points, y growing down the page. A copy of a design turned by `degrees` and placed at
// `offset` covers its outline's points p turned about the origin (x towards y: clockwise on the
// page, as SVG's rotate()) and then moved by `offset`.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "outline/polygon.h"

namespace tarnis::outline {

struct design_outline {
    // The design's cut lines, outer rings in the design's own coordinates.
    Rings outline;
    int copies = 1;
};

// How far a design's outline, grown by half the gap, may overhang the area along either axis and
// still be placed (centred on that axis): a hundredth of a millimetre, less than the plotter's
// step, so that a design exactly as wide as the area is not refused for a rounding.
inline constexpr double kFitTolerance = 0.01 * 72 / 25.4;

struct placement_settings {
    // The least distance between the outlines of two copies.
    double gap = mmToPoints(2);
    // The turns a copy may take: `turns` equal steps of the full circle (1: upright only, 4:
    // quarter turns, 24: every 15 degrees).
    int turns = 4;
    // How far the outlines the placement works on may stray outside the true ones grown by half
    // the gap (never inside): the price of fewer vertices. Two copies stand at most twice this
    // further apart than the gap; by default one step of the plotter (0.025 mm), so at most two.
    // Halving it costs about half as much time again.
    double tolerance = 0.025 * 72 / 25.4;
    // How many orders the search tries at most (the grid is always tried besides); fewer when
    // there are many copies.
    int orders = 4;
    // How much the improvement phase (improvement.h) may search after the orders, in the work
    // it counts (vertices clipped): the same budget gives the same placement on every
    // machine. 0 skips it; `impose` asks for kDefaultEffort unless told otherwise.
    std::uint64_t effort = 0;
    std::uint64_t seed = 1;
    // Threads the improvement phase uses (1 or 2); the placement does not depend on it.
    int threads = 2;
    // Told the share of the improvement's budget spent, from 0 to 1, as it goes.
    std::function<void(double)> progress;

    // The budgets `impose --effort` names: a unit is about a fifth of a second of one core
    // today; normal adds about five seconds to any sheet set (500 copies of 5 designs in under
    // ten in all); a number N there is N effort units.
    static constexpr std::uint64_t kEffortUnit = 1'000'000;
    static constexpr std::uint64_t kDefaultEffort = 20 * kEffortUnit;
    static constexpr std::uint64_t kHighEffort = 100 * kEffortUnit;
    static constexpr std::uint64_t kMaxEffort = 300 * kEffortUnit;
};

// Where copies may go: a rectangle, and zones inside it that no outline may reach (each ring an
// outer boundary). Every sheet has the same area.
struct sheet_area {
    box bounds;
    Rings keepOut;
};

struct placed_copy {
    int design = 0;
    int sheet = 0;  // from 0
    double degrees = 0;
    point offset;
};

struct placement {
    std::vector<placed_copy> copies;  // in the order they were placed
    int sheets = 0;
    // How far down its page the last sheet is used: the largest y of its copies' outlines.
    double lastSheetExtent = 0;
    bool grid = false;  // whether the grid of bounding boxes won
};

// Thrown when a design does not fit on an empty sheet in any of its turns. One error style for
// "does not fit", exceptions throughout: it is found deep inside the placement of one order (at
// the first empty sheet without room for a copy), several calls below the entry point and after
// part of the work, and the exception carries the design out through the search without each
// layer passing a second result along, so that a placement never has a "failed" state to check.
// A caller that wants to word its own message asks designsThatDoNotFit first: a question, not an
// error.
class design_does_not_fit : public std::runtime_error {
public:
    explicit design_does_not_fit(int design)
        : std::runtime_error("design " + std::to_string(design) + " does not fit"),
          design_(design) {}
    int design() const { return design_; }

private:
    int design_;
};

// The designs that fit on an empty sheet in none of their turns (with half the gap around them).
std::vector<int> designsThatDoNotFit(const std::vector<design_outline>& designs,
                                     const sheet_area& area, const placement_settings& settings);

// Every copy of every design placed, on as few sheets as the search finds, then as little of the
// last sheet as it can. Throws design_does_not_fit. The same input gives the same result.
placement placeCopies(const std::vector<design_outline>& designs, const sheet_area& area,
                      const placement_settings& settings);

// A design's outline where a copy puts it.
Rings placedOutline(const Rings& outline, const placed_copy& copy);

}  // namespace tarnis::outline
