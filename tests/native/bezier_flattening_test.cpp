// Flattening cubic segments into lines: the evaluation, the chord test and the walk.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry.h"
#include "shapes.h"

namespace tarnis {
namespace {

using test::bernstein;
using test::curveTolerance;
using test::distance;
using test::kCurveStep;
using test::same;
using test::straight;

constexpr double kNear = 1e-9;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Consecutive lines of one flattened segment meet exactly: the job text writes only end points.
void expectConnected(const line_list& lines) {
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(same(lines[i - 1].end, lines[i].start))
            << "between lines " << i - 1 << " and " << i;
    }
}

TEST(MmToPoints, DividesBeforeMultiplying) {
    EXPECT_EQ(mmToPoints(25.4), 72);
    EXPECT_EQ(mmToPoints(0), 0);
    // Multiplying first would give ...346 in the last digits.
    EXPECT_EQ(mmToPoints(0.025), 0.07086614173228348);
    EXPECT_DOUBLE_EQ(mmToPoints(-9), -9 * 72 / 25.4);
}

TEST(BezierPoint, FollowsTheCubic) {
    const bezier curve{{3, -7}, {40, 90}, {-60, 25}, {110, -30}};
    for (const double t : {0.0, 0.025, 0.25, 0.5, 0.7, 0.975, 1.0}) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const point p = bezierPoint(curve, t);
        EXPECT_LT(distance(p, bernstein(curve, t)), kNear) << p;
    }
    EXPECT_TRUE(same(bezierPoint(curve, 0), curve.p0));
}

