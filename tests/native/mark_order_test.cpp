// The order of the registration marks: the first is the top-left mark, the last the bottom-right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry.h"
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
    struct Case {
        const char* what;
        double bottomRightDy;  // added to the bottom-right mark's y
        bool staysLast;
    };
    const Case cases[] = {
        {"bottom-right higher by one unit in the last place",
         -std::numeric_limits<double>::epsilon() * 1024, true},
        {"bottom-right higher by a tenth of a plotter unit", -plotterUnit / 10, true},
        {"bottom-right lower by a tenth of a plotter unit", plotterUnit / 10, true},
        {"bottom-right higher by two plotter units: another row", -2 * plotterUnit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const point bottomRight{kBottomRight.x,
                                std::nextafter(kBottomLeft.y, 0.0) + c.bottomRightDy};
        for (const point_list& input :
             {point_list{kTopLeft, kTopRight, kBottomLeft, bottomRight},
              point_list{bottomRight, kBottomLeft, kTopRight, kTopLeft}}) {
            const point_list sorted = sortMarkPoints(input);
            ASSERT_EQ(sorted.size(), 4u);
            EXPECT_TRUE(same(sorted.front(), kTopLeft)) << sorted.front();
            EXPECT_EQ(same(sorted.back(), bottomRight), c.staysLast) << sorted.back();
        }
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
