/*
 * Runs each polygon operation by scaling the rings to Clipper's integer paths, letting Clipper
 * work on them and scaling the result back. The functions keep no state between calls, so they can
 * be called in any order. Where nesting matters, the result is a PolyTree, which regionsOf reduces
 * to regions and boundariesOf to bare outlines. The ring measures and the turning work on doubles
 * directly.
 */
#include "outline/polygon.h"

#include <cmath>

#include "outline/clipper_units.h"

namespace tarnis::outline {

namespace {

double areaOf(const ClipperLib::Path& path) {
    // An area scales by the square of the unit, hence the double division. Dropping the sign makes
    // holes positive too, so regionsOf has to subtract them.
    return std::abs(ClipperLib::Area(path)) / (kClipperUnitsPerPoint * kClipperUnitsPerPoint);
}

// A union's tree (or a growth's, which unites what it grows) as its top level: the outer
// boundaries, each with the holes directly inside it.
std::vector<region> regionsOf(const ClipperLib::PolyTree& tree) {
    std::vector<region> regions;
    regions.reserve(tree.Childs.size());
    for (const ClipperLib::PolyNode* outer : tree.Childs) {
        region r{fromClipper(outer->Contour), {}, areaOf(outer->Contour)};
        // The walk stops at the holes: a 10 by 10 boundary with a 4 by 4 hole around a 2 by 2
        // island gives 84, not 88.
        for (const ClipperLib::PolyNode* hole : outer->Childs) {
            r.holes.push_back(fromClipper(hole->Contour));
            r.area -= areaOf(hole->Contour);
        }
        regions.push_back(std::move(r));
    }
    return regions;
}

Rings boundariesOf(const std::vector<region>& regions) {
    Rings boundaries;
    boundaries.reserve(regions.size());
    for (const region& r : regions) boundaries.push_back(r.boundary);
    return boundaries;
}

}  // namespace

double signedArea(const Ring& ring) {
    double twice = 0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const point& a = ring[i];
        // The modulus joins the last point to the first; an empty ring never gets here and yields
        // 0.
        const point& b = ring[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

double distanceToLine(const point& p, const point& a, const point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
    // The cross product is base times height, so dividing by the base leaves the height: a (0,0),
    // b (4,0), p (1,3) gives 12 / 4 = 3.
    return std::abs(dx * (p.y - a.y) - dy * (p.x - a.x)) / length;
}

Rings unite(const Rings& rings) {
    return fromClipper(united(toClipper(rings)));
}

Rings difference(const Rings& subject, const Rings& clip) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toClipper(subject), ClipperLib::ptSubject, true);
    clipper.AddPaths(toClipper(clip), ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    return fromClipper(result);
}

double coveredArea(const Rings& rings) {
    double area = 0;
    // Uniting first counts overlaps once and gives holes the opposite sign, so a plain sum
    // subtracts them.
    for (const Ring& ring : unite(rings)) area += signedArea(ring);
    return std::abs(area);
}

std::vector<region> outermostRegions(const Rings& rings) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toClipper(rings), ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return regionsOf(tree);
}

Rings outerBoundaries(const Rings& rings) {
    return boundariesOf(outermostRegions(rings));
}

Rings grow(const Rings& rings, double distance, double arcTolerance, grown_holes holes) {
    // The 2.0 is the miter limit, which round joins don't use; the tolerance is a length and
    // scales once.
    ClipperLib::ClipperOffset offset(2.0, arcTolerance * kClipperUnitsPerPoint);
    offset.AddPaths(toClipper(rings), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    if (holes == grown_holes::kept) {
        ClipperLib::Paths grown;
        offset.Execute(grown, distance * kClipperUnitsPerPoint);
        return fromClipper(grown);
    }
    ClipperLib::PolyTree grown;
    offset.Execute(grown, distance * kClipperUnitsPerPoint);
    return boundariesOf(regionsOf(grown));
}

Rings withoutNearPoints(const Rings& rings, double distance) {
    ClipperLib::Paths paths = toClipper(rings);
    ClipperLib::CleanPolygons(paths, distance * kClipperUnitsPerPoint);
    return fromClipper(paths);
}

box boundsOf(const Rings& rings) {
    return boundsAround<box>(rings);
}

point turned(const point& p, double degrees) {
    const double quarters = degrees / 90;
    // Quarter turns only swap and negate coordinates, since the cosine of a rounded 90 degrees is
    // not quite 0.
    if (quarters == std::floor(quarters)) {
        // C++'s remainder keeps the sign, so 4 is added: -90 gives -1, then 3, the default case.
        switch (((static_cast<int>(quarters) % 4) + 4) % 4) {
            case 0:
                return p;
            case 1:
                return {-p.y, p.x};
            case 2:
                return {-p.x, -p.y};
            default:
                return {p.y, -p.x};
        }
    }
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace tarnis::outline
