#include "outline/cut_lines.h"

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <tuple>

#include "outline/clipper_units.h"
#include "outline/coverage_tracing.h"

namespace tarnis::outline {

namespace {

double areaOf(const ClipperLib::Path& path) {
    return std::abs(ClipperLib::Area(path)) / (kClipperUnitsPerPoint * kClipperUnitsPerPoint);
}

// The outer boundaries of the covered regions that are not specks: a region's area is its outer
// boundary's less its holes'. What lies inside a hole lies inside the boundary too, so only the
// tree's top level matters once holes are filled.
ClipperLib::Paths regionsWorthCutting(const Rings& coverage, double minArea) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toClipper(coverage), ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ClipperLib::Paths kept;
    for (const ClipperLib::PolyNode* region : tree.Childs) {
        double area = areaOf(region->Contour);
        for (const ClipperLib::PolyNode* hole : region->Childs) area -= areaOf(hole->Contour);
        if (area >= minArea) kept.push_back(region->Contour);
    }
    return kept;
}

// Twice the signed area of the triangle a, b, c: positive where the way a -> b -> c turns
// clockwise on the page (y down), as a clockwise ring turns at its convex points.
double turn(const point& a, const point& b, const point& c) {
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// A clockwise ring without its shallow dents: concave points left out wherever the line that
// replaces them stays within `depth` of every point it passes. An edge traced from pixels wavers
// by a fraction of a pixel; grown into a cut line, each waver would become a small corner for
// the blade. Without them, a convex stretch of the outline grows into a line that turns no faster
// than the offset's own circle. Leaving points out only moves the outline outwards, by at most
// `depth`; a real concave corner or a concave curve is kept (a curve as chords that far from it).
// Scanned as a convex hull is, with a stack, from a point that lies on the hull.
Ring withoutShallowDents(const Ring& ring, double depth) {
    const std::size_t n = ring.size();
    if (n < 4) return ring;
    const std::size_t start = static_cast<std::size_t>(
        std::min_element(ring.begin(), ring.end(),
                         [](const point& a, const point& b) {
                             return std::tie(a.x, a.y) < std::tie(b.x, b.y);
                         }) -
        ring.begin());
    auto at = [&](std::size_t i) -> const point& { return ring[(start + i) % n]; };
    // Whether the chord from point `from` to point `to` passes every point between them within
    // `depth`; long spans are not looked at (they are no dent).
    constexpr std::size_t kLongestDent = 4096;
    auto chordHugs = [&](std::size_t from, std::size_t to) {
        if (to - from > kLongestDent) return false;
        for (std::size_t i = from + 1; i < to; ++i)
            if (distanceToLine(at(i), at(from), at(to)) > depth) return false;
        return true;
    };
    std::vector<std::size_t> kept;
    kept.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {  // point n is the start again, closing the ring
        while (kept.size() >= 2) {
            const std::size_t a = kept[kept.size() - 2], b = kept.back();
            if (!(turn(at(a), at(b), at(i)) < 0 && chordHugs(a, i))) break;
            kept.pop_back();
        }
        kept.push_back(i);
    }
    kept.pop_back();  // the start, met again
    Ring result;
    result.reserve(kept.size());
    for (const std::size_t i : kept) result.push_back(at(i));
    return result;
}

}  // namespace

Rings cutLinesFromCoverage(const Rings& coverage, const CutLineSettings& settings) {
    ClipperLib::Paths regions = regionsWorthCutting(coverage, settings.minArea);
    if (regions.empty()) return {};
    for (ClipperLib::Path& region : regions) {
        Ring outline = fromClipper(region);
        if (signedArea(outline) < 0) std::reverse(outline.begin(), outline.end());
        region = toClipper(withoutShallowDents(outline, settings.dentDepth));
    }

    ClipperLib::ClipperOffset offset(2.0, settings.tolerance * kClipperUnitsPerPoint);
    offset.AddPaths(regions, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    // The offset unites what it grows: grown outlines that touch are one line, and the tree's top
    // level holds the outer boundaries (a gap they enclose together is no cut of its own).
    ClipperLib::PolyTree grown;
    offset.Execute(grown, settings.offset * kClipperUnitsPerPoint);
    ClipperLib::Paths outer;
    for (const ClipperLib::PolyNode* line : grown.Childs) outer.push_back(line->Contour);
    // Where two grown pieces meet at a concave join the union can leave a notch a few
    // micrometres deep: points that close together go.
    ClipperLib::CleanPolygons(outer, settings.tolerance * kClipperUnitsPerPoint);
    Rings lines = fromClipper(outer);
    for (Ring& line : lines) {
        // Straight stretches lose the points they do not need; curves keep theirs.
        if (signedArea(line) < 0) std::reverse(line.begin(), line.end());
        line = simplified(withoutShallowDents(line, settings.tolerance), settings.tolerance);
    }
    std::sort(lines.begin(), lines.end(), [](const Ring& a, const Ring& b) {
        const box ba = boundsOf({a}), bb = boundsOf({b});
        return std::tie(ba.top, ba.left, ba.bottom, ba.right) <
               std::tie(bb.top, bb.left, bb.bottom, bb.right);
    });
    return lines;
}

}  // namespace tarnis::outline
