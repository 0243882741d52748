// Where the commands draw on a sheet: the numbers that the plug-in and the SVG program share.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sheet_layout.h"

namespace tarnis {
namespace {

// In points: 595.28 / 72 * 25.4 = 210 mm wide and 297 mm high. The layout's y grows upward from
// the page's top edge, so positions on the page have a negative y.
const page_size kA4{595.28, 841.89};
// Default settings, shared by the tests below; the figures they expect hold for these defaults.
const SheetSettings kSettings;

TEST(MarkCentres, SitNineMillimetresInFromTheCornersOfAnA4Page) {
    const std::array<point, 4> centres = markCentres(kSettings, kA4);
    // Top left, top right, bottom left, bottom right: the other tests rely on index 0 being the
    // top-left mark. 9 mm is 25.51 points, and 841.89 - 25.51 = 816.38.
    const point expected[] = {
        {25.51, -25.51}, {569.76, -25.51}, {25.51, -816.38}, {569.76, -816.38}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(centres[i].x, expected[i].x, 0.01);
        EXPECT_NEAR(centres[i].y, expected[i].y, 0.01);
    }
    // 5 mm is 14.173 points.
    EXPECT_NEAR(kSettings.markDiameter, 14.17, 0.005);
    // The page's edges are exact: the insets come off the page size itself.
    EXPECT_EQ(centres[1].x, 595.28 - mmToPoints(9));
    EXPECT_EQ(centres[2].y, -841.89 + mmToPoints(9));
}

TEST(OrientationTicks, AreOneMillimetreLongBelowThenAboveTheTopLeftMark) {
    // No page is passed: the top-left mark's distance from the page's corner does not depend on
    // the page size, so comparing with the A4 centre is enough.
    const std::array<line, 2> ticks = orientationTicks(kSettings);
    const double r = kSettings.markDiameter / 2, g = kSettings.markClearance;
    const point centre = markCentres(kSettings, kA4)[0];
    for (const line& tick : ticks) {
        // The difference is signed, so each tick must also run from left to right.
        EXPECT_NEAR(tick.end.x - tick.start.x, mmToPoints(1), 1e-12);
        EXPECT_EQ(tick.start.y, tick.end.y);
        EXPECT_NEAR((tick.start.x + tick.end.x) / 2, centre.x, 1e-12);
    }
    EXPECT_NEAR(ticks[0].start.y, centre.y - r - g, 1e-12);  // below: y grows upward
    EXPECT_NEAR(ticks[1].start.y, centre.y + r + g, 1e-12);
}

// The frame runs once around the page, each line starting where the last ended, with every mark
// and its clearance outside it.
TEST(GuideFrame, IsOneClosedClockwiseLoopThatLeavesTheMarksOutside) {
    // Two portrait pages and a small landscape one, where the corners take up far more of the
    // frame.
    for (const page_size page : {kA4, page_size{612, 792}, page_size{200, 150}}) {
        SCOPED_TRACE(page.width);
        const std::array<line, 20> lines = guideFrameLines(kSettings, page);
        double area = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const line& l = lines[i];
            EXPECT_TRUE(l.start.x == l.end.x || l.start.y == l.end.y) << "line " << i;
            const line& next = lines[(i + 1) % lines.size()];
            EXPECT_EQ(l.end.x, next.start.x) << "line " << i;
            EXPECT_EQ(l.end.y, next.start.y) << "line " << i;
            // The shoelace sum gives twice the enclosed area, negative when clockwise with y up:
            // (0,0), (0,1), (1,1), (1,0) gives -2.
            area += l.start.x * l.end.y - l.end.x * l.start.y;
        }
        EXPECT_LT(area, 0) << "clockwise on the page (y up)";
        const double e = kSettings.frameInset;
        // Fixes where the loop starts, since closure and direction alone would allow it to start
        // at another corner.
        EXPECT_EQ(lines[0].start.x, e);
        EXPECT_EQ(lines[0].start.y, -e);
        // The bottom edge has an inset of its own.
        EXPECT_EQ(lines[10].start.y, -page.height + kSettings.frameInsetBottom);

        // Even-odd test of each mark's extreme points against the frame polygon.
        auto inside = [&lines](point p) {
            bool in = false;
            for (const line& l : lines) {
                // A line counts when its ends fall on different sides of p.y. This skips
                // horizontal lines, which would divide by zero below, and counts a corner shared
                // by two lines consistently.
                if ((l.start.y > p.y) != (l.end.y > p.y) &&
                    p.x < l.start.x +
                              (p.y - l.start.y) / (l.end.y - l.start.y) * (l.end.x - l.start.x))
                    in = !in;
            }
            return in;
        };
        // Slightly less than the full clearance, so that a frame line exactly at that distance is
        // not decided by rounding.
        const double reach = kSettings.markDiameter / 2 + kSettings.markClearance * 0.99;
        for (const point& c : markCentres(kSettings, page)) {
            for (const point& p : {point{c.x - reach, c.y}, point{c.x + reach, c.y},
                                   point{c.x, c.y - reach}, point{c.x, c.y + reach}, c})
                EXPECT_FALSE(inside(p)) << "(" << p.x << ", " << p.y << ")";
        }
        // Guards the checks above: if `inside` returned false for everything, they would all pass.
        EXPECT_TRUE(inside({page.width / 2, -page.height / 2}));
    }
}

// A 21-module symbol whose finder patterns reach all four edges, as every QR symbol's do.
std::vector<unsigned char> finderCorners(int w) {
    // One byte a module, row after row: module (row, column) is at row * w + column.
    std::vector<unsigned char> bits(static_cast<std::size_t>(w * w), 0);
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 7; ++j) {
            bits[static_cast<std::size_t>(i * w + j)] = 1;            // top left
            bits[static_cast<std::size_t>(i * w + (w - 7 + j))] = 1;  // top right
            bits[static_cast<std::size_t>((w - 7 + i) * w + j)] = 1;  // bottom left
        }
    }
    // No block covers this corner, so this one module is the extra 1 in the expected count.
    bits[static_cast<std::size_t>((w - 1) * w + (w - 1))] = 0x81;  // only bit 0 counts
    // Treating nonzero bytes as dark would draw this module too, making 149 squares instead of
    // 148.
    bits[static_cast<std::size_t>(10 * w + 10)] = 0xfe;            // bit 0 clear: light
    return bits;
}

