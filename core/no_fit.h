// The two pieces of geometry that placement by outline stands on, on the polygon library's integer
// paths: where one outline may not go next to another (the no-fit polygon), and where it may go
// inside a rectangle (the inner-fit rectangle). Both give the positions of the moving outline's
// origin: the moving outline placed at p is its points translated by p.
#pragma once

#include <clipper.hpp>

namespace tarnis::outline {

// The positions at which `moving` overlaps `fixed` (both sets of outer rings, holes ignored): the
// union, over each ring of `fixed` and each of `moving`, of the Minkowski sum of the one and the
// other mirrored through its origin, each sum's holes filled. At positions on its boundary the
// outlines touch; outside it they are apart. A hole of one ring pair's sum (a place where the
// moving ring fits wholly inside a pocket of the fixed one) is given up: the result is the safe
// side. Holes of the union (space enclosed by several fixed rings) stay.
ClipperLib::Paths noFitPolygon(const ClipperLib::Paths& fixed, const ClipperLib::Paths& moving);

// The positions at which `moving` lies inside `area` (edges included, widened by one unit so that
// an outline exactly as wide as the area still has its one position); empty when it does not fit.
ClipperLib::Path innerFitRectangle(const ClipperLib::IntRect& area,
                                   const ClipperLib::Paths& moving);

ClipperLib::IntRect boundsOf(const ClipperLib::Paths& paths);

// `paths` moved by (dx, dy), and turned by `quarterTurns` quarter turns about the origin (x to y:
// clockwise on a page whose y grows down), exactly.
ClipperLib::Paths translated(const ClipperLib::Paths& paths, ClipperLib::cInt dx,
                             ClipperLib::cInt dy);
ClipperLib::Paths quarterTurned(const ClipperLib::Paths& paths, int quarterTurns);
// Turned by `degrees` about the origin, each point rounded to the nearest unit.
ClipperLib::Paths turned(const ClipperLib::Paths& paths, double degrees);

}  // namespace tarnis::outline
