// The two dent fillings on the same dent: cut corner by corner, a gentle dent goes whole however
// deep it is; bridged by chords, the ring moves by no more than the depth.
#include <gtest/gtest.h>

#include <cmath>

#include "outline/dents.h"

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

TEST(Dents, CornersCutOneAtATimeFillAGentleDentWhole) {
    const Ring cut = withShallowCornersCut(saggingSquare(), 0.05);
    EXPECT_EQ(cut.size(), 4u);
    EXPECT_EQ(deepestTopPoint(cut), 0);
}

TEST(Dents, BridgedDentsMoveTheRingByNoMoreThanTheDepth) {
    const Ring ring = saggingSquare();
    const Ring bridged = withShallowDentsBridged(ring, 0.05);
    EXPECT_LT(bridged.size(), ring.size());
    EXPECT_GE(deepestTopPoint(bridged), 0.1 - 0.05);
}

}  // namespace
}  // namespace tarnis::outline
