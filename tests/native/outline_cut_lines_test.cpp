// Cut lines from coverage: traced outlines of synthetic pictures, and the grown outer boundaries,
// each checked against the closed form it must follow (a circle, a ring, two discs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "outline/coverage_tracing.h"
#include "outline/cut_lines.h"

namespace tarnis::outline {
namespace {

// A picture drawn the way an anti-aliasing renderer draws it: each sample is the share of its
// pixel that the shape covers, found on a 16 x 16 grid of sub-samples.
using Shape = std::function<bool(double x, double y)>;
std::vector<unsigned char> picture(int width, int height, const Shape& inside) {
    std::vector<unsigned char> alpha(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            int hits = 0;
            for (int i = 0; i < 16; ++i)
                for (int j = 0; j < 16; ++j)
                    hits += inside(column + (i + 0.5) / 16, row + (j + 0.5) / 16);
            alpha[static_cast<std::size_t>(row) * width + column] =
                static_cast<unsigned char>(std::lround(hits * 255.0 / 256));
        }
    return alpha;
}

Rings trace(const std::vector<unsigned char>& alpha, int width, double simplification = 0) {
    // Pixel centres at (column + 0.5, row + 0.5): the same frame as the shapes above.
    CoverageTracer tracer({width, 1.0, {0, 0}}, simplification);
    for (std::size_t at = 0; at < alpha.size(); at += static_cast<std::size_t>(width))
        tracer.addRow(alpha.data() + at);
    return tracer.finish();
}

Shape disc(double cx, double cy, double r) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
}

double farthestFromRadius(const Rings& rings, double cx, double cy, double r) {
    double worst = 0;
    for (const Ring& ring : rings)
        for (const point& p : ring)
            worst = std::max(worst, std::abs(std::hypot(p.x - cx, p.y - cy) - r));
    return worst;
}

Ring polygonCircle(double cx, double cy, double r, int sides = 720) {
    Ring ring;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * M_PI * i / sides;
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return ring;
}

TEST(CoverageTracing, AnAntiAliasedDiscIsTracedToATenthOfAPixel) {
    const Rings rings = trace(picture(40, 40, disc(20, 20, 12.3)), 40);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_LT(farthestFromRadius(rings, 20, 20, 12.3), 0.1);
}

TEST(CoverageTracing, ARingGivesAnOuterBoundaryAndAHoleTurningTheOtherWay) {
    const Shape ring = [](double x, double y) {
        const double d = std::hypot(x - 25, y - 25);
        return d <= 20 && d >= 9;
    };
    const Rings rings = trace(picture(50, 50, ring), 50);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_LT(signedArea(rings[0]) * signedArea(rings[1]), 0);
    EXPECT_NEAR(coveredArea(rings), M_PI * (20 * 20 - 9 * 9), 3);
}

// Two covered samples touching only at a corner, both ways round: the saddle is resolved by the
// cell's centre, and every outline still closes.
TEST(CoverageTracing, DiagonalNeighboursCloseTheirOutlines) {
    // A covered centre (mean 127.5 and more) joins the two samples, a transparent one parts them.
    const std::vector<std::vector<unsigned char>> pictures = {
        {255, 0, 0, 255}, {255, 0, 0, 254}, {0, 255, 255, 0}};
    const std::vector<std::size_t> outlines = {1, 2, 1};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        const Rings rings = trace(pictures[i], 2);
        EXPECT_EQ(rings.size(), outlines[i]);
        for (const Ring& r : rings) EXPECT_GE(r.size(), 3u);
    }
}

TEST(CoverageTracing, ShapesTouchingThePictureEdgeAreClosedAlongIt) {
    const std::vector<unsigned char> full(30 * 20, 255);
    const Rings rings = trace(full, 30);
    ASSERT_EQ(rings.size(), 1u);
    // Half a pixel beyond the outer samples' centres, where the transparent frame begins; each
    // corner is cut across, losing an eighth of a pixel.
    EXPECT_NEAR(coveredArea(rings), 30 * 20 - 4 * 0.125, 1e-9);
}

TEST(CoverageTracing, SimplificationKeepsTheOutlineWithinItsTolerance) {
    const Rings exact = trace(picture(60, 60, disc(30, 30, 25)), 60);
    const Rings simple = trace(picture(60, 60, disc(30, 30, 25)), 60, 0.05);
    ASSERT_EQ(simple.size(), 1u);
    EXPECT_LT(simple[0].size(), exact[0].size());
    EXPECT_LT(farthestFromRadius(simple, 30, 30, 25), 0.15);
}

struct CutCase {
    const char* name;
    Rings coverage;
    std::size_t lines;
};

TEST(CutLines, OneLineForEachGroupOfDesignsWhoseGrownOutlinesTouch) {
    const double offset = 2;
    const Ring speck = polygonCircle(100, 100, 0.3, 12);
    Ring hole = polygonCircle(50, 50, 5);
    std::reverse(hole.begin(), hole.end());
    const std::vector<CutCase> cases = {
        {"one disc", {polygonCircle(0, 0, 10)}, 1},
        {"discs 3.9 apart (under twice the offset)",
         {polygonCircle(0, 0, 10), polygonCircle(23.9, 0, 10)},
         1},
        {"discs 4.1 apart", {polygonCircle(0, 0, 10), polygonCircle(24.1, 0, 10)}, 2},
        {"a ring: its hole is not cut", {polygonCircle(50, 50, 12), hole}, 1},
        {"a speck under the least area", {speck}, 0},
        {"a disc and a speck far away", {polygonCircle(0, 0, 10), speck}, 1},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        CutLineSettings settings;
        settings.offset = offset;
        settings.minArea = 1;
        const Rings lines = cutLinesFromCoverage(c.coverage, settings);
        EXPECT_EQ(lines.size(), c.lines);
        for (const Ring& line : lines) EXPECT_GT(signedArea(line), 0) << "clockwise on the page";
    }
}

TEST(CutLines, ACircleGrowsIntoTheCircleOfItsRadiusAndTheOffset) {
    for (const double offset : {0.0, 2 * 72 / 25.4, 5.0}) {
        SCOPED_TRACE(offset);
        CutLineSettings settings;
        settings.offset = offset;
        const Rings lines = cutLinesFromCoverage({polygonCircle(0, 0, 30, 3600)}, settings);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_LT(farthestFromRadius(lines, 0, 0, 30 + offset), settings.tolerance * 1.5);
    }
}

TEST(CutLines, LinesAreOrderedDownThePageThenAcross) {
    CutLineSettings settings;
    const Rings lines = cutLinesFromCoverage(
        {polygonCircle(100, 100, 5), polygonCircle(0, 100, 5), polygonCircle(50, 0, 5)}, settings);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LT(boundsOf({lines[0]}).top, boundsOf({lines[1]}).top);
    EXPECT_LT(boundsOf({lines[1]}).left, boundsOf({lines[2]}).left);
}

}  // namespace
}  // namespace tarnis::outline
