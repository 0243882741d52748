#include "cut_lines.h"

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <tuple>

#include "clipper_units.h"
#include "coverage_tracing.h"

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

}  // namespace

Rings cutLinesFromCoverage(const Rings& coverage, const CutLineSettings& settings) {
    const ClipperLib::Paths regions = regionsWorthCutting(coverage, settings.minArea);
    if (regions.empty()) return {};

    ClipperLib::ClipperOffset offset(2.0, settings.tolerance * kClipperUnitsPerPoint);
    offset.AddPaths(regions, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, settings.offset * kClipperUnitsPerPoint);

    // Grown outlines that touch are one line; a gap they enclose together is no cut of its own.
    Rings lines = outerBoundaries(fromClipper(grown));
    for (Ring& line : lines) {
        // Straight stretches lose the points they do not need; curves keep theirs.
        line = simplified(line, settings.tolerance / 2);
        if (signedArea(line) < 0) std::reverse(line.begin(), line.end());
    }
    std::sort(lines.begin(), lines.end(), [](const Ring& a, const Ring& b) {
        const box ba = boundsOf({a}), bb = boundsOf({b});
        return std::tie(ba.top, ba.left, ba.bottom, ba.right) <
               std::tie(bb.top, bb.left, bb.bottom, bb.right);
    });
    return lines;
}

}  // namespace tarnis::outline
