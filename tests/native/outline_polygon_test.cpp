// The shared polygon operations, checked by their areas: a union, a growth and a filled hole each
// have an area known in closed form.
#include <gtest/gtest.h>

#include <cmath>

#include "outline/polygon.h"

namespace tarnis::outline {
namespace {

Ring square(double left, double top, double side) {
    return {{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}};
}

Ring reversed(Ring ring) {
    return Ring(ring.rbegin(), ring.rend());
}

TEST(Polygon, OverlappingSquaresUniteIntoOneRing) {
    const Rings united = unite({square(0, 0, 10), square(5, 5, 10)});
    ASSERT_EQ(united.size(), 1u);
    EXPECT_NEAR(std::abs(signedArea(united[0])), 175, 1e-6);
}

TEST(Polygon, GrowingASquareAddsItsSidesAndACircle) {
    const double side = 20, d = 3;
    const Rings grown = grow({square(0, 0, side)}, d, 0.001);
    ASSERT_EQ(grown.size(), 1u);
    const double expected = side * side + 4 * side * d + M_PI * d * d;
    EXPECT_NEAR(std::abs(signedArea(grown[0])), expected, 0.05);
    const box b = boundsOf(grown);
    EXPECT_NEAR(b.left, -d, 1e-3);
    EXPECT_NEAR(b.bottom, side + d, 1e-3);
}

TEST(Polygon, AHoleCountsAgainstTheAreaAndOuterBoundariesFillIt) {
    // A frame: the outer square one way, the inner one the other way round.
    const Rings frame = {square(0, 0, 10), reversed(square(2, 2, 6))};
    EXPECT_NEAR(coveredArea(frame), 100 - 36, 1e-6);
    const Rings outer = outerBoundaries(frame);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_NEAR(coveredArea(outer), 100, 1e-6);
}

TEST(Polygon, NothingHasNoBounds) {
    const box b = boundsOf({});
    EXPECT_EQ(b.width(), 0);
    EXPECT_EQ(b.height(), 0);
}

}  // namespace
}  // namespace tarnis::outline
