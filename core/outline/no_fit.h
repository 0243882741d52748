// The two pieces of geometry that placement by outline stands on: where one outline may not go
// next to another (the no-fit polygon), and where it may go inside a rectangle (the inner-fit
// rectangle). Both give the positions of the moving outline's origin: the moving outline placed at
// p is its points translated by p. Rings in points; the placement's own files work on the same
// functions in the polygon library's integer units (no_fit_units.h).
#pragma once

#include "outline/polygon.h"

namespace tarnis::outline {

// A ring (either way round) as convex pieces that together cover exactly what it covers: its
// ear-clipped triangles, neighbours merged while they stay convex (Hertel-Mehlhorn), each piece
// counter-clockwise in a y-up frame. A ring that is not simple has its unclipped rest covered by
// its convex hull.
Rings convexPieces(const Ring& ring);

// The positions at which `moving` overlaps `fixed` (both sets of outer rings): the Minkowski sum
// of `fixed` and of `moving` mirrored through its origin, as the union of the sums of their
// convex pieces (each the convex hull of the pieces' vertex differences). At positions on its
// boundary the outlines touch; outside it, holes included, they are apart.
Rings noFitPolygon(const Rings& fixed, const Rings& moving);

// The positions at which `moving` lies inside `area` (edges included, widened by a thousandth of
// a point so that an outline exactly as wide as the area still has its one position); empty when
// it does not fit.
Ring innerFitRectangle(const box& area, const Rings& moving);

}  // namespace tarnis::outline