TEST(ChordDeviation, IsTheDistanceFromTheLineThroughTheChord) {
    struct Case {
        const char* name;
        point m, a, b;
        double expected;
    } const cases[] = {
        {"above a horizontal chord", {2, 5}, {-3, 0}, {7, 0}, 5},
        {"beyond the chord's end, still measured from its line", {20, -4}, {-3, 0}, {7, 0}, 4},
        {"on the line", {4, 4}, {1, 1}, {9, 9}, 0},
        {"the origin from the chord (1, 0) - (0, 1)", {0, 0}, {1, 0}, {0, 1}, std::sqrt(0.5)},
        {"chord direction does not matter", {0, 0}, {0, 1}, {1, 0}, std::sqrt(0.5)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(chordDeviation(c.m, c.a, c.b), c.expected, 1e-12) << c.name;
    }
}

TEST(ChordDeviation, CoincidingChordEndsPassNoTolerance) {
    const point a{12.5, -3};
    const double largestTolerance = std::numeric_limits<double>::max();
    for (const point m : {point{0, 0}, a}) {
        SCOPED_TRACE(testing::Message() << "midpoint " << m);
        EXPECT_FALSE(largestTolerance > chordDeviation(m, a, a));
    }
}

TEST(FlattenBezier, ControlPointsOnTheAnchorsGiveOneLine) {
    const bezier segments[] = {
        straight({144, -144}, {216, -144}), straight({0.1, 0.2}, {-1e5, 3e4}),
        straight({5, 5}, {5, 5}),  // zero length: still the one line
    };
    for (const bezier& b : segments) {
        SCOPED_TRACE(testing::Message() << "from " << b.p0 << " to " << b.p3);
        const line_list lines = flattenBezier(b, kCurveStep, curveTolerance());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(same(lines[0].start, b.p0));
        EXPECT_TRUE(same(lines[0].end, b.p3));
    }
}

TEST(FlattenBezier, ControlPointsElsewhereOnTheLineGiveOneLine) {
    struct Case {
        const char* name;
        bezier curve;
    } const cases[] = {
        {"horizontal", {{0, 7}, {20, 7}, {90, 7}, {100, 7}}},
        {"vertical", {{-3, 0}, {-3, -10}, {-3, -60}, {-3, -72}}},
        {"diagonal", {{0, 0}, {30, 30}, {60, 60}, {100, 100}}},
        {"controls beyond the anchors", {{0, 0}, {-20, 0}, {130, 0}, {100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const line_list lines = flattenBezier(c.curve, kCurveStep, curveTolerance());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_LT(distance(lines[0].start, c.curve.p0), kNear) << lines[0];
        EXPECT_LT(distance(lines[0].end, c.curve.p3), kNear) << lines[0];
    }
}

// A quarter circle of radius 100 bends more than the tolerance within every two steps, so each line
// spans one step; only the last chord, from 0.95 to 1, fails and still ends the segment.
TEST(FlattenBezier, QuarterCircleGivesOneLinePerStepAndALastDoubleStep) {
    const bezier quarter{{100, 0}, {100, 55.228}, {55.228, 100}, {0, 100}};
    const line_list lines = flattenBezier(quarter, kCurveStep, curveTolerance());
    ASSERT_EQ(lines.size(), 39u);
    for (int k = 0; k < 38; ++k) {
        SCOPED_TRACE(testing::Message() << "line " << k << ": " << lines[k]);
        EXPECT_LT(distance(lines[k].start, bernstein(quarter, k * kCurveStep)), kNear);
        EXPECT_LT(distance(lines[k].end, bernstein(quarter, (k + 1) * kCurveStep)), kNear);
    }
    EXPECT_LT(distance(lines[38].start, bernstein(quarter, 0.95)), kNear) << lines[38];
    EXPECT_LT(distance(lines[38].end, quarter.p3), kNear) << lines[38];
    expectConnected(lines);
}

// The first chord, from t = 0 to one step, misses its midpoint by more than the tolerance: the walk
// emits the line from prev = 0 to t = 0 before it moves on.
TEST(FlattenBezier, SharpBendWithinTheFirstStepStartsWithAZeroLengthLine) {
    const bezier hook{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    const point chordEnd = bernstein(hook, kCurveStep);
    const point mid = bernstein(hook, kCurveStep / 2);
    // Precondition, computed here from the cross product: the first chord fails.
    const double firstChordMiss =
        std::abs(chordEnd.x * mid.y - chordEnd.y * mid.x) / std::hypot(chordEnd.x, chordEnd.y);
    ASSERT_GT(firstChordMiss, curveTolerance());

    const line_list lines = flattenBezier(hook, kCurveStep, curveTolerance());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(same(lines[0].start, hook.p0)) << lines[0];
    EXPECT_TRUE(same(lines[0].end, hook.p0)) << lines[0];
    EXPECT_LT(distance(lines[1].end, bernstein(hook, kCurveStep)), kNear) << lines[1];
    EXPECT_LT(distance(lines.back().end, hook.p3), kNear) << lines.back();
    expectConnected(lines);
}

// With a tolerance that every other chord passes, only a chord whose ends coincide fails. This
// curve comes back to its start at t = 1/2 exactly (exact in binary: step 1/16 and small integers),
// so the chord from 0 to 1/2 fails, the line from 0 to 7/16 is emitted, and the rest of the curve
// is one more chord.
TEST(FlattenBezier, ChordWhoseEndsCoincideFailsEvenAHugeTolerance) {
    const bezier loop{{0, 0}, {8, 8}, {-8, 8}, {0, -48}};
    ASSERT_TRUE(same(bernstein(loop, 0.5), loop.p0));

    const line_list lines = flattenBezier(loop, 1.0 / 16, 1e9);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(same(lines[0].start, loop.p0)) << lines[0];
    EXPECT_LT(distance(lines[0].end, bernstein(loop, 7.0 / 16)), kNear) << lines[0];
    EXPECT_LT(distance(lines[1].end, loop.p3), kNear) << lines[1];
    expectConnected(lines);
}

TEST(FlattenBezier, StepOutsideTheAcceptedRangeGivesNoLines) {
    const bezier curve = test::exampleQuarterCircle();
    for (const double step : {0.0099999, 0.1000001, 0.0, -0.025, 0.5, 1.0, kInfinity, kNaN}) {
        EXPECT_TRUE(flattenBezier(curve, step, curveTolerance()).empty()) << "step " << step;
        EXPECT_TRUE(flattenBezier(straight({0, 0}, {1, 1}), step, curveTolerance()).empty())
            << "straight, step " << step;
    }
}

TEST(FlattenBezier, StepsAtTheEdgesOfTheRangeAreAccepted) {
    const bezier curve = test::exampleQuarterCircle();
    for (const double step : {0.01, 0.1}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const line_list lines = flattenBezier(curve, step, curveTolerance());
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(same(lines.front().start, curve.p0));
        EXPECT_LT(distance(lines.back().end, curve.p3), kNear);
        expectConnected(lines);
    }
}

TEST(FlattenBezierLists, KeepsOnePolylinePerPathEmptyOnesIncluded) {
    const bezier_list square = test::exampleSquare();
    const bezier curve = test::exampleQuarterCircle();
    const bezier_list_list paths = {{}, square, {}, {curve, straight(curve.p3, {288, -400})}, {}};
    const line_list_list lists = flattenBezierLists(paths, kCurveStep, curveTolerance());

    ASSERT_EQ(lists.size(), 5u);
    EXPECT_TRUE(lists[0].empty());
    EXPECT_TRUE(lists[2].empty());
    EXPECT_TRUE(lists[4].empty());
    ASSERT_EQ(lists[1].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(same(lists[1][i].start, square[i].p0)) << "square side " << i;
        EXPECT_TRUE(same(lists[1][i].end, square[i].p3)) << "square side " << i;
    }
    // The curve's lines, then the straight segment's one line, in one polyline.
    const line_list curveLines = flattenBezier(curve, kCurveStep, curveTolerance());
    ASSERT_EQ(lists[3].size(), curveLines.size() + 1);
    EXPECT_TRUE(same(lists[3].back().end, point{288, -400}));
    expectConnected(lists[3]);
}

TEST(FlattenBezierLists, RejectedStepKeepsTheStructure) {
    const bezier_list_list paths = {test::exampleSquare(), {}, {test::exampleQuarterCircle()}};
    const line_list_list lists = flattenBezierLists(paths, 0.2, curveTolerance());
    ASSERT_EQ(lists.size(), 3u);
    for (const line_list& lines : lists) EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(flattenBezierLists({}, kCurveStep, curveTolerance()).empty());
}

}  // namespace
}  // namespace tarnis
