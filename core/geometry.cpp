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

// x and y side by side, so that the compiler keeps a point in one vector register where it has
// them. Each lane is rounded exactly as the scalar operation would be, so evaluating a point this
// way gives the same numbers as bezierPoint (only which NaN comes out of NaN in may differ).
using xy = double __attribute__((vector_size(2 * sizeof(double))));

xy toXY(const point& p) {
    return xy{p.x, p.y};
}

point toPoint(xy v) {
    return {v[0], v[1]};
}

xy lerp(xy a, xy b, xy t) {
    return a + (b - a) * t;
}

// bezierPoint, both coordinates at once.
class Cubic {
public:
    explicit Cubic(const bezier& curve)
        : p0_(toXY(curve.p0)), p1_(toXY(curve.p1)), p2_(toXY(curve.p2)), p3_(toXY(curve.p3)) {}

    xy at(double t) const {
        const xy tt = {t, t};
        const xy q0 = lerp(p0_, p1_, tt);
        const xy q1 = lerp(p1_, p2_, tt);
        const xy q2 = lerp(p2_, p3_, tt);
        const xy r0 = lerp(q0, q1, tt);
        const xy r1 = lerp(q1, q2, tt);
        return lerp(r0, r1, tt);
    }

private:
    xy p0_, p1_, p2_, p3_;
};

