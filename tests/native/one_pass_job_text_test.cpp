// The one-pass job text against the plain algorithm it replaces: the same bytes for every sheet,
// and the same refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"
#include "job_text.h"
#include "job_text_reference.h"
#include "shapes.h"
#include "sheets.h"

namespace tarnis {
namespace {

using test::curveTolerance;
using test::kCurveStep;
using test::straight;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Sheet {
    std::string name;
    point_list marks;  // as collected: y mirrored, in any order
    bezier_list_list crease;
    bezier_list_list cut;
    bool refused = false;
    std::string jobName = "50000001";
    double step = kCurveStep;
    double tolerance = curveTolerance();
};

// Curves that are hard on the flattening: cusps, chords whose ends coincide, curves far smaller
// than the tolerance or much larger than the page.
bezier_list_list awkwardCurves() {
    return {
        {{{0, 0}, {100, 100}, {0, 100}, {100, 0}}},              // cusp in the middle
        {{{450, -250}, {550, -150}, {350, -150}, {450, -250}}},  // cusp, and back to the start
        {{{0, 0}, {8, 8}, {-8, 8}, {0, -48}}},                   // back at its start at t = 1/2
        {{{10, -10}, {60, -60}, {60, -60}, {10, -10}}},          // out and back along one line
        {{{5, -5}, {5, -5}, {5, -5}, {5, -5}}},                  // a dot
        {{{5, -5}, {5, -5}, {7, -9}, {7, -9}}},                  // straight, as the host gives it
        {{{5, -5}, {5, -5}, {9, -9}, {7, -9}}},                  // one control point on its anchor
        {{{1, -1}, {1 + 1e-9, -1}, {1, -1 - 1e-9}, {1 + 1e-9, -1 - 1e-9}}},  // far below tolerance
        {{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}},       // bends within the first step
        {{{-1e5, 3e4}, {2e5, -9e4}, {-3e5, 1e5}, {4e5, 0}}},  // far larger than the page
        test::roundShape({300, -400}, 250, 0.1, 3),
    };
}

std::vector<Sheet> sheets() {
    const point_list exampleMarks = test::exampleMarkCentres();
    const point_list markAtOrigin = {{0, 0}};
    const bezier_list square = test::exampleSquare();
    const bezier quarter = test::exampleQuarterCircle();
    // The most points written as 2,147,483,647 plotter units, the largest 32-bit number, and the
    // most written as -2,147,483,648, the smallest; the next double beyond each gives one unit
    // more.
    const double right = 152183880.53149605, beyondRight = 152183880.53149608;
    const double left = -152183880.67322832, beyondLeft = -152183880.67322835;

    std::vector<Sheet> result = {
        {"square on the crease layer", exampleMarks, {square}, {}},
        {"square on the cut layer, no job name", exampleMarks, {}, {square}, false, ""},
        {"quarter circle on the cut layer", exampleMarks, {}, {{quarter}}},
        {"empty tool layers", exampleMarks, {{}, {}}, {{}}},
        {"one mark", {{100, 200}}, {{straight({100, -200}, {172, -200})}}, {}},
        {"dense sheet", test::denseSheetMarks(), {}, test::denseSheet()},
        {"awkward curves", exampleMarks, awkwardCurves(), {square, {quarter}}},
        {"awkward curves, step 1/16, huge tolerance",
         exampleMarks,
         {},
         awkwardCurves(),
         false,
         "",
         1.0 / 16,
         1e9},
        {"awkward curves, smallest step, no tolerance",
         exampleMarks,
         awkwardCurves(),
         {},
         false,
         "7",
         kMinCurveStep,
         0},
        {"awkward curves, largest step, NaN tolerance",
         exampleMarks,
         awkwardCurves(),
         {},
         false,
         "7",
         kMaxCurveStep,
         kNaN},
        {"refused step: no lines", exampleMarks, awkwardCurves(), {square}, false, "", 0.2},
        {"NaN step: no lines", exampleMarks, awkwardCurves(), {square}, false, "", kNaN},
        {"just inside the plotter's range",
         markAtOrigin,
         {{{{right, -right}, {0, 0}, {0, 0}, {left, -left}}}},
         {}},
        {"no marks", {}, {square}, {}, true},
        {"NaN mark", {{0, 0}, {kNaN, 1}}, {square}, {}, true},
        {"marks too far apart", {{0, 0}, {0, 2e8}}, {}, {}, true},
        {"NaN control point",
         exampleMarks,
         {square, {{{0, 0}, {kNaN, 0}, {5, 5}, {9, 0}}}},
         {},
         true},
        {"infinite anchor on the cut layer",
         exampleMarks,
         {},
         {{straight({0, 0}, {kInfinity, 1})}},
         true},
        {"beyond 32 bits right of the mark",
         markAtOrigin,
         {},
         {{straight({0, 0}, {beyondRight, 0})}},
         true},
        {"beyond 32 bits left of the mark",
         markAtOrigin,
         {{straight({0, 0}, {beyondLeft, 0})}},
         {},
         true},
        {"beyond 32 bits above the mark",
         markAtOrigin,
         {{straight({0, 0}, {0, -beyondLeft})}},
         {},
         true},
        // A straight segment's start is never written when it follows another segment, but the
        // job is refused for it all the same.
        {"unwritable start that is not written",
         markAtOrigin,
         {{straight({0, 0}, {1, 1}), straight({1e300, 0}, {2, 2})}},
         {},
         true},
    };

    const double steps[] = {kCurveStep, kMinCurveStep, kMaxCurveStep, 1.0 / 16, 0.0333};
    const double tolerances[] = {curveTolerance(), 0, 1e-6, 5, 1e9};
    for (int seed = 1; seed <= 25; ++seed) {
        test::RandomSheet random(static_cast<std::uint64_t>(seed));
        Sheet sheet{"random sheet, seed " + std::to_string(seed), random.marks(),
                    random.paths(1 + random.below(40)), random.paths(random.below(40))};
        sheet.jobName = seed % 3 == 0 ? "" : std::to_string(seed);
        sheet.step = steps[seed % 5];
        sheet.tolerance = tolerances[seed / 5 % 5];
        result.push_back(sheet);
    }
    return result;
}

// Where two texts part, with a little of each, rather than megabytes of both.
std::string firstDifference(const std::string& actual, const std::string& expected) {
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(at) +
           ":\n  one pass: " + actual.substr(from, 80) +
           "\n  plain:    " + expected.substr(from, 80);
}

TEST(OnePassJobText, WritesTheBytesOfThePlainAlgorithm) {
    for (const Sheet& sheet : sheets()) {
        SCOPED_TRACE(sheet.name);
        const point_list marks = sortMarkPoints(sheet.marks);
        reference::Counters counters;
        const std::optional<std::string> expected = reference::jobText(
            sheet.jobName, marks, sheet.crease, sheet.cut, sheet.step, sheet.tolerance, counters);
        const std::optional<JobText> actual = composeJobTextFromPaths(
            sheet.jobName, marks, sheet.crease, sheet.cut, sheet.step, sheet.tolerance);

        EXPECT_EQ(!expected, sheet.refused) << "the plain algorithm disagrees with the table";
        ASSERT_EQ(!actual, !expected);
        if (!actual) continue;
        const std::string text = actual->str();
        EXPECT_EQ(actual->size(), text.size());
        EXPECT_TRUE(text == *expected) << firstDifference(text, *expected);
    }
}

// The edges of the 32-bit range are written, not refused: the table's sheet just inside them.
TEST(OnePassJobText, WritesTheEdgesOfThePlotterRange) {
    const double right = 152183880.53149605, left = -152183880.67322832;
    const std::optional<JobText> text = composeJobTextFromPaths(
        "", {{0, 0}}, {}, {{{{right, -right}, {0, 0}, {0, 0}, {left, -left}}}}, kCurveStep,
        curveTolerance());
    ASSERT_TRUE(text);
    const std::string head = "MD0,0,0,0,4;IN;PA;SP1;SP2;PU2147483647,2147483647;PD";
    const std::string tail = "-2147483648,-2147483648;PU;!PG;";
    EXPECT_EQ(text->str().rfind(head, 0), 0u) << text->str();
    EXPECT_EQ(text->str().substr(text->size() - tail.size()), tail) << text->str();
}

// The dense sheet's text spans many blocks, whose seams fall anywhere in the text (the equality
// above covers them).
TEST(OnePassJobText, LongTextIsHeldInBlocks) {
    const std::optional<JobText> text = composeJobTextFromPaths(
        "", test::denseSheetMarks(), {}, test::denseSheet(), kCurveStep, curveTolerance());
    ASSERT_TRUE(text);
    const std::vector<std::string_view> pieces = text->pieces();
    ASSERT_GT(pieces.size(), 10u);
    std::size_t total = 0;
    for (const std::string_view piece : pieces) {
        EXPECT_LE(piece.size(), JobText::kBlockSize);
        EXPECT_FALSE(piece.empty());
        total += piece.size();
    }
    EXPECT_EQ(total, text->size());
}

TEST(JobTextWriter, PathsAddedOneByOneGiveTheTextOfTheWholeSheet) {
    const bezier_list_list crease = {test::exampleSquare(), {}};
    const bezier_list_list cut = {{test::exampleQuarterCircle()}, test::exampleSquare()};
    JobTextWriter writer("9", test::exampleMarkCentres(), kCurveStep, curveTolerance());
    for (const bezier_list& path : crease) writer.addCreasePath(path);
    for (const bezier_list& path : cut) writer.addCutPath(path);
    const std::optional<JobText> text = writer.finish();
    ASSERT_TRUE(text);

    reference::Counters counters;
    EXPECT_EQ(text->str(), reference::jobText("9", test::exampleMarkCentres(), crease, cut,
                                              kCurveStep, curveTolerance(), counters));
    EXPECT_FALSE(writer.finish()) << "a spent writer answers nothing";
}

TEST(JobTextWriter, CreasePathAfterACutPathIsAnError) {
    JobTextWriter writer("", test::exampleMarkCentres(), kCurveStep, curveTolerance());
    writer.addCutPath(test::exampleSquare());
    EXPECT_THROW(writer.addCreasePath(test::exampleSquare()), std::logic_error);
}

TEST(JobTextWriter, RefusedJobStaysRefused) {
    JobTextWriter writer("", test::exampleMarkCentres(), kCurveStep, curveTolerance());
    writer.addCreasePath({straight({0, 0}, {kNaN, 0})});
    writer.addCutPath(test::exampleSquare());
    EXPECT_FALSE(writer.finish());
}

}  // namespace
}  // namespace tarnis
