// lib2geom paths as the cubic segments the host's path calls return: one bezier per segment,
// straight segments with their control points on their anchors.
#pragma once

#include <2geom/pathvector.h>

#include "geometry.h"

namespace tarnis::cli {

// How far the cubics that stand for an elliptical arc may stray from it: 0.001 mm, in points.
double arcTolerance();

// The segments of one subpath, in order, closing segment included when it has a length:
//   lines       (p0, p0, p1, p1), as the host stores a straight segment between corner anchors;
//   quadratics  the same curve as a cubic (degree elevation, exact);
//   cubics      as they are;
//   arcs        cubics within `tolerance` of the arc (UserError for one the geometry library
//               cannot convert; the sheet's reading leaves none that far out).
bezier_list cubicSegments(const Geom::Path& path, double tolerance);

// cubicSegments of every subpath, one list each, empty ones included.
bezier_list_list cubicSegments(const Geom::PathVector& paths, double tolerance);

}  // namespace tarnis::cli
