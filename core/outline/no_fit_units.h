// The no-fit geometry of no_fit.h on the polygon library's integer paths, for the placement's own
// files: they keep the no-fit polygons and clip with them, and stay on the integer grid so that
// every position is exact. Not for users of the library (it names Clipper's types).
#pragma once

#include <vector>

#include "outline/clipper_units.h"

namespace tarnis::outline::units {

std::vector<ClipperLib::Path> convexPieces(const ClipperLib::Path& ring);
std::vector<ClipperLib::Path> convexPieces(const ClipperLib::Paths& rings);

// The no-fit polygon from the outlines' convex pieces, for a caller that keeps them.
ClipperLib::Paths noFitPolygon(const std::vector<ClipperLib::Path>& fixedPieces,
                               const std::vector<ClipperLib::Path>& movingPieces);

ClipperLib::Path innerFitRectangle(const ClipperLib::IntRect& area,
                                   const ClipperLib::Paths& moving);

}  // namespace tarnis::outline::units
