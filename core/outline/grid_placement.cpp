/*
 * Lays the designs out greedily, one bounding box per cell, with a cursor that runs along a row,
 * then down the sheet, then on to the next sheet. The same overlap test serves a trial count on an
 * empty sheet, which picks each design's turn, and the real pass. Sheet number, cursor and extent
 * carry over from one design to the next.
 */
#include "outline/grid_placement.h"

#include <algorithm>

namespace tarnis::outline {

placement placeOnGrid(const std::vector<design_outline>& designs, const sheet_area& area,
                      const placement_settings& settings) {
    const double half = settings.gap / 2;
    const double left = area.bounds.left + half, right = area.bounds.right - half;
    const double top = area.bounds.top + half, bottom = area.bounds.bottom - half;
    std::vector<box> zones;
    for (const Ring& zone : area.keepOut) {
        box b = boundsOf({zone});
        zones.push_back({b.left - half, b.top - half, b.right + half, b.bottom + half});
    }
    auto clear = [&](double x, double y, double w, double h) {
        // Left and top need no test: callers start there and only move right and down.
        if (x + w > right || y + h > bottom) return false;
        for (const box& z : zones)
            if (x < z.right && z.left < x + w && y < z.bottom && z.top < y + h) return false;
        return true;
    };
    // How many cells of w x h an empty sheet holds.
    auto perSheet = [&](double w, double h) {
        int n = 0;
        for (double y = top; y + h <= bottom; y += h + settings.gap)
            for (double x = left; x + w <= right; x += w + settings.gap)
                if (clear(x, y, w, h)) ++n;
        return n;
    };

    placement result;
    result.grid = true;
    int sheet = -1;
    double x = 0, y = 0, nextRow = 0, extent = 0;
    double w = 0, h = 0;
    // Rows follow each other down the sheet; a row that does not fit opens the next sheet.
    auto newRow = [&] {
        x = left;
        if (sheet < 0 || nextRow + h > bottom) {
            ++sheet;
            y = top;
            // Starting afresh here makes the final extent describe the last sheet alone.
            extent = 0;
        } else {
            y = nextRow;
        }
        // Uses this row's height, so a following design of another height still starts below it.
        nextRow = y + h + settings.gap;
    };
    for (std::size_t d = 0; d < designs.size(); ++d) {
        const box upright = boundsOf(designs[d].outline);
        double degrees = 0;
        box b = upright;
        if (settings.turns % 4 == 0) {
            const box quarter = boundsOf(placedOutline(designs[d].outline, {0, 0, 90, {}}));
            // A tie stays upright. With no gap or zones, 40 x 30 on 100 x 50 fits 2 upright, 3
            // turned.
            if (perSheet(quarter.width(), quarter.height()) >
                perSheet(upright.width(), upright.height())) {
                degrees = 90;
                b = quarter;
            }
        }
        w = b.width();
        h = b.height();
        // Also guarantees that the loop below ends, since a fresh sheet has a clear cell.
        if (designs[d].copies > 0 && perSheet(w, h) == 0)
            throw design_does_not_fit(static_cast<int>(d));
        int toPlace = std::max(0, designs[d].copies);
        if (toPlace > 0) newRow();  // each design starts a row of its own
        while (toPlace > 0) {
            if (x + w > right) newRow();
            if (clear(x, y, w, h)) {
                // The offset cancels the box's own corner: b.left -30 at x 5 gives 35.
                result.copies.push_back(
                    {static_cast<int>(d), sheet, degrees, {x - b.left, y - b.top}});
                extent = std::max(extent, y + h);
                --toPlace;
            }
            x += w + settings.gap;
        }
    }
    result.sheets = sheet + 1;
    result.lastSheetExtent = extent + half;
    return result;
}

}  // namespace tarnis::outline
