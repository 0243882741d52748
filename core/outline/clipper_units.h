// The outline library's bridge to the polygon library (Clipper), for the library's own .cpp files:
// no header that a user of the library includes names Clipper's types (the library links Clipper
// privately). Clipper computes exactly on 64-bit integers; at 1,000 units a point (0.35 µm) a 50 m
// page is 1.4e8 units, inside the range where it needs no 128-bit arithmetic, and far finer than
// any plotter step.
#pragma once

#include <algorithm>
#include <clipper.hpp>
#include <limits>
#include <vector>

#include "outline/polygon.h"

namespace tarnis::outline {

inline constexpr double kClipperUnitsPerPoint = 1000;

ClipperLib::IntPoint toClipper(const point& p);
point fromClipper(const ClipperLib::IntPoint& p);
ClipperLib::Path toClipper(const Ring& ring);
ClipperLib::Paths toClipper(const Rings& rings);
Ring fromClipper(const ClipperLib::Path& path);
Rings fromClipper(const ClipperLib::Paths& paths);
ClipperLib::IntRect toClipper(const box& b);

// Twice the signed area of the triangle a, b, c: positive when it turns counter-clockwise in a
// y-up frame (Clipper's orientation). Exact: coordinates stay below 2^31, products below 2^62.
inline ClipperLib::cInt cross(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                              const ClipperLib::IntPoint& c) {
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

inline double xOf(const point& p) {
    return p.x;
}
inline double yOf(const point& p) {
    return p.y;
}
inline ClipperLib::cInt xOf(const ClipperLib::IntPoint& p) {
    return p.X;
}
inline ClipperLib::cInt yOf(const ClipperLib::IntPoint& p) {
    return p.Y;
}

// The smallest box (box or Clipper's IntRect) around paths of either kind (rings in points,
// Clipper's paths in units); all zero for none. One rule for both: the placement bounds its
// integer paths where it works on them, everyone else rings.
template <class Box, class PathList>
Box boundsAround(const PathList& paths) {
    using Coordinate = decltype(Box::left);
    constexpr Coordinate most = std::numeric_limits<Coordinate>::max();
    constexpr Coordinate least = std::numeric_limits<Coordinate>::lowest();
    Box b{most, most, least, least};
    for (const auto& path : paths)
        for (const auto& p : path) {
            b.left = std::min(b.left, xOf(p));
            b.top = std::min(b.top, yOf(p));
            b.right = std::max(b.right, xOf(p));
            b.bottom = std::max(b.bottom, yOf(p));
        }
    return b.left > b.right ? Box{} : b;
}

inline ClipperLib::IntRect boundsOf(const ClipperLib::Paths& paths) {
    return boundsAround<ClipperLib::IntRect>(paths);
}

// What the paths cover together (non-zero rule), as outer paths and holes.
ClipperLib::Paths united(const ClipperLib::Paths& paths);

// The paths turned by `degrees` about the origin as `turned` turns a point, each point rounded to
// the nearest unit: exact for quarter turns.
ClipperLib::Paths turned(const ClipperLib::Paths& paths, double degrees);

}  // namespace tarnis::outline
