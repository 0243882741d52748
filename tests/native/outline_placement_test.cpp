// Placement by outline: copies never closer than the gap, inside the area and clear of its zones,
// every copy placed exactly once, the same bytes for the same input, and irregular shapes nested
// tighter than a grid of their bounding boxes.
#include <gtest/gtest.h>

#include <clipper.hpp>
#include <cmath>
#include <map>
#include <string>

#include "outline/clipper_units.h"
#include "outline/dents.h"
#include "outline/grid_placement.h"
#include "outline/no_fit.h"
#include "outline/order_placement.h"
#include "outline/placement.h"
#include "outline/sheet_zones.h"
#include "outline_shapes.h"

namespace tarnis::outline {
namespace {

using namespace shapes;

sheet_area a4Area() {
    const usable_area u =
        usableArea(SheetSettings{}, {mmToPoints(210), mmToPoints(297)}, mmToPoints(5));
    return {u.bounds, u.keepOut};
}

// The least distance between two sets of rings that do not overlap, and whether they overlap.
double distanceBetween(const Rings& a, const Rings& b) {
    double least = INFINITY;
    auto segmentDistance = [](const point& p, const point& s, const point& e) {
        const double dx = e.x - s.x, dy = e.y - s.y, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((p.x - s.x) * dx + (p.y - s.y) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x - (s.x + t * dx), p.y - (s.y + t * dy));
    };
    for (const Ring& ra : a)
        for (const Ring& rb : b)
            for (int pass = 0; pass < 2; ++pass) {
                const Ring& from = pass ? rb : ra;
                const Ring& to = pass ? ra : rb;
                for (const point& p : from)
                    for (std::size_t i = 0; i < to.size(); ++i)
                        least = std::min(least, segmentDistance(p, to[i], to[(i + 1) % to.size()]));
            }
    return least;
}

double overlapArea(const Rings& a, const Rings& b) {
    ClipperLib::Clipper c;
    c.AddPaths(toClipper(a), ClipperLib::ptSubject, true);
    c.AddPaths(toClipper(b), ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return coveredArea(fromClipper(out));
}

// Every property a placement must have, each failure naming the copies.
void expectSound(const std::vector<design_outline>& designs, const sheet_area& area,
                 const placement_settings& settings, const placement& result) {
    std::map<int, int> counts;
    std::vector<std::vector<Rings>> bySheet(static_cast<std::size_t>(result.sheets));
    for (const placed_copy& c : result.copies) {
        ++counts[c.design];
        ASSERT_GE(c.sheet, 0);
        ASSERT_LT(c.sheet, result.sheets);
        const Rings placed = placedOutline(designs[static_cast<std::size_t>(c.design)].outline, c);
        const box b = boundsOf(placed);
        const double slack = settings.gap / 2 - 0.01;
        EXPECT_GE(b.left, area.bounds.left + slack) << "design " << c.design;
        EXPECT_GE(b.top, area.bounds.top + slack) << "design " << c.design;
        EXPECT_LE(b.right, area.bounds.right - slack) << "design " << c.design;
        EXPECT_LE(b.bottom, area.bounds.bottom - slack) << "design " << c.design;
        for (const Ring& zone : area.keepOut) {
            const box z = boundsOf({zone});
            if (b.right < z.left - settings.gap || z.right < b.left - settings.gap ||
                b.bottom < z.top - settings.gap || z.bottom < b.top - settings.gap)
                continue;
            EXPECT_EQ(overlapArea(placed, {zone}), 0) << "design " << c.design;
            EXPECT_GE(distanceBetween(placed, {zone}), slack) << "design " << c.design;
        }
        bySheet[static_cast<std::size_t>(c.sheet)].push_back(placed);
    }
    for (std::size_t d = 0; d < designs.size(); ++d)
        EXPECT_EQ(counts[static_cast<int>(d)], designs[d].copies) << "design " << d;
    for (std::size_t s = 0; s < bySheet.size(); ++s) {
        const std::vector<Rings>& copies = bySheet[s];
        EXPECT_FALSE(copies.empty()) << "sheet " << s << " is empty";
        for (std::size_t i = 0; i < copies.size(); ++i)
            for (std::size_t j = i + 1; j < copies.size(); ++j) {
                const box a = boundsOf(copies[i]), b = boundsOf(copies[j]);
                if (a.right + settings.gap < b.left || b.right + settings.gap < a.left ||
                    a.bottom + settings.gap < b.top || b.bottom + settings.gap < a.top)
                    continue;
                EXPECT_EQ(overlapArea(copies[i], copies[j]), 0)
                    << "sheet " << s << ", copies " << i << " and " << j;
                EXPECT_GE(distanceBetween(copies[i], copies[j]), settings.gap - 0.01)
                    << "sheet " << s << ", copies " << i << " and " << j;
            }
    }
}

TEST(NoFitPolygon, TwoSquaresTouchAlongTheSumOfTheirSides) {
    // A 10 x 10 square fixed at the origin, a 4 x 4 one moving by its top-left corner: it
    // overlaps for positions in (-4, 10) x (-4, 10).
    const Rings nfp = noFitPolygon({rectangle(0, 0, 10, 10)}, {rectangle(0, 0, 4, 4)});
    ASSERT_EQ(nfp.size(), 1u);
    const box b = boundsOf(nfp);
    EXPECT_EQ(b.left, -4);
    EXPECT_EQ(b.top, -4);
    EXPECT_EQ(b.right, 10);
    EXPECT_EQ(b.bottom, 10);
    EXPECT_NEAR(coveredArea(nfp), 14 * 14, 1e-6);
}

TEST(NoFitPolygon, ANotchLetsASmallSquareIn) {
    // A U open at the top: a small square fits into the notch, so the notch's positions are
    // outside the no-fit polygon.
    const Ring u = {{0, 0}, {4, 0}, {4, 6}, {7, 6}, {7, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Rings nfp = noFitPolygon({u}, {rectangle(0, 0, 2, 2)});
    // The square at (4, 4) sits in the notch touching two sides, at (4.5, 3) it touches none.
    ASSERT_EQ(nfp.size(), 1u);
    const ClipperLib::Path path = toClipper(nfp[0]);
    EXPECT_EQ(ClipperLib::PointInPolygon(toClipper(point{4, 4}), path), -1);
    EXPECT_EQ(ClipperLib::PointInPolygon(toClipper(point{4.5, 3}), path), 0);
    EXPECT_EQ(ClipperLib::PointInPolygon(toClipper(point{4, 5}), path), 1);
    EXPECT_EQ(ClipperLib::PointInPolygon(toClipper(point{2, 5}), path), 1);
}

TEST(ConvexPieces, CoverTheRingExactlyAndAreConvex) {
    const double mm = mmToPoints(1);
    const std::vector<std::pair<const char*, Ring>> cases = {
        {"star", star(20 * mm, 8 * mm, 5)},
        {"heart", heart(40 * mm)},
        {"L", ell(50 * mm, 15 * mm)},
        {"L the other way round",
         [] {
             Ring r = ell(50 * mmToPoints(1), 15 * mmToPoints(1));
             return Ring(r.rbegin(), r.rend());
         }()},
        {"triangle", triangle(30 * mm)},
    };
    for (const auto& [name, ring] : cases) {
        SCOPED_TRACE(name);
        const Rings pieces = convexPieces(ring);
        double sum = 0;
        for (const Ring& ringPiece : pieces) {
            sum += std::abs(signedArea(ringPiece));
            const ClipperLib::Path piece = toClipper(ringPiece);  // checked on the exact grid
            for (std::size_t i = 0; i < piece.size(); ++i) {
                const ClipperLib::IntPoint &a = piece[i], &b = piece[(i + 1) % piece.size()],
                                           &c = piece[(i + 2) % piece.size()];
                EXPECT_GE((b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X), 0);
            }
        }
        // No overlap between pieces: their areas add up to the ring's, and together they cover it.
        const double area = std::abs(signedArea(fromClipper(toClipper(ring))));
        EXPECT_NEAR(sum, area, area * 1e-9);
        EXPECT_NEAR(coveredArea(pieces), area, area * 1e-9);
    }
}

TEST(Dents, ShallowCornersAreCutAndDeepOnesKept) {
    // A square whose top edge dips 0.05 pt in the middle, and whose right edge has a 3 pt notch.
    const Ring ring = {{0, 0}, {5, 0.05}, {10, 0}, {10, 4}, {7, 5}, {10, 6}, {10, 10}, {0, 10}};
    const Ring filled = withShallowCornersCut(ring, 0.1);
    EXPECT_EQ(filled.size(), ring.size() - 1);
    EXPECT_GE(coveredArea({filled}), coveredArea({ring}));
}

TEST(SheetZones, MarksQrLabelAndReachOfAnA4) {
    const SheetSettings s;
    const page_size a4{mmToPoints(210), mmToPoints(297)};
    const usable_area u = usableArea(s, a4, mmToPoints(5));
    // The marks' centres are 9 mm in: they bound the area, not the 5 mm margin.
    EXPECT_NEAR(u.bounds.left, mmToPoints(9), 1e-9);
    EXPECT_NEAR(u.bounds.bottom, mmToPoints(288), 1e-9);
    // A wider margin wins over the marks.
    EXPECT_NEAR(usableArea(s, a4, mmToPoints(20)).bounds.right, mmToPoints(190), 1e-9);
    // The QR symbol's middle and each mark lie in a zone.
    auto inZone = [&u](point p) {
        for (const Ring& z : u.keepOut) {
            const box b = boundsOf({z});
            if (p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom) return true;
        }
        return false;
    };
    EXPECT_TRUE(inZone({mmToPoints(17), mmToPoints(9)}));       // QR symbol
    EXPECT_TRUE(inZone({mmToPoints(14), mmToPoints(16.5)}));    // the number under it
    EXPECT_TRUE(inZone({mmToPoints(201), mmToPoints(288)}));    // bottom-right mark
    EXPECT_TRUE(inZone({mmToPoints(14.5), mmToPoints(14.5)}));  // the top-left mark's camera view
    EXPECT_FALSE(inZone({mmToPoints(105), mmToPoints(150)}));
}

struct SoundCase {
    const char* name;
    std::vector<design_outline> designs;
    int turns;
};

class PlacementSoundness : public testing::TestWithParam<int> {};

std::vector<SoundCase> soundCases() {
    const double mm = mmToPoints(1);
    return {
        {"stars and hearts, quarter turns",
         {{{star(20 * mm, 9 * mm, 5)}, 12}, {{heart(40 * mm)}, 9}},
         4},
        {"L-shapes and triangles upright",
         {{{ell(50 * mm, 15 * mm)}, 7}, {{triangle(45 * mm)}, 8}},
         1},
        {"circles and rectangles, free turns",
         {{{circle(18 * mm)}, 6}, {{rectangle(0, 0, 60 * mm, 25 * mm)}, 5}},
         8},
        {"a design of two far rings",
         {{{circle(8 * mm), rectangle(30 * mm, 0, 50 * mm, 20 * mm)}, 10}},
         4},
        {"more than a sheet holds", {{{rectangle(0, 0, 80 * mm, 60 * mm)}, 14}}, 4},
    };
}

TEST_P(PlacementSoundness, CopiesKeepTheGapAndStayInTheArea) {
    const SoundCase c = soundCases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    placement_settings settings;
    settings.turns = c.turns;
    const sheet_area area = a4Area();
    const placement result = placeCopies(c.designs, area, settings);
    expectSound(c.designs, area, settings, result);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacementSoundness, testing::Range(0, 5));

TEST(Placement, TheSameInputGivesTheSamePlacement) {
    const double mm = mmToPoints(1);
    const std::vector<design_outline> designs = {{{star(25 * mm, 10 * mm, 6)}, 9},
                                                 {{heart(35 * mm)}, 7}};
    const placement a = placeCopies(designs, a4Area(), {});
    const placement b = placeCopies(designs, a4Area(), {});
    ASSERT_EQ(a.copies.size(), b.copies.size());
    for (std::size_t i = 0; i < a.copies.size(); ++i) {
        EXPECT_EQ(a.copies[i].design, b.copies[i].design);
        EXPECT_EQ(a.copies[i].sheet, b.copies[i].sheet);
        EXPECT_EQ(a.copies[i].degrees, b.copies[i].degrees);
        EXPECT_EQ(a.copies[i].offset.x, b.copies[i].offset.x);
        EXPECT_EQ(a.copies[i].offset.y, b.copies[i].offset.y);
    }
}

TEST(Placement, TrianglesNestTighterThanTheirBoxes) {
    // Triangles turned half way point into each other's gaps: a grid of their boxes holds far
    // fewer on a sheet.
    const std::vector<design_outline> designs = {{{triangle(mmToPoints(40))}, 60}};
    placement_settings settings;
    const placement nested = placeCopies(designs, a4Area(), settings);
    const placement grid = placeOnGrid(designs, a4Area(), settings);
    EXPECT_FALSE(nested.grid);
    EXPECT_LT(nested.sheets * 1.0, grid.sheets * 0.85 + 1e-9)
        << nested.sheets << " sheets against the grid's " << grid.sheets;
}

TEST(Placement, RectanglesAreNeverWorseThanTheGrid) {
    const std::vector<design_outline> designs = {
        {{rectangle(0, 0, mmToPoints(50), mmToPoints(30))}, 40}};
    const placement nested = placeCopies(designs, a4Area(), {});
    const placement grid = placeOnGrid(designs, a4Area(), {});
    EXPECT_LE(nested.sheets, grid.sheets);
}

TEST(Placement, AnOutlineFitsAroundAZoneWhereItsBoxCannot) {
    // A zone in the top-left corner; the L's empty corner takes it once turned, its box never.
    const sheet_area area{{0, 0, 100, 100}, {rectangle(0, 0, 20, 20)}};
    const std::vector<design_outline> designs = {{{ell(90, 40)}, 1}};
    EXPECT_THROW(placeOnGrid(designs, area, {}), design_does_not_fit);
    const placement result = placeCopies(designs, area, {});
    EXPECT_EQ(result.sheets, 1);
    expectSound(designs, area, {}, result);
}

TEST(Placement, ADesignLargerThanTheAreaIsNamed) {
    const std::vector<design_outline> designs = {
        {{circle(mmToPoints(10))}, 2}, {{rectangle(0, 0, mmToPoints(250), mmToPoints(100))}, 1}};
    placement_settings upright;
    upright.turns = 1;
    EXPECT_EQ(designsThatDoNotFit(designs, a4Area(), upright), std::vector<int>{1});
    // A quarter turn makes it fit: 100 x 250 mm within 192 x 279 mm.
    EXPECT_TRUE(designsThatDoNotFit(designs, a4Area(), {}).empty());
    try {
        placeInOrder(designs, {0, 1}, a4Area(), upright);
        FAIL() << "placed a design larger than the area";
    } catch (const design_does_not_fit& e) {
        EXPECT_EQ(e.design(), 1);
    }
}

// How much further from everything around it a copy stands than it must: the least of its
// distance to another copy on its sheet less the gap, and to the area's edges and zones less half
// the gap. A copy placed top-most, then left-most touches something, so this is about nothing.
double slackOf(const std::vector<design_outline>& designs, const sheet_area& area, double gap,
               const placement& result, std::size_t which) {
    const placed_copy& copy = result.copies[which];
    const Rings placed =
        placedOutline(designs[static_cast<std::size_t>(copy.design)].outline, copy);
    const box b = boundsOf(placed);
    double slack = std::min({b.left - area.bounds.left, b.top - area.bounds.top,
                             area.bounds.right - b.right, area.bounds.bottom - b.bottom}) -
                   gap / 2;
    for (const Ring& zone : area.keepOut)
        slack = std::min(slack, distanceBetween(placed, {zone}) - gap / 2);
    for (std::size_t i = 0; i < result.copies.size(); ++i) {
        const placed_copy& other = result.copies[i];
        if (i == which || other.sheet != copy.sheet) continue;
        const Rings there =
            placedOutline(designs[static_cast<std::size_t>(other.design)].outline, other);
        slack = std::min(slack, distanceBetween(placed, there) - gap);
    }
    return slack;
}

TEST(Placement, CopiesStandTheGapApartAndNoFurther) {
    const double mm = mmToPoints(1);
    // Two steps of the plotter at most, where the copies stood 0.15 to 0.3 mm apart at gap 0.
    const double visible = mmToPoints(0.05);
    const struct {
        const char* name;
        std::vector<design_outline> designs;
        int turns;
    } sets[] = {
        {"squares upright", {{{rectangle(0, 0, 30 * mm, 30 * mm)}, 12}}, 1},
        {"triangles turning to nest", {{{triangle(40 * mm)}, 14}}, 4},
        {"stars and circles", {{{star(20 * mm, 9 * mm, 5)}, 6}, {{circle(15 * mm)}, 6}}, 4},
    };
    for (const double gap : {0.0, 0.5 * mm, 2 * mm})
        for (const auto& set : sets) {
            SCOPED_TRACE(std::string(set.name) + ", gap " + std::to_string(gap / mm) + " mm");
            placement_settings settings;
            settings.gap = gap;
            settings.turns = set.turns;
            const sheet_area area = a4Area();
            const placement result = placeCopies(set.designs, area, settings);
            expectSound(set.designs, area, settings, result);
            for (std::size_t i = 0; i < result.copies.size(); ++i)
                EXPECT_LE(slackOf(set.designs, area, gap, result, i), visible) << "copy " << i;
        }
}

TEST(Placement, ADesignAsWideAsTheAreaIsPlaced) {
    const double mm = mmToPoints(1);
    const sheet_area area{{0, 0, 500 * mm, 200 * mm}, {}};
    const struct {
        const char* name;
        double width;  // of the design, with the gap it keeps from the edges
        double height;
        int turns;
        bool fits;
    } cases[] = {
        {"exactly as wide", 500 * mm, 50 * mm, 1, true},
        {"exactly as tall", 100 * mm, 200 * mm, 1, true},
        {"as wide once turned", 200 * mm, 500 * mm, 4, true},
        {"wider by less than the plotter sees", 500.008 * mm, 50 * mm, 1, true},
        {"wider by a twentieth of a millimetre", 500.05 * mm, 50 * mm, 1, false},
        {"too tall to turn", 200 * mm, 500.05 * mm, 4, false},
    };
    for (const double gap : {0.0, 2 * mm})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", gap " + std::to_string(gap / mm) + " mm");
            placement_settings settings;
            settings.gap = gap;
            settings.turns = c.turns;
            const std::vector<design_outline> designs = {
                {{rectangle(0, 0, c.width - gap, c.height - gap)}, 1}};
            EXPECT_EQ(designsThatDoNotFit(designs, area, settings).empty(), c.fits);
            if (!c.fits) {
                EXPECT_THROW(placeCopies(designs, area, settings), design_does_not_fit);
                continue;
            }
            const placement result = placeCopies(designs, area, settings);
            EXPECT_EQ(result.sheets, 1);
            for (const placed_copy& copy : result.copies) {
                const box b = boundsOf(placedOutline(designs[0].outline, copy));
                const double overhang = std::max({area.bounds.left - (b.left - gap / 2),
                                                  area.bounds.top - (b.top - gap / 2),
                                                  (b.right + gap / 2) - area.bounds.right,
                                                  (b.bottom + gap / 2) - area.bounds.bottom});
                EXPECT_LE(overhang, mmToPoints(0.005) + 1e-3);  // on each side
            }
        }
}

}  // namespace
}  // namespace tarnis::outline
