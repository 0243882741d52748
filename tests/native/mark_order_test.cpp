// The order of the registration marks: the first is the top-left mark, the last the bottom-right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "geometry.h"
#include "job_text.h"
#include "shapes.h"

namespace tarnis {
namespace {

using test::same;

// Mark centres with y mirrored, so y grows down the page.
const point kTopLeft{25.5, 25.5};
const point kTopRight{570, 25.5};
const point kBottomLeft{25.5, 816.5};
const point kBottomRight{570, 816.5};

TEST(SortMarkPoints, CornersInAnyOrderComeOutTopLeftToBottomRight) {
    point_list input = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
    std::sort(input.begin(), input.end(), [](const point& a, const point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    int permutation = 0;
    do {
        SCOPED_TRACE(testing::Message()
                     << "permutation " << permutation++ << " starting " << input[0]);
        const point_list sorted = sortMarkPoints(input);
        ASSERT_EQ(sorted.size(), 4u);
        EXPECT_TRUE(same(sorted[0], kTopLeft)) << sorted[0];
        EXPECT_TRUE(same(sorted[1], kTopRight)) << sorted[1];
        EXPECT_TRUE(same(sorted[2], kBottomLeft)) << sorted[2];
        EXPECT_TRUE(same(sorted[3], kBottomRight)) << sorted[3];
    } while (std::next_permutation(input.begin(), input.end(), [](const point& a, const point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }));
    EXPECT_EQ(permutation, 24);
}

// Centres read back from the marks' bounds differ in the last bits within a row: the bottom-right
// mark must still come last, or the job's mark record gives the plotter a width of 0.
TEST(SortMarkPoints, RowsToleratePlotterUnitNoiseInY) {
    const double plotterUnit = 0.025 / 25.4 * 72;  // 0.025 mm in points
    for (const double dy : {-std::numeric_limits<double>::epsilon() * 1024, -plotterUnit / 10,
                            plotterUnit / 10, -2 * plotterUnit}) {
        SCOPED_TRACE(dy);
        const point bottomRight{kBottomRight.x, std::nextafter(kBottomLeft.y, 0.0) + dy};
        for (const point_list& input :
             {point_list{kTopLeft, kTopRight, kBottomLeft, bottomRight},
              point_list{bottomRight, kBottomLeft, kTopRight, kTopLeft}}) {
            const point_list sorted = sortMarkPoints(input);
            ASSERT_EQ(sorted.size(), 4u);
            EXPECT_TRUE(same(sorted.front(), kTopLeft)) << sorted.front();
            EXPECT_TRUE(same(sorted.back(), bottomRight)) << sorted.back();
        }
    }
}

// Marks moved by hand, or a template drawn elsewhere: each mark up to 2 mm off the rectangle, in
// either direction. The plotter is told the distance from the actual top-left mark to the actual
// bottom-right one, and every path is measured from the actual top-left mark, whatever order the
// marks were read in.
TEST(SortMarkPoints, MarksUpToTwoMillimetresOffKeepTheirCorners) {
    const point corners[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
    const char* const names[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    const double mm = 72 / 25.4;
    const point nudges[] = {{2 * mm, 0},          {-2 * mm, 0},     {0, 2 * mm},
                            {0, -2 * mm},         {2 * mm, 2 * mm}, {-2 * mm, -2 * mm},
                            {0.5 * mm, -0.5 * mm}};
    // A straight line from 10 mm right of the top-left mark to 10 mm below it.
    const point start{kTopLeft.x + 10 * mm, kTopLeft.y};
    const point end{kTopLeft.x, kTopLeft.y + 10 * mm};
    for (int moved = 0; moved < 4; ++moved) {
        for (const point& nudge : nudges) {
            point marks[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
            marks[moved] = {corners[moved].x + nudge.x, corners[moved].y + nudge.y};
            // The neighbours of the moved mark go the other way: 4 mm between them.
            if (moved == 0) marks[2].x -= nudge.x, marks[1].y -= nudge.y;
            if (moved == 3) marks[1].x -= nudge.x, marks[2].y -= nudge.y;
            SCOPED_TRACE(testing::Message() << names[moved] << " moved by " << nudge);
            point_list input(marks, marks + 4);
            std::reverse(input.begin(), input.end());
            EXPECT_FALSE(markRectangleFault(input));
            const point_list sorted = sortMarkPoints(input);
            ASSERT_EQ(sorted.size(), 4u);
            for (int corner = 0; corner < 4; ++corner)
                EXPECT_TRUE(same(sorted[corner], marks[corner])) << names[corner];

            const point& first = marks[0];
            const point& last = marks[3];
            // Plotter units as the job writes them: truncated after adding a half.
            const auto units = [](double points) {
                return std::to_string(static_cast<int>(points / 72 * 25.4 * 40 + 0.5));
            };
            const std::optional<std::string> text =
                composeJobText("", sorted, {{{{start.x, start.y}, {end.x, end.y}}}}, {});
            ASSERT_TRUE(text);
            const std::string record =
                "MD0,0," + units(last.y - first.y) + "," + units(last.x - first.x) + ",4;";
            EXPECT_EQ(text->substr(0, record.size()), record);
            const std::string path = "PU" + units(start.y - first.y) + "," +
                                     units(start.x - first.x) + ";PD" + units(end.y - first.y) +
                                     "," + units(end.x - first.x) + ";";
            EXPECT_NE(text->find(path), std::string::npos) << *text << " lacks " << path;
        }
    }
}

// Jittered sheets of every size a shop prints, read in any order: the corners always come out
// top-left, top-right, bottom-left, bottom-right.
TEST(SortMarkPoints, RandomSheetsWithinTheSlackKeepTheirCorners) {
    std::mt19937 random(26);
    std::uniform_real_distribution<double> slack(-mmToPoints(2), mmToPoints(2));
    std::uniform_real_distribution<double> side(mmToPoints(20), mmToPoints(1200));
    for (int sheet = 0; sheet < 2000; ++sheet) {
        const double left = slack(random) * 100, top = slack(random) * 100;
        const double width = side(random), height = side(random);
        const point marks[4] = {{left + slack(random), top + slack(random)},
                                {left + width + slack(random), top + slack(random)},
                                {left + slack(random), top + height + slack(random)},
                                {left + width + slack(random), top + height + slack(random)}};
        point_list input(marks, marks + 4);
        std::shuffle(input.begin(), input.end(), random);
        SCOPED_TRACE(testing::Message() << "sheet " << sheet << " first read " << input[0]);
        ASSERT_FALSE(markRectangleFault(input));
        const point_list sorted = sortMarkPoints(input);
        for (int corner = 0; corner < 4; ++corner) ASSERT_TRUE(same(sorted[corner], marks[corner]));
    }
}

// Marks that are no rectangle would have the plotter align to the wrong mark: they are refused,
// and what is wrong is named.
TEST(MarkRectangleFault, NamesWhatIsWrong) {
    const double mm = 72 / 25.4;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using Kind = MarkFault::Kind;
    struct Case {
        const char* what;
        point_list marks;
        Kind kind;
        std::size_t count;
        int corner;
        double millimetres;  // to 0.05 mm
    };
    const Case cases[] = {
        {"none", {}, Kind::Count, 0, 0, 0},
        {"one", {kTopLeft}, Kind::Count, 1, 0, 0},
        {"three", {kTopLeft, kTopRight, kBottomLeft}, Kind::Count, 3, 0, 0},
        {"five",
         {kTopLeft, kTopRight, kBottomLeft, kBottomRight, {300, 400}},
         Kind::Count,
         5,
         0,
         0},
        {"a position that is not a number",
         {kTopLeft, kTopRight, {nan, 816.5}, kBottomRight},
         Kind::NotANumber,
         0,
         0,
         0},
        {"two on the left side, none at the top right",
         {kTopLeft, {25.5, 400}, kBottomLeft, kBottomRight},
         Kind::CornerMissing,
         0,
         1,
         0},
        {"two at the bottom, none at the top left",
         {{300, 816.5}, kTopRight, kBottomLeft, kBottomRight},
         Kind::CornerMissing,
         0,
         0,
         0},
        {"bottom-right 10 mm to the right",
         {kTopLeft, kTopRight, kBottomLeft, {kBottomRight.x + 10 * mm, kBottomRight.y}},
         Kind::OffCorner,
         0,
         0,
         10},
        {"top-left 6 mm up and 3 mm left",
         {{kTopLeft.x - 3 * mm, kTopLeft.y - 6 * mm}, kTopRight, kBottomLeft, kBottomRight},
         Kind::OffCorner,
         0,
         0,
         std::hypot(3, 6)},
        {"just over the slack: 4.1 mm between the left marks",
         {{kTopLeft.x + 4.1 * mm, kTopLeft.y}, kTopRight, kBottomLeft, kBottomRight},
         Kind::OffCorner,
         0,
         0,
         4.1},
        {"a rectangle 6 mm high",
         {{0, 0}, {100 * mm, 0}, {0, 6 * mm}, {100 * mm, 6 * mm}},
         Kind::TooClose,
         0,
         0,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MarkFault> fault = markRectangleFault(c.marks);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->kind, c.kind);
        if (c.kind == Kind::Count) EXPECT_EQ(fault->count, c.count);
        if (c.kind == Kind::CornerMissing) EXPECT_EQ(fault->corner, c.corner);
        if (c.kind == Kind::OffCorner || c.kind == Kind::TooClose)
            EXPECT_NEAR(fault->millimetres, c.millimetres, 0.05);
    }
}

// The only points that compare equal yet can be told apart are those with signed zeros.
TEST(SortMarkPoints, EqualPointsKeepTheirOrder) {
    const point positiveZero{0.0, 40};
    const point negativeZero{-0.0, 40};
    const point_list input = {{5, 40}, positiveZero, {-5, 40}, negativeZero, {0, 10}};
    const point_list sorted = sortMarkPoints(input);
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_TRUE(same(sorted[0], point{0, 10}));
    EXPECT_TRUE(same(sorted[1], point{-5, 40}));
    EXPECT_FALSE(std::signbit(sorted[2].x)) << "the zero listed first stays first";
    EXPECT_TRUE(std::signbit(sorted[3].x));
    EXPECT_TRUE(same(sorted[4], point{5, 40}));
}

// A NaN coordinate counts as larger than every number: y first, x on a tie in y.
TEST(SortMarkPoints, NaNCoordinatesSortAfterEveryNumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const point nanX{nan, kTopLeft.y};
    const point nanY{3, nan};
    const point nanBoth{nan, nan};
    const point_list input = {nanX, kBottomRight, nanBoth, kTopLeft, nanY, kTopRight};
    const point_list sorted = sortMarkPoints(input);
    ASSERT_EQ(sorted.size(), input.size());
    EXPECT_TRUE(same(sorted[0], kTopLeft)) << sorted[0];
    EXPECT_TRUE(same(sorted[1], kTopRight)) << sorted[1];
    EXPECT_TRUE(std::isnan(sorted[2].x) && sorted[2].y == kTopLeft.y) << sorted[2];
    EXPECT_TRUE(same(sorted[3], kBottomRight)) << sorted[3];
    EXPECT_TRUE(sorted[4].x == 3 && std::isnan(sorted[4].y)) << sorted[4];
    EXPECT_TRUE(std::isnan(sorted[5].x) && std::isnan(sorted[5].y)) << sorted[5];
}

TEST(SortMarkPoints, NoneOrOneMarkIsReturnedAsIs) {
    EXPECT_TRUE(sortMarkPoints({}).empty());
    const point_list one = sortMarkPoints({kBottomRight});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(same(one[0], kBottomRight));
}

}  // namespace
}  // namespace tarnis
