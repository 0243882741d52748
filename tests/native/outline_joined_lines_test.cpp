// One cut line for a design of parts: the parts' lines joined into one that still keeps the
// offset from every part and stays inside the parts' hull grown by it; and the small parts that
// separate lines would leave uncut.
#include <gtest/gtest.h>

#include <clipper.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "outline/clipper_units.h"
#include "outline/joined_lines.h"
#include "outline_shapes.h"

namespace tarnis::outline {
namespace {

using shapes::circle;
using shapes::rectangle;

Ring moved(Ring ring, double dx, double dy) {
    for (point& p : ring) p = {p.x + dx, p.y + dy};
    return ring;
}

double distanceToSegment(const point& p, const point& a, const point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const double t =
        length2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distanceToRing(const point& p, const Ring& ring) {
    double least = INFINITY;
    for (std::size_t i = 0; i < ring.size(); ++i)
        least = std::min(least, distanceToSegment(p, ring[i], ring[(i + 1) % ring.size()]));
    return least;
}

bool inside(const point& p, const Ring& ring) {
    return ClipperLib::PointInPolygon(toClipper(p), toClipper(ring)) != 0;
}

// A line that crosses itself comes back from the polygon library's clean-up as more than one
// path, or with another area.
bool simple(const Ring& line) {
    ClipperLib::Paths parts;
    ClipperLib::SimplifyPolygon(toClipper(line), parts, ClipperLib::pftNonZero);
    return parts.size() == 1 && std::abs(std::abs(ClipperLib::Area(parts[0])) -
                                         std::abs(ClipperLib::Area(toClipper(line)))) < 1e3;
}

struct PartsCase {
    const char* name;
    Rings coverage;
};

constexpr double kOffset = 5.67;  // 2 mm
constexpr double kTolerance = 0.007;

std::vector<PartsCase> partsCases() {
    Rings twoLines;  // two lines of letters, 8 pt apart: farther than twice the offset
    for (int i = 0; i < 6; ++i) {
        twoLines.push_back(rectangle(12 * i, 0, 12 * i + 9, 20));
        twoLines.push_back(rectangle(12 * i, 32, 12 * i + 9, 52));
    }
    return {
        {"two lines of text", twoLines},
        {"a logo with a dot below the least area, far below",
         {circle(40, 180), moved(circle(0.5, 12), 0, 80)}},
        {"two discs far apart", {circle(10, 90), moved(circle(10, 90), 150, 0)}},
        {"three parts in an L, the far one small",
         {rectangle(0, 0, 30, 30), rectangle(60, 0, 90, 30), moved(circle(0.4, 12), 0, 90)}},
        {"a ring and a dot in its hole: one line, the hole is not cut",
         {circle(40, 180), rectangle(-0.3, -0.3, 0.3, 0.3),
          [] {
              Ring hole = circle(30, 180);
              std::reverse(hole.begin(), hole.end());
              return hole;
          }()}},
    };
}

TEST(JoinedCutLine, OneSimpleLineAroundEveryPartAtTheOffsetInsideTheGrownHull) {
    CutLineSettings settings;
    settings.offset = kOffset;
    for (const PartsCase& c : partsCases()) {
        SCOPED_TRACE(c.name);
        const Rings lines = joinedCutLine(c.coverage, settings);
        ASSERT_EQ(lines.size(), 1u);
        const Ring& line = lines.front();
        EXPECT_TRUE(simple(line));
        EXPECT_GT(signedArea(line), 0);  // clockwise on the page, as every cut line
        // No neck narrower than the offset, which the blade would cut through.
        EXPECT_EQ(grow(lines, -kOffset / 2 + kTolerance, kTolerance).size(), 1u);
        for (const Ring& part : c.coverage)
            for (const point& p : part) {
                ASSERT_TRUE(inside(p, line)) << p.x << "," << p.y;
                ASSERT_GE(distanceToRing(p, line), kOffset - 3 * kTolerance) << p.x << "," << p.y;
            }
        const Ring hull = convexHull(grow(c.coverage, kOffset, kTolerance));
        for (const point& p : line)
            ASSERT_TRUE(inside(p, hull) || distanceToRing(p, hull) < 2 * kTolerance)
                << p.x << "," << p.y;
    }
}

TEST(JoinedCutLine, OnePartKeepsItsOwnLine) {
    CutLineSettings settings;
    for (const Rings& coverage :
         {Rings{circle(20, 90)}, Rings{rectangle(0, 0, 20, 20), rectangle(22, 0, 40, 20)},
          Rings{circle(20, 90), moved(circle(0.3, 12), 21, 0)}}) {
        const Rings own = cutLinesFromCoverage(coverage, settings);
        ASSERT_EQ(own.size(), 1u);
        const Rings joined = joinedCutLine(coverage, settings);
        ASSERT_EQ(joined.size(), 1u);
        ASSERT_EQ(joined[0].size(), own[0].size());
        for (std::size_t i = 0; i < own[0].size(); ++i) {
            EXPECT_EQ(joined[0][i].x, own[0][i].x);
            EXPECT_EQ(joined[0][i].y, own[0][i].y);
        }
    }
}

// The closing joins parts whose gap no small radius bridges; where even the parts' size does
// not, the hull is the line.
TEST(JoinedLine, FarPartsAreJoinedInsideTheirHull) {
    const Rings lines = {rectangle(0, 0, 10, 10), rectangle(400, 0, 410, 10),
                         rectangle(200, 300, 210, 310)};
    const Ring joined = joinedLine(lines, kOffset, kTolerance);
    const Ring hull = convexHull(lines);
    EXPECT_TRUE(simple(joined));
    for (const Ring& ring : lines)
        for (const point& p : ring)
            EXPECT_TRUE(inside(p, joined) || distanceToRing(p, joined) < 0.01);
    EXPECT_LE(std::abs(signedArea(joined)), std::abs(signedArea(hull)) + 1);
}

TEST(PartsOutsideLines, ASmallPartIsUncutOnlyWhereNoLineEnclosesIt) {
    CutLineSettings settings;
    settings.offset = kOffset;
    const Ring logo = circle(40, 180);
    struct Case {
        const char* name;
        Ring dot;
        std::size_t uncut;
    };
    for (const Case& c :
         {Case{"a dot far below", moved(circle(0.5, 12), 0, 80), 1},
          Case{"a dot within the offset of the logo", moved(circle(0.5, 12), 0, 43), 0},
          Case{"a dot of the least area's size", moved(circle(2, 24), 0, 80), 0}}) {
        SCOPED_TRACE(c.name);
        const Rings coverage = {logo, c.dot};
        const Rings lines = cutLinesFromCoverage(coverage, settings);
        EXPECT_EQ(partsOutsideLines(coverage, lines, settings.minArea).size(), c.uncut);
    }
}

}  // namespace
}  // namespace tarnis::outline