TEST(QrLabel, SpansTenMillimetresRightOfTheMarkCentredOnIt) {
    const int w = 21;
    const std::vector<unsigned char> bits = finderCorners(w);
    const std::vector<module_square> squares = qrModuleSquares(kSettings, w, bits.data());
    ASSERT_EQ(squares.size(), 3u * 49u + 1u);

    // y grows upward, so the top is the largest value and the bottom the smallest.
    double left = INFINITY, right = -INFINITY, top = -INFINITY, bottom = INFINITY;
    for (const module_square& m : squares) {
        left = std::min(left, m.left), right = std::max(right, m.right);
        top = std::max(top, m.top), bottom = std::min(bottom, m.bottom);
        EXPECT_NEAR(m.right - m.left, kSettings.qrSize / w, 1e-12);
        EXPECT_NEAR(m.top - m.bottom, kSettings.qrSize / w, 1e-12);
    }
    const point mark = markCentres(kSettings, kA4)[0];
    // From the page's left edge: 9 mm to the mark's centre, 2.5 mm of radius and a 0.5 mm gap, 12
    // mm in all.
    EXPECT_NEAR(left, mark.x + kSettings.markDiameter / 2 + mmToPoints(0.5), 1e-12);
    EXPECT_NEAR(right - left, mmToPoints(10), 1e-9);
    EXPECT_NEAR(top, mark.y + mmToPoints(5), 1e-12);
    // The far edges lie 21 modules from where the symbol starts, so they get more room for
    // rounding than the near ones.
    EXPECT_NEAR(bottom, mark.y - mmToPoints(5), 1e-9);

    // Row by row from the top, left to right; neighbours abut.
    EXPECT_EQ(squares[0].top, top);
    EXPECT_EQ(squares[0].left, left);
    EXPECT_NEAR(squares[1].left, squares[0].right, 1e-12);

    const qr_placement placement = qrPlacement(kSettings, w);
    // The text is anchored 3 mm left of and 3 mm below the symbol's bottom-left corner.
    EXPECT_NEAR(placement.textAnchor.x, left - mmToPoints(3), 1e-12);
    EXPECT_NEAR(placement.textAnchor.y, bottom - mmToPoints(3), 1e-9);
}

TEST(QrLayerTitle, CarriesTheJobNumberAfterItsPrefix) {
    EXPECT_EQ(qrLayerTitle("50000001"), "\xE4\xBA\x8C\xE7\xBB\xB4\xE7\xA0\x81:50000001");
    EXPECT_EQ(jobNameFromTitle(qrLayerTitle("50000001")), "50000001");
    // A bare prefix gives an empty name, and so does a title that is no QR title at all, like
    // "Artwork" below; isQrLayerTitle is what tells the two apart.
    EXPECT_EQ(jobNameFromTitle(layer_title::qrPrefix), "");
    EXPECT_TRUE(isQrLayerTitle(layer_title::qrPrefix));
    EXPECT_FALSE(isQrLayerTitle("\xE4\xBA\x8C\xE7\xBB\xB4\xE7\xA0\x81"));  // no colon
    EXPECT_FALSE(isQrLayerTitle(layer_title::cut));
    EXPECT_EQ(jobNameFromTitle("Artwork"), "");
}

}  // namespace
}  // namespace tarnis
