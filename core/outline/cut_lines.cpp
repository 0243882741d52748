#include "outline/cut_lines.h"

#include <algorithm>
#include <tuple>

#include "outline/coverage_tracing.h"
#include "outline/dents.h"

namespace tarnis::outline {

namespace {

// The outer boundaries of the covered regions that are not specks, each clockwise on the page.
// What lies inside a hole lies inside the boundary too, so only the outermost regions matter once
// holes are filled.
Rings regionsWorthCutting(const Rings& coverage, double minArea) {
    Rings kept;
    for (region& r : outermostRegions(coverage)) {
        if (r.area < minArea) continue;
        if (signedArea(r.boundary) < 0) std::reverse(r.boundary.begin(), r.boundary.end());
        kept.push_back(std::move(r.boundary));
    }
    return kept;
}

}  // namespace

Rings cutLinesFromCoverage(const Rings& coverage, const CutLineSettings& settings) {
    Rings regions = regionsWorthCutting(coverage, settings.minArea);
    if (regions.empty()) return {};
    for (Ring& region : regions) region = withShallowDentsBridged(region, settings.dentDepth);

    // The growth unites what it grows: grown outlines that touch are one line, and a gap they
    // enclose together is no cut of its own.
    Rings lines = grow(regions, settings.offset, settings.tolerance, grown_holes::filled);
    // Where two grown pieces meet at a concave join the union can leave a notch a few
    // micrometres deep: points that close together go.
    lines = withoutNearPoints(lines, settings.tolerance);
    for (Ring& line : lines) {
        // Straight stretches lose the points they do not need; curves keep theirs.
        if (signedArea(line) < 0) std::reverse(line.begin(), line.end());
        line = simplified(withShallowDentsBridged(line, settings.tolerance), settings.tolerance);
    }
    std::sort(lines.begin(), lines.end(), [](const Ring& a, const Ring& b) {
        const box ba = boundsOf({a}), bb = boundsOf({b});
        return std::tie(ba.top, ba.left, ba.bottom, ba.right) <
               std::tie(bb.top, bb.left, bb.bottom, bb.right);
    });
    return lines;
}

}  // namespace tarnis::outline
