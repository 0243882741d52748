// The two dent fillings on the same dent: cut corner by corner, no shallow dent corner is left;
// bridged by chords, the ring moves by no more than the depth.
#include <gtest/gtest.h>

#include <cmath>

#include "outline/dents.h"
#include "outline/polygon.h"

namespace tarnis::outline {
namespace {

// A 10 x 10 square, clockwise on the page, whose top edge sags 0.1 pt in a V of ten gentle
// corners, each 0.02 pt off the line through its neighbours.
Ring saggingSquare() {
    Ring ring;
    for (int x = 0; x <= 10; ++x)
        ring.push_back({static_cast<double>(x), 0.1 - std::abs(x - 5) * 0.02});
    ring.push_back({10, 10});
    ring.push_back({0, 10});
    return ring;
}

double deepestTopPoint(const Ring& ring) {
    double deepest = 0;
    for (const point& p : ring)
        if (p.y < 5) deepest = std::max(deepest, p.y);
    return deepest;
}

TEST(Dents, CornersCutOneAtATimeLeaveNoShallowCorner) {
    const double depth = 0.05;
    const Ring ring = saggingSquare();
    const Ring cut = withShallowCornersCut(ring, depth);
    EXPECT_LT(cut.size(), ring.size());
    // Every dent corner left stands deeper than `depth` off the line through its neighbours: a
    // corner is judged against the neighbours it has once the shallower ones are gone, so a
    // deep V made of gentle corners keeps a point of it.
    const bool clockwise = signedArea(cut) > 0;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const point& a = cut[(i + cut.size() - 1) % cut.size()];
        const point& b = cut[i];
        const point& c = cut[(i + 1) % cut.size()];
        const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if ((turn > 0) == clockwise) continue;  // a convex corner
        EXPECT_GT(distanceToLine(b, a, c), depth) << "corner " << b.x << "," << b.y;
    }
    EXPECT_GT(deepestTopPoint(cut), depth) << "the V's deep corners are not shallow";
}

TEST(Dents, BridgedDentsMoveTheRingByNoMoreThanTheDepth) {
    const Ring ring = saggingSquare();
    const Ring bridged = withShallowDentsBridged(ring, 0.05);
    EXPECT_LT(bridged.size(), ring.size());
    EXPECT_GE(deepestTopPoint(bridged), 0.1 - 0.05);
}

}  // namespace
}  // namespace tarnis::outline