line toLine(xy start, xy end) {
    return {toPoint(start), toPoint(end)};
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

CurveFlattener::CurveFlattener(double step, double tolerance) : step_(step), tolerance_(tolerance) {
    if (!isAcceptedStep(step)) return;
    // The accepted steps need at most 101 of the kMaxSteps; the bound only keeps the arrays safe.
    double t = 0;
    while (t < 1 && steps_ < kMaxSteps) {
        t = t + step;
        ++steps_;
        grid_[steps_] = t;
        clampedGrid_[steps_] = std::min(t, 1.0);
    }
}

// The walk: `prev` is the grid index where the current chord starts, and the step from k to k + 1
// tests the chord from prev to k + 1 by its midpoint (grid_[prev] + grid_[k] + step) / 2. While the
// chord fits it grows; when it fails, the line from prev up to k (one step short of the failed
// chord) is emitted and the next chord starts at k. The last step always ends the curve at t = 1,
// whether its chord fits or not, so it needs no test.
int CurveFlattener::flatten(const bezier& curve, line* out, std::size_t& evaluations) const {
    if (steps_ == 0) return 0;
    if (controlPointsOnAnchors(curve)) {
        out[0] = {curve.p0, curve.p3};
        return 1;
    }
    const Cubic cubic(curve);
    // The grid points before the last, and the last, t = 1, where every curve ends.
    xy points[kMaxSteps];
    for (int k = 0; k < steps_; ++k) points[k] = cubic.at(clampedGrid_[k]);
    const xy end = cubic.at(clampedGrid_[steps_]);
    std::size_t offGrid = 0;

    int lines = 0;
    int prev = 0;
    xy chordStart = points[0];
    for (int k = 0; k + 1 < steps_; ++k) {
        const double midT = (grid_[prev] + grid_[k] + step_) / 2;
        // Halfway between two grid points when prev + k + 1 is odd; otherwise the grid point in the
        // middle, unless rounding put midT a bit beside it.
        const int middle = prev + k + 1;
        xy mid;
        if (middle % 2 == 0 && clampedGrid_[middle / 2] == midT) {
            mid = points[middle / 2];
        } else {
            mid = cubic.at(midT);
            ++offGrid;
        }
        // NaN (a corrupt curve) fails the test just like infinity (coinciding chord ends).
        const bool chordFits =
            tolerance_ > chordDeviation(toPoint(mid), toPoint(chordStart), toPoint(points[k + 1]));
        if (!chordFits) {
            out[lines++] = toLine(chordStart, points[k]);
            chordStart = points[k];
            prev = k;
        }
    }
    out[lines++] = toLine(chordStart, end);
    evaluations += static_cast<std::size_t>(steps_ + 1) + offGrid;
    return lines;
}

line_list flattenBezier(const bezier& curve, double step, double tolerance) {
    const CurveFlattener flattener(step, tolerance);
    line lines[CurveFlattener::kMaxLines];
    std::size_t evaluations = 0;
    const int count = flattener.flatten(curve, lines, evaluations);
    return line_list(lines, lines + count);
}

line_list_list flattenBezierLists(const bezier_list_list& curves, double step, double tolerance) {
    const CurveFlattener flattener(step, tolerance);
    line_list_list result;
    result.reserve(curves.size());
    // The lines of one polyline are gathered in a scratch list that keeps its capacity, so each
    // polyline costs one allocation of exactly its size.
    line_list scratch;
    line lines[CurveFlattener::kMaxLines];
    std::size_t evaluations = 0;
    for (const bezier_list& path : curves) {
        scratch.clear();
        for (const bezier& curve : path) {
            const int count = flattener.flatten(curve, lines, evaluations);
            scratch.insert(scratch.end(), lines, lines + count);
        }
        result.emplace_back(scratch.begin(), scratch.end());
    }
    return result;
}

namespace {

enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

double pointsToMm(double points) {
    return points / 72 * 25.4;
}

// The four marks by the corner of the quarter they lie in around the middle of their extent
// (which, unlike their mean, does not depend on their order); the first corner without a mark when
// one has none.
std::optional<MarkFault> sortIntoCorners(const point_list& marks, point (&corners)[4]) {
    double left = marks[0].x, right = marks[0].x, top = marks[0].y, bottom = marks[0].y;
    for (const point& mark : marks) {
        left = std::min(left, mark.x);
        right = std::max(right, mark.x);
        top = std::min(top, mark.y);
        bottom = std::max(bottom, mark.y);
    }
    const double middleX = left + (right - left) / 2;
    const double middleY = top + (bottom - top) / 2;
    int held[4] = {};
    for (const point& mark : marks) {
        const int corner = (mark.x < middleX ? 0 : 1) + (mark.y < middleY ? 0 : 2);
        corners[corner] = mark;
        ++held[corner];
    }
    for (int corner = kTopLeft; corner <= kBottomRight; ++corner) {
        if (held[corner] == 0) {
            MarkFault fault{MarkFault::Kind::CornerMissing};
            fault.corner = corner;
            return fault;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<MarkFault> markRectangleFault(const point_list& marks) {
    if (marks.size() != 4) {
        MarkFault fault{MarkFault::Kind::Count};
        fault.count = marks.size();
        return fault;
    }
    for (const point& mark : marks)
        if (!std::isfinite(mark.x) || !std::isfinite(mark.y))
            return MarkFault{MarkFault::Kind::NotANumber};
    point c[4];
    if (std::optional<MarkFault> fault = sortIntoCorners(marks, c)) return fault;

    // Each mark against the corner its two neighbours put it at: the x of the mark above or below
    // it, the y of the mark beside it. One plotter unit more absorbs the rounding of centres that
    // stand exactly the slack off.
    const double slack = mmToPoints(2 * kMarkSlackMm + 0.025);
    const double offX[4] = {c[kBottomLeft].x - c[kTopLeft].x, c[kBottomRight].x - c[kTopRight].x,
                            c[kTopLeft].x - c[kBottomLeft].x, c[kTopRight].x - c[kBottomRight].x};
    const double offY[4] = {c[kTopRight].y - c[kTopLeft].y, c[kTopLeft].y - c[kTopRight].y,
                            c[kBottomRight].y - c[kBottomLeft].y,
                            c[kBottomLeft].y - c[kBottomRight].y};
    bool off = false;
    double farthest = 0;
    for (int corner = kTopLeft; corner <= kBottomRight; ++corner) {
        off |= std::abs(offX[corner]) > slack || std::abs(offY[corner]) > slack;
        farthest = std::max(farthest, std::hypot(offX[corner], offY[corner]));
    }
    if (off) {
        MarkFault fault{MarkFault::Kind::OffCorner};
        fault.millimetres = pointsToMm(farthest);
        return fault;
    }

    const double shortest =
        std::min(std::min(c[kTopRight].x - c[kTopLeft].x, c[kBottomRight].x - c[kBottomLeft].x),
                 std::min(c[kBottomLeft].y - c[kTopLeft].y, c[kBottomRight].y - c[kTopRight].y));
    if (shortest < mmToPoints(kShortestMarkSideMm)) {
        MarkFault fault{MarkFault::Kind::TooClose};
        fault.millimetres = pointsToMm(shortest);
        return fault;
    }
    return std::nullopt;
}

point_list sortMarkPoints(const point_list& marks) {
    if (!markRectangleFault(marks)) {
        point corners[4];
        sortIntoCorners(marks, corners);
        return {corners[kTopLeft], corners[kTopRight], corners[kBottomLeft], corners[kBottomRight]};
    }
    // Not a job's marks: a stable order all the same, by rows.
    point_list sorted = marks;
    std::stable_sort(sorted.begin(), sorted.end(), markBefore);
    // Marks read back from their bounds carry rounding: two marks of one row may differ in y by a
    // few units in the last place. Marks whose y lies within one plotter unit of the row's first
    // mark, a difference the job file cannot express, form one row, ordered by x.
    const double rowTolerance = mmToPoints(0.025);
    auto rowStart = sorted.begin();
    while (rowStart != sorted.end()) {
        const double rowY = rowStart->y;
        auto rowEnd = std::find_if(rowStart + 1, sorted.end(), [&](const point& mark) {
            return !(mark.y - rowY < rowTolerance);
        });
        std::stable_sort(rowStart, rowEnd,
                         [](const point& a, const point& b) { return lessNaNLast(a.x, b.x); });
        rowStart = rowEnd;
    }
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
