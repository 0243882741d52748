// lib2geom paths as the cubic segments the host's path calls return: one bezier per segment,
// straight segments with their control points on their anchors.
#pragma once

#include <2geom/pathvector.h>

#include <cstdint>
#include <vector>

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

// A subpath's cubic segments packed for a long stay in memory: a straight segment (its control
// points on its anchors, as cubicSegments writes lines) keeps its end anchor alone, a curve its
// two control points and its end, and a start anchor that repeats the previous end is not kept
// again. A roll of thousands of stickers holds millions of segments, nearly all of them lines: a
// line takes 17 bytes here against a bezier's 64.
class PackedSegments {
public:
    PackedSegments() = default;
    explicit PackedSegments(const bezier_list& segments);

    std::size_t size() const { return kinds_.size(); }
    bool empty() const { return kinds_.empty(); }
    // The segments as they were given, bit for bit.
    bezier_list unpacked() const;

private:
    // Per segment: whether it is a curve, and whether its start anchor is stored (it is not the
    // previous segment's end).
    enum Kind : std::uint8_t { kCurve = 1, kOwnStart = 2 };

    std::vector<std::uint8_t> kinds_;
    std::vector<point> points_;
};

}  // namespace tarnis::cli
