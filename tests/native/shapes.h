// Geometry shared by the native tests: printable values, a reference evaluation of a cubic that
// does not go through the code under test, and the shapes of the job examples.
#pragma once

#include <cmath>
#include <ostream>

#include "geometry.h"

namespace tarnis {

inline std::ostream& operator<<(std::ostream& out, const point& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

inline std::ostream& operator<<(std::ostream& out, const line& l) {
    return out << l.start << " -> " << l.end;
}

}  // namespace tarnis

namespace tarnis::test {

// The Bernstein form of a cubic, a different computation from the interpolations the core uses: it
// agrees with them to within rounding, not bit for bit.
inline point bernstein(const bezier& c, double t) {
    const double u = 1 - t;
    const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return {w0 * c.p0.x + w1 * c.p1.x + w2 * c.p2.x + w3 * c.p3.x,
            w0 * c.p0.y + w1 * c.p1.y + w2 * c.p2.y + w3 * c.p3.y};
}

inline double distance(const point& a, const point& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Exact equality of both coordinates (no tolerance): for results that are copied, not computed.
inline bool same(const point& a, const point& b) {
    return a.x == b.x && a.y == b.y;
}

// A straight segment as the host returns it: control points on their anchors.
inline bezier straight(point from, point to) {
    return {from, from, to, to};
}

// A closed polygon of straight segments, one per anchor, the last closing back to the first.
inline bezier_list polygon(std::initializer_list<point> anchors) {
    const point_list points(anchors);
    bezier_list segments;
    for (std::size_t i = 0; i < points.size(); ++i) {
        segments.push_back(straight(points[i], points[(i + 1) % points.size()]));
    }
    return segments;
}

// The setting of the job examples. The paths are in the host's coordinates (y = 0 at the top of the
// page, negative below); the mark centres are as collected, y already mirrored: 72 and 504 points
// across, 72 and 720 points down.
inline point_list exampleMarkCentres() {
    return {{72, 72}, {504, 72}, {72, 720}, {504, 720}};
}

inline bezier_list exampleSquare() {
    return polygon({{144, -144}, {216, -144}, {216, -216}, {144, -216}});
}

// A quarter circle of radius 72 about (288, -288), from (360, -288) to (288, -360).
inline bezier exampleQuarterCircle() {
    return {{360, -288}, {360, -327.7645}, {327.7645, -360}, {288, -360}};
}

// The tolerance and parameter step of the plug-in's settings: 0.025 mm and a fortieth.
inline double curveTolerance() {
    return mmToPoints(0.025);
}
inline constexpr double kCurveStep = 0.025;

}  // namespace tarnis::test
