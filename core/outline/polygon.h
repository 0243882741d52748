// Closed outlines in page points and the operations on them that cut lines and placement share:
// area, union, regions, growing by a distance, bounds, turning. The polygon library (Clipper) does
// the work on integers at a fixed scale (clipper_units.h); these functions take and give values.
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

// What `subject` covers and `clip` does not (both by the non-zero rule), as outer rings and holes.
Rings difference(const Rings& subject, const Rings& clip);

// One region of what rings cover: its outer boundary, the holes directly inside it, and its area
// (the boundary's less the holes').
struct region {
    Ring boundary;
    Rings holes;
    double area = 0;
};

// What the rings cover (non-zero rule) as its outermost regions. An island inside a hole lies
// inside the region around the hole, and is no region of its own here.
std::vector<region> outermostRegions(const Rings& rings);

// Only the outer boundaries of what the rings cover: every hole filled.
Rings outerBoundaries(const Rings& rings);

// Whether a growth keeps the holes that the grown rings leave or enclose together.
enum class grown_holes { kept, filled };

// The rings grown by `distance` points (shrunk where it is negative), joins rounded; no arc
// strays more than `arcTolerance` points from the true circle. The growth unites what it grows,
// so that grown rings that meet are one; rings that overlap before they grow are only grown right
// as their union (unite or outerBoundaries first). With grown_holes::filled, only the outer
// boundaries, taken from the growth's own union at no further cost.
Rings grow(const Rings& rings, double distance, double arcTolerance,
           grown_holes holes = grown_holes::kept);

// The rings without the points that lie within `distance` of a neighbour or of the line through
// their neighbours (the polygon library's clean-up): what a union leaves at a join.
Rings withoutNearPoints(const Rings& rings, double distance);

// The smallest box around the rings; all zero for none.
struct box {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};
box boundsOf(const Rings& rings);

// p turned by `degrees` about the origin, x towards y (clockwise on a page whose y grows down, as
// SVG's rotate()); exact for quarter turns.
point turned(const point& p, double degrees);

}  // namespace tarnis::outline
