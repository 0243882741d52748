#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnis {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

point lerp(const point& a, const point& b, double t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

bool isAcceptedStep(double step) {
    return step >= kMinCurveStep && step <= kMaxCurveStep;
}

bool controlPointsOnAnchors(const bezier& curve) {
    return curve.p0.x == curve.p1.x && curve.p0.y == curve.p1.y && curve.p2.x == curve.p3.x &&
           curve.p2.y == curve.p3.y;
}

// The flattening walk. `prev` is where the current chord starts and `t + step` where it would end;
// the chord grows while its midpoint stays within tolerance. When it fails, the polyline gets the
// line from prev up to t (one step short of the failed chord) and the next chord starts at t.
//
// Every point is computed exactly as bezierPoint(prev), bezierPoint(t) and bezierPoint(min(t +
// step, 1)) would be; the last two are the same value one pass apart, so each is evaluated only
// once.
void appendFlattened(const bezier& curve, double step, double tolerance, line_list& out) {
    if (controlPointsOnAnchors(curve)) {
        out.push_back({curve.p0, curve.p3});
        return;
    }
    double prev = 0;
    double t = 0;
    point chordStart = bezierPoint(curve, prev);
    point pointAtT = chordStart;
    while (t < 1) {
        const double next = t + step;
        const point mid = bezierPoint(curve, (prev + t + step) / 2);
        const point chordEnd = bezierPoint(curve, std::min(next, 1.0));
        // NaN (a corrupt curve) fails the test just like infinity (coinciding chord ends).
        const bool chordFits = tolerance > chordDeviation(mid, chordStart, chordEnd);
        if (!chordFits) {
            out.push_back({chordStart, next < 1 ? pointAtT : chordEnd});
            prev = t;
            chordStart = pointAtT;
        } else if (next >= 1) {
            out.push_back({chordStart, chordEnd});
        }
        pointAtT = chordEnd;
        t = next;
    }
}

// A strict weak order on doubles even with NaN: numbers as usual, NaN after all of them.
bool lessNaNLast(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

bool markBefore(const point& a, const point& b) {
    if (lessNaNLast(a.y, b.y)) return true;
    if (lessNaNLast(b.y, a.y)) return false;
    return lessNaNLast(a.x, b.x);
}

template <typename Transform>
line_list_list transformLines(const line_list_list& lists, Transform transform) {
    line_list_list result;
    result.reserve(lists.size());
    for (const line_list& lines : lists) {
        line_list& transformed = result.emplace_back();
        transformed.reserve(lines.size());
        for (const line& l : lines) transformed.push_back({transform(l.start), transform(l.end)});
    }
    return result;
}

}  // namespace

double mmToPoints(double millimetres) {
    return millimetres / 25.4 * 72;
}

point bezierPoint(const bezier& curve, double t) {
    const point q0 = lerp(curve.p0, curve.p1, t);
    const point q1 = lerp(curve.p1, curve.p2, t);
    const point q2 = lerp(curve.p2, curve.p3, t);
    const point r0 = lerp(q0, q1, t);
    const point r1 = lerp(q1, q2, t);
    return lerp(r0, r1, t);
}

double chordDeviation(const point& m, const point& a, const point& b) {
    // Twice the area of the triangle (m, a, b), summed left to right in this order, over the
    // chord's length.
    const double twiceArea = m.x * a.y + m.y * b.x + a.x * b.y - m.x * b.y - m.y * a.x - a.y * b.x;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double chordLength = std::sqrt(dx * dx + dy * dy);
    if (chordLength == 0) return std::numeric_limits<double>::infinity();
    return std::abs(twiceArea) / chordLength;
}

line_list flattenBezier(const bezier& curve, double step, double tolerance) {
    line_list lines;
    if (isAcceptedStep(step)) appendFlattened(curve, step, tolerance, lines);
    return lines;
}

line_list_list flattenBezierLists(const bezier_list_list& curves, double step, double tolerance) {
    line_list_list result;
    result.reserve(curves.size());
    // The lines of one polyline are gathered in a scratch list that keeps its capacity, so each
    // polyline costs one allocation of exactly its size.
    line_list scratch;
    for (const bezier_list& path : curves) {
        scratch.clear();
        if (isAcceptedStep(step)) {
            for (const bezier& curve : path) appendFlattened(curve, step, tolerance, scratch);
        }
        result.emplace_back(scratch.begin(), scratch.end());
    }
    return result;
}

point_list sortMarkPoints(const point_list& marks) {
    point_list sorted = marks;
    std::stable_sort(sorted.begin(), sorted.end(), markBefore);
    return sorted;
}

line_list_list flipLineLists(const line_list_list& lists) {
    return transformLines(lists, [](const point& p) { return point{p.x, -p.y}; });
}

line_list_list shiftLineLists(const line_list_list& lists, const point& origin) {
    return transformLines(lists, [&origin](const point& p) {
        return point{p.x - origin.x, p.y - origin.y};
    });
}

}  // namespace tarnis
