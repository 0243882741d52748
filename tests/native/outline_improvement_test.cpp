// The improvement phase after the search over orders: every placement it returns is sound
// (checked here with Clipper: the copies grown by half the gap do not overlap, they stay inside
// the area and out of the zones, each copy placed once), it is never worse than the search's
// own, and it depends on the seed and the effort alone, not on the number of threads.
#include <gtest/gtest.h>

#include <clipper.hpp>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "outline/clipper_units.h"
#include "outline/improvement.h"
#include "outline/placement.h"
#include "outline/sheet_zones.h"
#include "outline_shapes.h"

namespace tarnis::outline {
namespace {

using namespace shapes;
using ClipperLib::Paths;

const double mm = mmToPoints(1);

sheet_area areaOf(double widthMm, double heightMm, double marginMm) {
    const usable_area u = usableArea(SheetSettings{}, {widthMm * mm, heightMm * mm}, marginMm * mm);
    return {u.bounds, u.keepOut};
}

// The rings grown by `by` points with round corners: the points within `by` of the outline (the
// arcs' chords inside them, so that two grown copies overlap only when they are closer).
Paths grownBy(const Rings& rings, double by) {
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = 0.01 * kClipperUnitsPerPoint;
    offset.AddPaths(toClipper(rings), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths out;
    offset.Execute(out, by * kClipperUnitsPerPoint);
    return out;
}

// In square points.
double areaOfOverlap(const Paths& a, const Paths& b) {
    ClipperLib::Clipper c;
    c.AddPaths(a, ClipperLib::ptSubject, true);
    c.AddPaths(b, ClipperLib::ptClip, true);
    Paths out;
    c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    for (const ClipperLib::Path& p : out) area += ClipperLib::Area(p);
    return area / (kClipperUnitsPerPoint * kClipperUnitsPerPoint);
}

// Each copy grown by just under half the gap overlaps no other copy so grown on its sheet, nor a
// zone (beyond the rounding of outlines that touch: a hundredth of a square point); every copy
// lies inside the area; each design has its count.
constexpr double kTouching = 0.01;
// How far a copy may reach past the area's edge: where it may go is found from its true outline
// on the polygon library's grid, and a design as wide as the area is centred on it, within the
// placement's fit tolerance (half of a hundredth of a millimetre a side).
const double kEdgeOverhang = mmToPoints(0.005) + 1e-3;

void expectFeasible(const std::vector<design_outline>& designs, const sheet_area& area, double gap,
                    const placement& result) {
    const double half = std::max(0.0, gap / 2 - 0.01);
    std::vector<int> counts(designs.size(), 0);
    std::vector<std::vector<Paths>> bySheet(static_cast<std::size_t>(result.sheets));
    Paths zones;
    for (const Ring& zone : area.keepOut) zones.push_back(toClipper(zone));
    for (const placed_copy& c : result.copies) {
        ASSERT_GE(c.sheet, 0);
        ASSERT_LT(c.sheet, result.sheets);
        ++counts[static_cast<std::size_t>(c.design)];
        const Rings placed = placedOutline(designs[static_cast<std::size_t>(c.design)].outline, c);
        const box b = boundsOf(placed);
        EXPECT_GE(b.left, area.bounds.left + half - kEdgeOverhang);
        EXPECT_GE(b.top, area.bounds.top + half - kEdgeOverhang);
        EXPECT_LE(b.right, area.bounds.right - half + kEdgeOverhang);
        EXPECT_LE(b.bottom, area.bounds.bottom - half + kEdgeOverhang);
        Paths grown = grownBy(placed, half);
        EXPECT_LT(areaOfOverlap(grown, zones), kTouching) << "design " << c.design << " in a zone";
        bySheet[static_cast<std::size_t>(c.sheet)].push_back(std::move(grown));
    }
    for (std::size_t d = 0; d < designs.size(); ++d)
        EXPECT_EQ(counts[d], designs[d].copies) << "design " << d;
    for (std::size_t s = 0; s < bySheet.size(); ++s)
        for (std::size_t i = 0; i < bySheet[s].size(); ++i)
            for (std::size_t j = i + 1; j < bySheet[s].size(); ++j)
                EXPECT_LT(areaOfOverlap(bySheet[s][i], bySheet[s][j]), kTouching)
                    << "sheet " << s << ", copies " << i << " and " << j;
}

void expectSame(const placement& a, const placement& b) {
    ASSERT_EQ(a.copies.size(), b.copies.size());
    EXPECT_EQ(a.sheets, b.sheets);
    EXPECT_EQ(a.lastSheetExtent, b.lastSheetExtent);
    for (std::size_t i = 0; i < a.copies.size(); ++i) {
        EXPECT_EQ(a.copies[i].design, b.copies[i].design) << i;
        EXPECT_EQ(a.copies[i].sheet, b.copies[i].sheet) << i;
        EXPECT_EQ(a.copies[i].degrees, b.copies[i].degrees) << i;
        EXPECT_EQ(a.copies[i].offset.x, b.copies[i].offset.x) << i;
        EXPECT_EQ(a.copies[i].offset.y, b.copies[i].offset.y) << i;
    }
}

struct Instance {
    const char* name;
    std::vector<design_outline> designs;
    sheet_area area;
    int turns;
    double gap;
};

std::vector<Instance> smallInstances() {
    return {
        {"stars and hearts on A4 sheets, quarter turns",
         {{{star(20 * mm, 9 * mm, 5)}, 14}, {{heart(40 * mm)}, 10}},
         areaOf(210, 297, 5),
         4,
         2 * mm},
        {"L-shapes and triangles on a roll, half turns, no gap",
         {{{ell(50 * mm, 15 * mm)}, 9}, {{triangle(45 * mm)}, 12}},
         areaOf(300, 2000, 0),
         2,
         0},
        {"rectangles and circles upright, more than a sheet holds",
         {{{rectangle(0, 0, 70 * mm, 45 * mm)}, 9}, {{circle(15 * mm)}, 8}},
         areaOf(148, 210, 5),
         1,
         3 * mm},
    };
}

placement placed(const Instance& c, std::uint64_t effort, int threads = 2, std::uint64_t seed = 1) {
    placement_settings settings;
    settings.turns = c.turns;
    settings.gap = c.gap;
    settings.effort = effort;
    settings.threads = threads;
    settings.seed = seed;
    return placeCopies(c.designs, c.area, settings);
}

TEST(Improvement, EveryPlacementItReturnsIsSoundAndNoWorseThanTheSearchAlone) {
    for (const Instance& c : smallInstances()) {
        SCOPED_TRACE(c.name);
        const placement before = placed(c, 0);
        const placement after = placed(c, 100'000);
        expectFeasible(c.designs, c.area, c.gap, after);
        EXPECT_FALSE(betterPlacement(before, after))
            << after.sheets << " sheets to " << after.lastSheetExtent << " against "
            << before.sheets << " to " << before.lastSheetExtent;
    }
}

TEST(Improvement, TheSeedAndTheEffortAloneDecideThePlacement) {
    const Instance c = smallInstances()[0];
    const placement twice = placed(c, 60'000, 2, 3);
    expectSame(placed(c, 60'000, 2, 3), twice);
    // One thread makes the candidates two threads make, in the same order.
    expectSame(placed(c, 60'000, 1, 3), twice);
}

TEST(Improvement, HalfTurnsAreUprightOrUpsideDownAndNestTriangles) {
    // Triangles upright leave a triangle's room between each two; upside down, one fills it.
    const Instance c{"triangles", {{{triangle(40 * mm)}, 24}}, areaOf(300, 2000, 0), 2, 0};
    const placement half = placed(c, 20'000);
    for (const placed_copy& copy : half.copies)
        EXPECT_TRUE(copy.degrees == 0 || copy.degrees == 180) << copy.degrees;
    EXPECT_TRUE(std::any_of(half.copies.begin(), half.copies.end(),
                            [](const placed_copy& copy) { return copy.degrees == 180; }));
    Instance upright = c;
    upright.turns = 1;
    EXPECT_LT(half.lastSheetExtent, placed(upright, 20'000).lastSheetExtent * 0.8);
    expectFeasible(c.designs, c.area, c.gap, half);
}

// Two instances of the nesting field's benchmark, when its folder is beside the source tree.
Instance esicup(const std::string& name) {
    std::ifstream in(std::string(TARNIS_ESICUP_FOLDER) + "/" + name + ".json");
    const nlohmann::json j = nlohmann::json::parse(in);
    const double scale = 500 * mm / j.at("strip_height").get<double>();
    Instance instance{"", {}, areaOf(518, 10000, 0), 1, 0};
    for (const nlohmann::json& item : j.at("items")) {
        Ring ring;
        for (const nlohmann::json& p : item.at("shape").at("data"))
            ring.push_back({p.at(0).get<double>() * scale, -p.at(1).get<double>() * scale});
        instance.designs.push_back({{ring}, item.at("demand").get<int>()});
        instance.turns = static_cast<int>(item.at("allowed_orientations").size());
    }
    return instance;
}

TEST(Improvement, TwoEsicupInstancesAtASmallEffortAreSound) {
    if (!std::ifstream(std::string(TARNIS_ESICUP_FOLDER) + "/albano.json"))
        GTEST_SKIP() << "no ESICUP instances in " << TARNIS_ESICUP_FOLDER;
    for (const char* name : {"fu", "shapes0"}) {
        SCOPED_TRACE(name);
        const Instance c = esicup(name);
        const placement result = placed(c, 30'000);
        EXPECT_EQ(result.sheets, 1);
        expectFeasible(c.designs, c.area, c.gap, result);
    }
}

}  // namespace
}  // namespace tarnis::outline
