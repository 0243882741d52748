// Closed outlines in page points and the few operations on them that cut lines and placement share:
// area, union, growing by a distance. The polygon library (Clipper) does the work on integers at a
// fixed scale; these functions take and give values.
#pragma once

#include <vector>

#include "geometry.h"

namespace tarnis::outline {

// A closed outline: the last point joins the first (it is not repeated). Outer boundaries run one
// way and holes the other; which way is the sign of `signedArea`.
using Ring = std::vector<point>;
using Rings = std::vector<Ring>;

// The shoelace formula: positive for a ring that turns counter-clockwise in a y-up frame
// (clockwise on a page whose y grows down).
double signedArea(const Ring& ring);

// The distance of p from the straight line through a and b (from a itself when they coincide).
double distanceToLine(const point& p, const point& a, const point& b);

// The area the rings cover together, holes (rings of the other sign) subtracted, as the non-zero
// rule fills them.
double coveredArea(const Rings& rings);

// The union of everything the rings cover (non-zero rule), as outer rings and holes.
Rings unite(const Rings& rings);

// The rings grown by `distance` points (shrunk where it is negative), joins rounded; no arc
// strays more than `arcTolerance` points from the true circle.
Rings grow(const Rings& rings, double distance, double arcTolerance);

// Only the outer boundaries of what the rings cover: every hole filled.
Rings outerBoundaries(const Rings& rings);

// The smallest box around the rings; all zero for none.
struct box {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};
box boundsOf(const Rings& rings);

}  // namespace tarnis::outline
