#include "outline/polygon.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "outline/clipper_units.h"

namespace tarnis::outline {

ClipperLib::IntPoint toClipper(const point& p) {
    return {static_cast<ClipperLib::cInt>(std::llround(p.x * kClipperUnitsPerPoint)),
            static_cast<ClipperLib::cInt>(std::llround(p.y * kClipperUnitsPerPoint))};
}

point fromClipper(const ClipperLib::IntPoint& p) {
    return {static_cast<double>(p.X) / kClipperUnitsPerPoint,
            static_cast<double>(p.Y) / kClipperUnitsPerPoint};
}

ClipperLib::Path toClipper(const Ring& ring) {
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (const point& p : ring) path.push_back(toClipper(p));
    return path;
}

ClipperLib::Paths toClipper(const Rings& rings) {
    ClipperLib::Paths paths;
    paths.reserve(rings.size());
    for (const Ring& ring : rings) paths.push_back(toClipper(ring));
    return paths;
}

Ring fromClipper(const ClipperLib::Path& path) {
    Ring ring;
    ring.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) ring.push_back(fromClipper(p));
    return ring;
}

Rings fromClipper(const ClipperLib::Paths& paths) {
    Rings rings;
    rings.reserve(paths.size());
    for (const ClipperLib::Path& path : paths) rings.push_back(fromClipper(path));
    return rings;
}

double signedArea(const Ring& ring) {
    double twice = 0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const point& a = ring[i];
        const point& b = ring[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

double distanceToLine(const point& p, const point& a, const point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
    return std::abs(dx * (p.y - a.y) - dy * (p.x - a.x)) / length;
}

Rings unite(const Rings& rings) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toClipper(rings), ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return fromClipper(united);
}

double coveredArea(const Rings& rings) {
    double area = 0;
    for (const Ring& ring : unite(rings)) area += signedArea(ring);
    return std::abs(area);
}

Rings grow(const Rings& rings, double distance, double arcTolerance) {
    ClipperLib::ClipperOffset offset(2.0, arcTolerance * kClipperUnitsPerPoint);
    // Unite first: the offset of overlapping rings is only right for their union.
    offset.AddPaths(toClipper(unite(rings)), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, distance * kClipperUnitsPerPoint);
    return fromClipper(grown);
}

Rings outerBoundaries(const Rings& rings) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toClipper(rings), ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // The tree's top level holds the outer boundaries; islands inside holes lie within them.
    Rings outer;
    for (int i = 0; i < tree.ChildCount(); ++i)
        outer.push_back(fromClipper(tree.Childs[i]->Contour));
    return outer;
}

box boundsOf(const Rings& rings) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    box b{inf, inf, -inf, -inf};
    for (const Ring& ring : rings)
        for (const point& p : ring) {
            b.left = std::min(b.left, p.x);
            b.top = std::min(b.top, p.y);
            b.right = std::max(b.right, p.x);
            b.bottom = std::max(b.bottom, p.y);
        }
    return b.left > b.right ? box{} : b;
}

}  // namespace tarnis::outline
