// Pure geometry of the cutting job: cubic segments in, flattened polylines and sorted mark centres
// out.
//
// Everything here works on values: no host call, no state. Lengths are in points (1/72 inch). The
// job file's bytes depend on every floating-point operation below, so each formula is evaluated in
// the order its comment states; both the native and the Windows build compile this file without FMA
// contraction so that they round identically.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace tarnis {

struct point {
    double x = 0;
    double y = 0;
};

// One cubic segment as the host's path calls return it: start anchor, the control point leaving it,
// the control point entering the end anchor, end anchor.
struct bezier {
    point p0;
    point p1;
    point p2;
    point p3;
};

struct line {
    point start;
    point end;
};

// One polyline; each line is expected to begin where the previous one ended (the job text writes
// the first start point and then only end points), but nothing enforces it.
using line_list = std::vector<line>;
using line_list_list = std::vector<line_list>;
using bezier_list = std::vector<bezier>;
using bezier_list_list = std::vector<bezier_list>;
using point_list = std::vector<point>;

// v / 25.4 * 72: divide first, then multiply.
double mmToPoints(double millimetres);

// De Casteljau: three levels of a + (b - a) * t, x and y separately.
point bezierPoint(const bezier& curve, double t);

// Distance of m from the straight line through a and b. When a and b coincide there is no such
// line: the result is then +infinity, so that it never passes a tolerance test.
double chordDeviation(const point& m, const point& a, const point& b);

// The parameter steps that flattenBezier accepts; any other step (NaN included) yields no lines.
inline constexpr double kMinCurveStep = 0.01;
inline constexpr double kMaxCurveStep = 0.1;

// Flattens one cubic into lines by walking its parameter in steps of `step` and growing each chord
// while its midpoint stays within `tolerance` points of it. A segment whose control points sit on
// their anchors gives the single line p0 -> p3. Otherwise the last line always ends at
// bezierPoint(curve, 1), and consecutive lines share their end and start points.
line_list flattenBezier(const bezier& curve, double step, double tolerance);

// The walk of flattenBezier, made for many curves: it gives the same lines, bit for bit, with each
// curve point it needs evaluated once.
//
// The walk steps its parameter through t_0 = 0, t_k+1 = t_k + step (accumulated in double, so the
// values are the same for every curve); the chord ends are always points of that grid, taken at
// min(t_k, 1). So the grid is made once per step, each curve is evaluated once at every grid point,
// and the walk reuses those points for the chord ends, for the lines' ends and for the chord
// midpoints that fall exactly on the grid. Only the other midpoints are evaluated on their own.
class CurveFlattener {
public:
    // More than any accepted step needs: 1 / kMinCurveStep steps and one for rounding.
    static constexpr int kMaxSteps = 128;
    // The most lines one curve gives: one per step.
    static constexpr int kMaxLines = kMaxSteps;

    CurveFlattener(double step, double tolerance);

    // Whether the step is accepted; when it is not, every curve gives no lines.
    bool acceptsStep() const { return steps_ > 0; }

    // Writes the lines of flattenBezier(curve, step, tolerance) to out, which holds kMaxLines, and
    // answers how many there are. Adds the curve points it evaluated to `evaluations`.
    int flatten(const bezier& curve, line* out, std::size_t& evaluations) const;

private:
    double step_;
    double tolerance_;
    int steps_ = 0;
    // t_k as the walk accumulates it, and min(t_k, 1), the point the curve is evaluated at; k from
    // 0 to steps_.
    double grid_[kMaxSteps + 1] = {};
    double clampedGrid_[kMaxSteps + 1] = {};
};

// One polyline per bezier_list, holding the lines of each of its beziers in order. Empty bezier
// lists give empty polylines, which are kept so that the result lines up with the input.
line_list_list flattenBezierLists(const bezier_list_list& curves, double step, double tolerance);

// How far a registration mark may stand from the corner of the rectangle that the marks make, in
// either direction: a mark moved by hand, or a template drawn elsewhere.
inline constexpr double kMarkSlackMm = 2;
// The shortest side of that rectangle: below it the corners cannot be told apart.
inline constexpr double kShortestMarkSideMm = 10;

// Why the mark centres are not the four corners of a rectangle, as the plotter needs them.
struct MarkFault {
    enum class Kind {
        Count,          // not four marks; `count` says how many
        NotANumber,     // a centre with a coordinate that is not a finite number
        CornerMissing,  // no mark near one corner (`corner`: 0 top-left, 1 top-right, 2
                        // bottom-left, 3 bottom-right); another corner has two
        OffCorner,      // a mark `millimetres` from the corner the other marks put it at
        TooClose,       // a side of only `millimetres`
    };
    Kind kind = Kind::Count;
    std::size_t count = 0;
    int corner = 0;
    double millimetres = 0;
};

// Whether the mark centres (y mirrored, growing down the page) are four marks near the corners of
// an upright rectangle: each quarter around the middle of their extent holds one mark; each mark
// lies within 2 * kMarkSlackMm, in x of the mark above or below it and in y of the mark beside it
// (so every mark may be kMarkSlackMm off a true rectangle in either direction); every side is at
// least kShortestMarkSideMm long. Nothing when they are; the first fault found otherwise.
std::optional<MarkFault> markRectangleFault(const point_list& marks);

// The registration mark centres in the order the job needs them (y mirrored, growing down the
// page). Four marks near the corners of a rectangle (markRectangleFault) come out top-left,
// top-right, bottom-left, bottom-right, whatever their order and however far each is off the
// rectangle. Any other set, which no job is written for, is sorted stably into rows, top row
// first, each row by x: a row is the marks whose y lies within one plotter unit (0.025 mm) of its
// first mark's; a NaN coordinate sorts after every number.
point_list sortMarkPoints(const point_list& marks);

// Mirrors y: (sx, sy, ex, ey) -> (sx, -sy, ex, -ey).
line_list_list flipLineLists(const line_list_list& lists);

// Moves origin to (0, 0): every coordinate minus origin's.
line_list_list shiftLineLists(const line_list_list& lists, const point& origin);

}  // namespace tarnis
