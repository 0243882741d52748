// The job text the plotter reads: the mark record, then the crease and cut polylines in its units.
#include "job_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "shapes.h"

namespace tarnis {
namespace {

using test::curveTolerance;
using test::exampleMarkCentres;
using test::exampleQuarterCircle;
using test::exampleSquare;
using test::kCurveStep;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The export's whole pure path: paths as the host returns them, flattened, mirrored and written in
// one pass.
std::optional<std::string> jobText(const std::string& jobName, const point_list& marks,
                                   const bezier_list_list& creasePaths,
                                   const bezier_list_list& cutPaths) {
    // Marks arrive with y growing down the page, paths with the host's upward y, so only the paths
    // are mirrored: a path point (72, -72) lands 1016 units below a mark at the origin. Sorting
    // comes first because everything is measured from the first mark.
    const std::optional<JobText> text = composeJobTextFromPaths(
        jobName, sortMarkPoints(marks), creasePaths, cutPaths, kCurveStep, curveTolerance());
    if (!text) return std::nullopt;
    return text->str();
}

// Marks at the origin: the lines' coordinates are then measured from (0, 0) unchanged.
const point_list kMarkAtOrigin = {{0, 0}};

// Joins consecutive points, so n points give n - 1 lines and each line starts exactly where the
// one before ended. Starting at 1 means that fewer than two points give an empty polyline.
line_list polyline(std::initializer_list<point> points) {
    const point_list p(points);
    line_list lines;
    for (std::size_t i = 1; i < p.size(); ++i) lines.push_back({p[i - 1], p[i]});
    return lines;
}

TEST(ComposeJobText, SquareOnTheCreaseLayerWithAJobName) {
    // 72 points are 1016 units. The sorted marks run from (72, 72) to (504, 720), so the record
    // holds 648 points down = 9144 and 432 points right = 6096. Pairs are written down first, and
    // the square's fourth pen-down pair returns to its start.
    EXPECT_EQ(jobText("50000001", exampleMarkCentres(), {exampleSquare()}, {}),
              "MD0,0,9144,6096,5;IN;PA;SP1;PU1016,1016;PD1016,2032,2032,2032,2032,1016,1016,1016;"
              "SP2;PU;!PG;");
}

TEST(ComposeJobText, SquareOnTheCutLayerWithoutAJobName) {
    EXPECT_EQ(
        jobText("", exampleMarkCentres(), {}, {exampleSquare()}),
        "MD0,0,9144,6096,4;IN;PA;SP1;SP2;PU1016,1016;PD1016,2032,2032,2032,2032,1016,1016,1016;"
        "PU;!PG;");
}

TEST(ComposeJobText, MarksListedInAnyOrderMeasureFromTheTopLeftOne) {
    const point_list shuffled = {{504, 720}, {72, 720}, {504, 72}, {72, 72}};
    EXPECT_EQ(jobText("50000001", shuffled, {exampleSquare()}, {}),
              jobText("50000001", exampleMarkCentres(), {exampleSquare()}, {}));
}

struct Pair {
    int down;
    int right;
};

// The "Y,X" pairs of the text between `from` and the next ';'.
std::vector<Pair> pairsAfter(const std::string& text, std::size_t from) {
    const std::string run = text.substr(from, text.find(';', from) - from);
    std::vector<Pair> pairs;
    std::size_t pos = 0;
    while (pos < run.size()) {
        std::size_t used = 0;
        const int down = std::stoi(run.substr(pos), &used);
        // stoi stops at the comma and reports how many characters it read; one more skips the
        // comma. In "3131,4061" used is 4 and the next number starts at 5. After the last number
        // pos is one past the end, and a down without its right makes substr throw instead of
        // being dropped.
        pos += used + 1;
        const int right = std::stoi(run.substr(pos), &used);
        pos += used + 1;
        pairs.push_back({down, right});
    }
    return pairs;
}

// The quarter circle of radius 72 points = 1016 units, centred 3048 units down and right of the
// first mark.
TEST(ComposeJobText, QuarterCircleOnTheCutLayer) {
    const std::optional<std::string> text =
        jobText("", exampleMarkCentres(), {}, {{exampleQuarterCircle()}});
    ASSERT_TRUE(text);
    // The curve starts 1016 units right of the centre (3048, 3048) and ends 1016 below it. Near
    // the start it runs almost straight down: down grows by 83 while right shrinks by 3.
    const std::string head = "MD0,0,9144,6096,4;IN;PA;SP1;SP2;PU3048,4064;PD";
    const std::string tail = ";PU;!PG;";
    ASSERT_EQ(text->rfind(head, 0), 0u) << *text;
    EXPECT_EQ(text->compare(head.size(), 20, "3131,4061,3213,4051,"), 0) << *text;
    ASSERT_GT(text->size(), tail.size() + 20);
    EXPECT_EQ(text->substr(text->size() - tail.size() - 19), "4061,3131,4064,3048" + tail) << *text;

    const std::vector<Pair> pairs = pairsAfter(*text, head.size());
    // 40 steps of 0.025 give 20 lines, an average of two steps per line at this radius.
    EXPECT_EQ(pairs.size(), 20u) << *text;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const double radius = std::hypot(pairs[i].down - 3048.0, pairs[i].right - 3048.0);
        // Rounding can shift each coordinate by about half a unit and the cubic is not an exact
        // circle, so 2 units leave room for both.
        EXPECT_NEAR(radius, 1016, 2)
            << "pair " << i << ": " << pairs[i].down << "," << pairs[i].right;
    }
}

TEST(ComposeJobText, EmptyToolLayersGiveOnlyTheFrame) {
    const std::string frameOnly = "MD0,0,9144,6096,4;IN;PA;SP1;SP2;PU;!PG;";
    // Paths without segments count as no paths: they add no coordinates and no stray separator.
    // The last call checks the same for polylines handed straight to composeJobText.
    EXPECT_EQ(jobText("", exampleMarkCentres(), {}, {}), frameOnly);
    EXPECT_EQ(jobText("", exampleMarkCentres(), {{}, {}}, {{}}), frameOnly);
    EXPECT_EQ(composeJobText("", exampleMarkCentres(), {{}, {}, {}}, {{}}), frameOnly);
}

TEST(ComposeJobText, NoMarksGiveNoText) {
    EXPECT_FALSE(jobText("50000001", {}, {exampleSquare()}, {exampleSquare()}));
    EXPECT_FALSE(composeJobText("", {}, {}, {}));
}

// The last point is 72 points above the mark: -1016 units, written "-1015" since the rounding adds
// a half and truncates toward zero.
TEST(ComposeJobText, SingleMarkIsTheOriginOfEverything) {
    // The one mark is both first and last, so the record measures 0 by 0. composeJobText does not
    // mirror: y 128 is less than the mark's 200 and comes out negative.
    EXPECT_EQ(
        composeJobText("7", {{100, 200}}, {polyline({{100, 200}, {172, 200}, {172, 128}})}, {}),
        "MD0,0,0,0,5;IN;PA;SP1;PU0,0;PD0,1016,-1015,1016;SP2;PU;!PG;");
}

TEST(ComposeJobText, OneLineGivesOnePenDownPair) {
    EXPECT_EQ(composeJobText("", kMarkAtOrigin, {}, {polyline({{72, 144}, {0, 72}})}),
              "MD0,0,0,0,4;IN;PA;SP1;SP2;PU2032,1016;PD1016,0;PU;!PG;");
}

TEST(ComposeJobText, PolylinesKeepTheirOrderOnEachPen) {
    const line_list first = polyline({{0, 72}, {72, 72}});
    const line_list second = polyline({{144, 0}, {144, 72}, {216, 72}});
    EXPECT_EQ(composeJobText("", kMarkAtOrigin, {first, {}, second}, {second, first}),
              "MD0,0,0,0,4;IN;PA;SP1;PU1016,0;PD1016,1016;PU0,2032;PD1016,2032,1016,3048;"
              "SP2;PU0,2032;PD1016,2032,1016,3048;PU1016,0;PD1016,1016;PU;!PG;");
}

TEST(ComposeJobText, OpenPathEndsAtItsLastAnchorClosedPathAtItsStart) {
    const bezier_list open = {test::straight({72, -72}, {144, -72}),
                              test::straight({144, -72}, {144, -144})};
    bezier_list closed = open;
    // The return to the start comes from this third segment: the text has no sign for a closed
    // path, so closing one takes a segment that ends at its start.
    closed.push_back(test::straight({144, -144}, {72, -72}));
    EXPECT_EQ(jobText("", kMarkAtOrigin, {open, closed}, {}),
              "MD0,0,0,0,4;IN;PA;SP1;PU1016,1016;PD1016,2032,2032,2032;"
              "PU1016,1016;PD1016,2032,2032,2032,1016,1016;SP2;PU;!PG;");
}

// Coordinates that land on the rounding edges: the points are given to the last bit so that -1.5
// and 2.5 units are hit exactly, not a rounding error away.
TEST(ComposeJobText, CoordinatesLeftOfAndAboveTheFirstMarkRoundHalfUp) {
    // A half is added and the rest truncated: 2.5 becomes 3.0 and "3", -1.5 becomes -1.0 and "-1",
    // -3.7 becomes -3.2 and "-3", not the nearest -4. -0.98 becomes -0.48, written "0" without a
    // sign.
    struct Case {
        double points;
        double units;
        const char* written;
    } const cases[] = {
        {-0.2622047244094488, -3.7, "-3"},  {-0.1062992125984252, -1.5, "-1"},
        {-0.07, -0.98777777777777778, "0"}, {0.03, 0.42333333333333334, "0"},
        {0.17716535433070868, 2.5, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_NEAR(toPlotterUnits(c.points), c.units, 1e-12);
        const std::string expected = std::string("MD0,0,0,0,4;IN;PA;SP1;PU0,0;PD") + c.written +
                                     "," + c.written + ";SP2;PU;!PG;";
        EXPECT_EQ(composeJobText("", kMarkAtOrigin, {{{{0, 0}, {c.points, c.points}}}}, {}),
                  expected);
    }
}

TEST(ComposeJobText, RefusesAJobWithACoordinateThePlotterCannotTake) {
    const line_list fine = polyline({{0, 0}, {10, 10}, {20, 0}});
    // 1.6e8 points are about 2.26e9 units, over the 32-bit limit of 2147483647. 1e308 is finite,
    // but measured from -1e308 it becomes infinite. Values that never reach the text count as
    // well: the start of a later line, and a mark between the first and the last.
    struct Case {
        const char* name;
        point_list marks;
        line_list_list crease;
        line_list_list cut;
    } const cases[] = {
        {"NaN end point", kMarkAtOrigin, {fine, polyline({{0, 0}, {kNaN, 1}})}, {}},
        {"infinite first start point",
         kMarkAtOrigin,
         {},
         {fine, polyline({{0, -kInfinity}, {1, 1}})}},
        {"corrupt start point that is not written",
         kMarkAtOrigin,
         {{{{0, 0}, {1, 1}}, {{kNaN, kNaN}, {2, 2}}}},
         {}},
        {"beyond 32 bits", kMarkAtOrigin, {fine}, {polyline({{0, 0}, {1.6e8, 0}})}},
        {"beyond 32 bits left of the mark", kMarkAtOrigin, {polyline({{0, 0}, {0, -1.6e8}})}, {}},
        {"overflows when measured from the mark",
         {{-1e308, 0}},
         {polyline({{1e308, 0}, {0, 0}})},
         {}},
        {"NaN mark", {{0, 0}, {kNaN, 5}}, {fine}, {}},
        {"infinite mark that is neither first nor last",
         {{0, 0}, {kInfinity, 5}, {10, 10}},
         {fine},
         {}},
        {"marks too far apart", {{0, 0}, {0, 2e8}}, {}, {}},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> text = composeJobText("1", c.marks, c.crease, c.cut);
        // The message is evaluated only on failure, when text holds a value, so *text never reads
        // an empty optional.
        EXPECT_FALSE(text) << c.name << " gave " << *text;
    }
}

TEST(ComposeJobText, HoldsOnlyThePlotterAlphabet) {
    // A decimal point, a space or the letters of "nan" and "inf" would be found here. The segment
    // to (-40, 900) ends left of and above the first mark, so minus signs are covered too.
    const std::optional<std::string> text =
        jobText("50000001", exampleMarkCentres(), {exampleSquare(), {exampleQuarterCircle()}},
                {{exampleQuarterCircle(), test::straight({288, -360}, {-40, 900})}});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find_first_not_of("0123456789-,;!ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
              std::string::npos)
        << *text;
}

}  // namespace
}  // namespace tarnis
