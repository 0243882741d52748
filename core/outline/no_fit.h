// The two pieces of geometry that placement by outline stands on, on the polygon library's integer
// paths: where one outline may not go next to another (the no-fit polygon), and where it may go
// inside a rectangle (the inner-fit rectangle). Both give the positions of the moving outline's
// origin: the moving outline placed at p is its points translated by p.
#pragma once

#include <clipper.hpp>
#include <vector>

namespace tarnis::outline {

// The ring with every reflex corner cut off that lies within `depth` units of the line joining
// its neighbours: the ring only grows (by thin triangles), and loses the dents that would each
// cost a convex piece.
ClipperLib::Path withoutShallowDents(const ClipperLib::Path& ring, double depth);

// A ring (either way round) as convex pieces that together cover exactly what it covers: its
// ear-clipped triangles, neighbours merged while they stay convex (Hertel-Mehlhorn), each piece
// counter-clockwise in a y-up frame. A ring that is not simple has its unclipped rest covered by
// its convex hull.
std::vector<ClipperLib::Path> convexPieces(const ClipperLib::Path& ring);
std::vector<ClipperLib::Path> convexPieces(const ClipperLib::Paths& rings);

// The positions at which `moving` overlaps `fixed` (both sets of outer rings): the Minkowski sum
// of `fixed` and of `moving` mirrored through its origin, as the union of the sums of their
// convex pieces (each the convex hull of the pieces' vertex differences). At positions on its
// boundary the outlines touch; outside it, holes included, they are apart.
ClipperLib::Paths noFitPolygon(const ClipperLib::Paths& fixed, const ClipperLib::Paths& moving);
// The same from the outlines' convex pieces, for a caller that keeps them.
ClipperLib::Paths noFitPolygonOfPieces(const std::vector<ClipperLib::Path>& fixedPieces,
                                       const std::vector<ClipperLib::Path>& movingPieces);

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
