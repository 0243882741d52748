// SVG geometry as a user draws it, read into the cubic segments the host's path calls return, in
// the host's document coordinates (points, y = 0 at the top of the page and negative below it).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cubic_segments.h"
#include "sheet_job.h"
#include "svg_test_support.h"

namespace tarnis {
namespace {

using test::layer;
using test::sheetOf;

// Expected segments are written in the SVG's own coordinates (y down); these put them into the
// host's (y negated) for a page drawn in points.
point host(double x, double y) {
    // Only the sign of y changes; nothing is scaled. Cases on pages in other units must therefore
    // state their expected numbers in points already: on the two-inch page 100 user units are
    // written as 72.
    return {x, -y};
}
// A line is expected as a cubic whose control points sit on its ends, p0 equal to p1 and p2 equal
// to p3. The control points are compared too, so a line with them at its thirds would fail
// although it draws the same. The rounded rect test tells sides from arcs by this same form.
bezier straight(double x0, double y0, double x1, double y1) {
    return {host(x0, y0), host(x0, y0), host(x1, y1), host(x1, y1)};
}
// The points go in drawing order: start, two control points, end. For a quadratic the caller gives
// the control points already elevated: "M 0 0 Q 30 30 60 0" is written with 20 20 and 40 20, each
// two thirds of the way from an end to 30 30.
bezier cubic(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
             double y3) {
    return {host(x0, y0), host(x1, y1), host(x2, y2), host(x3, y3)};
}

// Gives one segment list for each tool path read from the cut layer, in the order toolPaths
// returns them.
std::vector<bezier_list> cutPaths(const std::string& content,
                                  const std::string& rootAttributes = test::kPointPage,
                                  const std::string& outside = "") {
    // The outside text goes in front of the cut layer as its sibling, not into it. A path in defs
    // there adds nothing by itself and shows up only through a use inside the layer.
    const cli::SvgSheet sheet = sheetOf(outside + layer(layer_title::cut, content), rootAttributes);
    std::vector<bezier_list> paths;
    for (const cli::ToolPath& path : cli::toolPaths(sheet, layer_title::cut))
        paths.push_back(path.segments.unpacked());
    return paths;
}

// Each axis is checked by itself and the bound is inclusive, so a tolerance of 0 asks for equal
// coordinates and 0 still matches negative zero. A NaN coordinate fails, since comparisons with
// NaN are false.
bool near(const point& a, const point& b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// The order of subpaths and of segments counts, as does direction: the same line drawn backwards
// is a failure. A failed ASSERT leaves only this function, so the loop that calls it goes on to
// its next case.
void expectSegments(const std::vector<bezier_list>& actual,
                    const std::vector<bezier_list>& expected, double tolerance) {
    // Both counts are asserted before indexing, because the loops run over the expected sizes and
    // would read past the end of a shorter result.
    ASSERT_EQ(actual.size(), expected.size()) << "subpaths";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << "segments of subpath " << i;
        for (std::size_t j = 0; j < expected[i].size(); ++j) {
            const bezier& a = actual[i][j];
            const bezier& e = expected[i][j];
            EXPECT_TRUE(near(a.p0, e.p0, tolerance) && near(a.p1, e.p1, tolerance) &&
                        near(a.p2, e.p2, tolerance) && near(a.p3, e.p3, tolerance))
                << "subpath " << i << " segment " << j << ": " << a << ", expected " << e;
        }
    }
}

// Constructs whose segments are known exactly: lines and cubics are copied, quadratics elevated.
TEST(SvgGeometry, EachConstructGivesItsSegments) {
    // The last three members have defaults, so most cases stop after the expected segments.
    // Initialisation goes by position: a case that sets only the tolerance must still spell out
    // the page and the empty outside text before it.
    struct Case {
        const char* name;
        std::string content;
        std::vector<bezier_list> expected;
        std::string rootAttributes = test::kPointPage;
        std::string outside = "";
        double tolerance = 0;
    };
    // Two thirds is rounded before it is multiplied, so elevated control points may miss the whole
    // numbers by a few last digits. Cases that only copy coordinates keep the tolerance of 0.
    const double third = 1e-12;  // quadratics: 2/3 is not a binary fraction
    // Some numbers traced. After Z, "m 5 5" counts from the closed subpath's start, 20 0, and so
    // begins at 25 5. S mirrors control point 10 10 about 10 0 into 10 -10. In the nested groups
    // the innermost transform acts first: 0 0 moves to 1 0, turns to 0 1, doubles to 0 2 and
    // shifts to 10 2. The 100 by 100 viewBox on a 200 by 100 page keeps scale 1 and is centred
    // with 50 to spare on the left, so x = 10, its left edge, lands at 50.
    const std::vector<Case> cases = {
        {"absolute M and L, open",
         R"svg(<path d="M 10 10 L 20 10 L 20 20"/>)svg",
         {{straight(10, 10, 20, 10), straight(20, 10, 20, 20)}}},
        {"relative m, l and z close the path",
         R"svg(<path d="m 10 10 l 10 0 l 0 10 z"/>)svg",
         {{straight(10, 10, 20, 10), straight(20, 10, 20, 20), straight(20, 20, 10, 10)}}},
        {"H, V, h, v",
         R"svg(<path d="M 10 10 H 30 V 30 h -10 v -10"/>)svg",
         {{straight(10, 10, 30, 10), straight(30, 10, 30, 30), straight(30, 30, 20, 30),
           straight(20, 30, 20, 20)}}},
        {"C and c",
         R"svg(<path d="M 0 0 C 10 0 20 10 20 20 c 0 10 -10 20 -20 20"/>)svg",
         {{cubic(0, 0, 10, 0, 20, 10, 20, 20), cubic(20, 20, 20, 30, 10, 40, 0, 40)}}},
        {"S and s reflect the last control point",
         R"svg(<path d="M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0 s 10 10 10 0"/>)svg",
         {{cubic(0, 0, 0, 10, 10, 10, 10, 0), cubic(10, 0, 10, -10, 20, -10, 20, 0),
           cubic(20, 0, 20, 10, 30, 10, 30, 0)}}},
        {"Q and q become cubics",
         R"svg(<path d="M 0 0 Q 30 30 60 0 q 30 -30 60 0"/>)svg",
         {{cubic(0, 0, 20, 20, 40, 20, 60, 0), cubic(60, 0, 80, -20, 100, -20, 120, 0)}},
         test::kPointPage,
         "",
         third},
        {"T and t reflect the last quadratic control point",
         R"svg(<path d="M 0 0 Q 15 30 30 0 T 60 0 t 30 0"/>)svg",
         {{cubic(0, 0, 10, 20, 20, 20, 30, 0), cubic(30, 0, 40, -20, 50, -20, 60, 0),
           cubic(60, 0, 70, 20, 80, 20, 90, 0)}},
         test::kPointPage,
         "",
         third},
        {"a closing point on the start adds no segment",
         R"svg(<path d="M 0 0 L 10 0 L 10 10 L 0 0 Z"/>)svg",
         {{straight(0, 0, 10, 0), straight(10, 0, 10, 10), straight(10, 10, 0, 0)}}},
        {"each subpath is a path of its own",
         R"svg(<path d="M 0 0 L 10 0 M 20 0 L 30 0 Z m 5 5 h 1"/>)svg",
         {{straight(0, 0, 10, 0)},
          {straight(20, 0, 30, 0), straight(30, 0, 20, 0)},
          {straight(25, 5, 26, 5)}}},
        {"an arc of zero radius is a line",
         R"svg(<path d="M 0 0 A 0 5 0 0 1 10 10"/>)svg",
         {{straight(0, 0, 10, 10)}}},
        {"rect",
         R"svg(<rect x="10" y="20" width="30" height="40"/>)svg",
         {{straight(10, 20, 40, 20), straight(40, 20, 40, 60), straight(40, 60, 10, 60),
           straight(10, 60, 10, 20)}}},
        {"rect of zero width draws nothing",
         R"svg(<rect x="10" y="20" width="0" height="40"/>)svg",
         {}},
        {"line", R"svg(<line x1="1" y1="2" x2="3" y2="4"/>)svg", {{straight(1, 2, 3, 4)}}},
        {"polyline",
         R"svg(<polyline points="10,10 20,20, 30 10"/>)svg",
         {{straight(10, 10, 20, 20), straight(20, 20, 30, 10)}}},
        {"polygon",
         R"svg(<polygon points="10 10 20 20 30 10"/>)svg",
         {{straight(10, 10, 20, 20), straight(20, 20, 30, 10), straight(30, 10, 10, 10)}}},
        {"transforms nested three deep, on the path too",
         R"svg(<g transform="translate(10,0)"><g transform="scale(2)"><g transform="rotate(90)">)svg"
         R"svg(<path transform="translate(1 0)" d="M 0 0 L 1 0"/></g></g></g>)svg",
         {{straight(10, 2, 10, 4)}}},
        {"matrix, skewX and a list",
         R"svg(<path transform="matrix(1 0 0 1 5 6) skewX(45)" d="M 0 10 L 0 20"/>)svg",
         {{straight(15, 16, 25, 26)}},
         test::kPointPage,
         "",
         1e-12},
        {"use of a path, moved by x and y and its transform",
         R"svg(<use xlink:href="#shape" x="5" y="5" transform="translate(100,0)"/><use href="#shape"/>)svg",
         {{straight(105, 5, 115, 5)}, {straight(0, 0, 10, 0)}},
         test::kPointPage,
         R"svg(<defs><path id="shape" d="M 0 0 L 10 0"/></defs>)svg"},
        {"a viewBox in millimetres",
         R"svg(<path d="M 10 10 L 20 10"/>)svg",
         {{{{mmToPoints(10), -mmToPoints(10)},
            {mmToPoints(10), -mmToPoints(10)},
            {mmToPoints(20), -mmToPoints(10)},
            {mmToPoints(20), -mmToPoints(10)}}}},
         R"svg(width="100mm" height="50mm" viewBox="0 0 100 50")svg",
         "",
         1e-12},
        {"inches with a viewBox",
         R"svg(<path d="M 100 0 L 200 100"/>)svg",
         {{straight(72, 0, 144, 72)}},
         R"svg(width="2in" height="1in" viewBox="0 0 200 100")svg",
         "",
         1e-12},
        {"no viewBox: user units are CSS pixels",
         R"svg(<path d="M 96 0 L 192 96"/>)svg",
         {{straight(72, 0, 144, 72)}},
         R"svg(width="200px" height="200px")svg"},
        {"a viewBox offset and centred in a wider page",
         R"svg(<path d="M 10 10 L 20 10"/>)svg",
         {{straight(50, 0, 60, 0)}},
         R"svg(width="200pt" height="100pt" viewBox="10 10 100 100")svg"},
        {"lengths with units in shapes",
         R"svg(<line x1="0" y1="0" x2="1in" y2="72pt"/>)svg",
         {{straight(0, 0, 72, 72)}},
         R"svg(width="200px" height="200px")svg"},
    };
    for (const Case& c : cases) {
        // The trace names the case in failures raised inside expectSegments too, where the case
        // itself is not known.
        SCOPED_TRACE(c.name);
        expectSegments(cutPaths(c.content, c.rootAttributes, c.outside), c.expected, c.tolerance);
    }
}

// The largest distance of a segment list from an ellipse (centre, radii, rotation in radians),
// sampled along every cubic: the implicit form's value over its gradient's length.
double worstDeviation(const bezier_list& segments, point centre, double rx, double ry,
                      double rotation) {
    // The rotation is taken in host coordinates, where y points up, so a clockwise SVG turn is
    // passed as a negative angle. Only the distance of the drawn points is measured, not whether
    // the whole ellipse is covered: half an arc scores as well as a full one, and an empty list
    // gives 0. Callers have to check ends and counts separately.
    double worst = 0;
    for (const bezier& b : segments) {
        for (int i = 0; i <= 64; ++i) {
            // The 65 samples include t = 0 and t = 1, so both ends of every cubic are measured as
            // well.
            const double t = i / 64.0, u = 1 - t;
            const double x = u * u * u * b.p0.x + 3 * u * u * t * b.p1.x + 3 * u * t * t * b.p2.x +
                             t * t * t * b.p3.x;
            const double y = u * u * u * b.p0.y + 3 * u * u * t * b.p1.y + 3 * u * t * t * b.p2.y +
                             t * t * t * b.p3.y;
            const double dx = x - centre.x, dy = y - centre.y;
            // Turning the offset back by the rotation lines it up with the ellipse's own axes,
            // where the plain implicit form below applies.
            const double qx = dx * std::cos(rotation) + dy * std::sin(rotation);
            const double qy = -dx * std::sin(rotation) + dy * std::cos(rotation);
            // f is 0 on the ellipse, negative inside and positive outside, but it is not a length.
            // Dividing by the gradient makes it one, to first order near the curve. For a circle
            // of radius 50 and a point at 50.001, f is about 0.00004 and the gradient about 0.04,
            // which gives 0.001.
            const double f = qx * qx / (rx * rx) + qy * qy / (ry * ry) - 1;
            const double gradient = std::hypot(2 * qx / (rx * rx), 2 * qy / (ry * ry));
            worst = std::max(worst, std::abs(f) / gradient);
        }
    }
    return worst;
}

// Arcs, circles, ellipses and rounded corners become cubics within 0.001 mm of the true curve,
// from where the arc starts to where it ends.
TEST(SvgGeometry, ArcsBecomeCubicsWithinATenthOfAMicron) {
    const double tolerance = mmToPoints(0.001);
    // Centre, radii and rotation describe the true curve, and start and end the points the path
    // must begin and finish at. Zero radii mean that only the ends and joints are checked, as for
    // the rotated arc. In the case with radii of 1 the chord is 100 long, so they must grow to 50
    // to span it. A full circle starts and ends at its rightmost point, here 50 + 20 = 70.
    struct Case {
        const char* name;
        std::string content;
        point centre;  // host coordinates
        double rx, ry, rotation;
        point start, end;
    } cases[] = {
        {"quarter circle",
         R"svg(<path d="M 0 50 A 50 50 0 0 1 50 0"/>)svg",
         {50, -50},
         50,
         50,
         0,
         {0, -50},
         {50, 0}},
        {"relative large arc",
         R"svg(<path d="M 10 50 a 40 40 0 1 0 80 0"/>)svg",
         {50, -50},
         40,
         40,
         0,
         {10, -50},
         {90, -50}},
        {"radii too small are scaled up",
         R"svg(<path d="M 0 50 A 1 1 0 0 1 100 50"/>)svg",
         {50, -50},
         50,
         50,
         0,
         {0, -50},
         {100, -50}},
        {"rotated ellipse arc",
         R"svg(<path d="M 50 50 A 40 20 30 1 1 50.5 50.5"/>)svg",
         {0, 0},
         0,
         0,
         0,
         {50, -50},
         {50.5, -50.5}},
        {"circle",
         R"svg(<circle cx="50" cy="50" r="20"/>)svg",
         {50, -50},
         20,
         20,
         0,
         {70, -50},
         {70, -50}},
        {"big circle",
         R"svg(<circle cx="500" cy="500" r="480"/>)svg",
         {500, -500},
         480,
         480,
         0,
         {980, -500},
         {980, -500}},
        {"ellipse",
         R"svg(<ellipse cx="50" cy="40" rx="30" ry="10"/>)svg",
         {50, -40},
         30,
         10,
         0,
         {80, -40},
         {80, -40}},
        {"ellipse turned by a transform",
         R"svg(<ellipse transform="rotate(30 50 40)" cx="50" cy="40" rx="30" ry="10"/>)svg",
         {50, -40},
         30,
         10,
         -M_PI / 6,
         {50 + 30 * std::cos(M_PI / 6), -(40 + 30 * std::sin(M_PI / 6))},
         {50 + 30 * std::cos(M_PI / 6), -(40 + 30 * std::sin(M_PI / 6))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Page and viewBox are both 1000 by 1000, so one user unit is one point and the expected
        // values need only their y negated. The size also leaves room for the circle of radius
        // 480.
        const std::vector<bezier_list> paths =
            cutPaths(c.content, R"svg(width="1000pt" height="1000pt" viewBox="0 0 1000 1000")svg");
        ASSERT_EQ(paths.size(), 1u);
        // front() and back() below are undefined on an empty list. These ASSERTs stand in the test
        // body itself, so a failure here ends the whole test and skips the remaining cases.
        ASSERT_FALSE(paths[0].empty());
        // The ends are held to 1e-9 although the curve between them may stray by a thousandth of a
        // millimetre: approximating an arc must not move the points where it meets its neighbours.
        EXPECT_TRUE(near(paths[0].front().p0, c.start, 1e-9)) << paths[0].front().p0;
        EXPECT_TRUE(near(paths[0].back().p3, c.end, 1e-9)) << paths[0].back().p3;
        // A gap between two cubics would escape the deviation measure, which samples each cubic by
        // itself, so the joints are compared here.
        for (std::size_t j = 1; j < paths[0].size(); ++j)
            EXPECT_TRUE(near(paths[0][j].p0, paths[0][j - 1].p3, 1e-9)) << "segment " << j;
        // The measure divides by the squared radii, so a case with zero radii must not reach it.
        if (c.rx > 0)
            EXPECT_LE(worstDeviation(paths[0], c.centre, c.rx, c.ry, c.rotation), tolerance);
    }
}

// The rect spans 10 to 50 across and 10 to 40 down. With a radius of 5 its top side runs from 15
// to 45 and its right side from 15 to 35. ry is left out and takes the value of rx.
TEST(SvgGeometry, RoundedRectIsFourSidesAndFourQuarterArcs) {
    const std::vector<bezier_list> paths =
        cutPaths(R"svg(<rect x="10" y="10" width="40" height="30" rx="5"/>)svg");
    ASSERT_EQ(paths.size(), 1u);
    std::vector<bezier> sides;
    bezier_list corner;
    for (const bezier& b : paths[0]) {
        // Exact comparison is enough, because a line's control points are copies of its ends,
        // while those of a corner's cubic lie away from them.
        const bool isStraight =
            b.p0.x == b.p1.x && b.p0.y == b.p1.y && b.p2.x == b.p3.x && b.p2.y == b.p3.y;
        if (isStraight)
            sides.push_back(b);
        else
            corner.push_back(b);
    }
    ASSERT_EQ(sides.size(), 4u);
    EXPECT_TRUE(near(sides[0].p0, host(15, 10), 0) && near(sides[0].p3, host(45, 10), 0))
        << sides[0];
    EXPECT_TRUE(near(sides[1].p0, host(50, 15), 1e-12) && near(sides[1].p3, host(50, 35), 1e-12))
        << sides[1];
    EXPECT_EQ(paths[0].front().p0.x, 15);  // starts after the top-left corner, clockwise
    // The top-right corner's arc, centred 5 in from the corner.
    bezier_list topRight;
    // An arc may be made of several cubics, so the corner's are picked by where they start: right
    // of x = 45 and above y = 15 in the SVG, which is -15 here. The slack keeps the first one,
    // which starts right on x = 45.
    for (const bezier& b : corner)
        if (b.p0.x >= 45 - 1e-9 && b.p0.y >= -15 - 1e-9) topRight.push_back(b);
    ASSERT_FALSE(topRight.empty());
    EXPECT_LE(worstDeviation(topRight, host(45, 15), 5, 5, 0), mmToPoints(0.001));

    // rx alone rounds both ways; radii past half the side are cut to it.
    const std::vector<bezier_list> pill =
        cutPaths(R"svg(<rect x="0" y="0" width="40" height="10" rx="50"/>)svg");
    // Here rx and ry both start at 50 and are cut to half of each side, 20 and 5. The four quarter
    // ellipses then meet and leave no length for a side.
    ASSERT_EQ(pill.size(), 1u);
    std::size_t pillSides = 0;
    // Each comparison adds 0 or 1. A side of zero length has all four points equal and would be
    // counted as straight, so a total of 0 rules out those too.
    for (const bezier& b : pill[0])
        pillSides += b.p0.x == b.p1.x && b.p0.y == b.p1.y && b.p2.x == b.p3.x && b.p2.y == b.p3.y;
    EXPECT_EQ(pillSides, 0u) << "no straight side is left, and no side of zero length";
}

// A file saved by the open editor itself (Inkscape 1.2): relative commands, implied repeats of
// arcs, a transform on a path, a viewBox in millimetres.
TEST(SvgGeometry, ReadsAFileSavedByTheEditor) {
    // The macro must expand to a string literal, since it is joined to the file name by literal
    // concatenation.
    const cli::SvgSheet sheet = cli::SvgSheet::fromFile(TARNIS_CLI_FIXTURES "/inkscape-saved.svg");
    EXPECT_NEAR(sheet.page().width, mmToPoints(100), 1e-9);
    EXPECT_NEAR(sheet.page().height, mmToPoints(80), 1e-9);
    const double k = mmToPoints(100) / 100;  // points per user unit (a millimetre)
    // Turns the editor's millimetre figures into host points, scaling and negating y in one step,
    // so the expected values can be read straight from the path data.
    auto mm = [k](double x, double y) { return point{x * k, -y * k}; };

    const std::vector<cli::ToolPath> cut = cli::toolPaths(sheet, layer_title::cut);
    ASSERT_EQ(cut.size(), 3u);
    const bezier_list rect = cut[0].segments.unpacked();
    // The rounded rect as the editor wrote it: "m 13,10 h 24 c 1.662,0 3,1.338 3,3 v 14 ...".
    ASSERT_EQ(rect.size(), 8u);
    // Four sides and four corners make the eight segments. The first corner starts at 37 10, so
    // its relative 1.662,0 3,1.338 3,3 becomes 38.662 10, then 40 11.338, then 40 13.
    EXPECT_TRUE(near(rect[0].p0, mm(13, 10), 1e-9) && near(rect[0].p3, mm(37, 10), 1e-9));
    const bezier& corner = rect[1];
    EXPECT_TRUE(near(corner.p1, mm(38.662, 10), 1e-9) && near(corner.p2, mm(40, 11.338), 1e-9) &&
                near(corner.p3, mm(40, 13), 1e-9))
        << corner;
    EXPECT_TRUE(near(rect[7].p3, mm(13, 10), 1e-9));
    // The place text must name both the file and the element with its id; what stands between them
    // is left open here.
    EXPECT_NE(cut[0].where.find("inkscape-saved.svg:"), std::string::npos);
    EXPECT_NE(cut[0].where.find("<path id=\"r\">"), std::string::npos);
    // "M 80,20 A 10,10 0 0 1 70,30 10,10 0 0 1 60,20 ...": four arcs of a 10 mm circle.
    EXPECT_LE(worstDeviation(cut[1].segments.unpacked(), mm(70, 20), 10 * k, 10 * k, 0),
              mmToPoints(0.001));
    // The ellipse under rotate(30 30 55).
    EXPECT_LE(worstDeviation(cut[2].segments.unpacked(), mm(30, 55), 20 * k, 10 * k, -M_PI / 6),
              mmToPoints(0.001));

    const std::vector<cli::ToolPath> crease = cli::toolPaths(sheet, layer_title::crease);
    ASSERT_EQ(crease.size(), 1u);
    const bezier_list wave = crease[0].segments.unpacked();
    ASSERT_EQ(wave.size(), 2u);  // "M 60,50 Q 75,40 90,50 T 90,70"
    EXPECT_TRUE(near(wave[1].p3, mm(90, 70), 1e-9));
    // T mirrors the control point 75 40 about 90 50 into 105 60. Elevating puts the first cubic
    // control point two thirds of the way there, at 100 and about 56.67.
    EXPECT_TRUE(near(wave[1].p1, mm(90 + (105 - 90) * 2.0 / 3, 50 + (60 - 50) * 2.0 / 3), 1e-9))
        << wave[1];
}

// The marks are found where they are drawn, whatever shape and coordinates the document uses.
TEST(SvgGeometry, MarkCentresAreTheMiddlesOfTheMarksBounds) {
    // The marks are drawn out of order on purpose of the check below: lower right, upper left,
    // lower left, upper right. Each has another shape, and the path's two half circles of radius 2
    // run between 88 8 and 88 12, which puts its centre at 88 10.
    const cli::SvgSheet sheet = sheetOf(
        layer(layer_title::marks,
              R"svg(<circle cx="90" cy="90" r="2"/><rect x="8" y="8" width="4" height="4"/>)svg"
              R"svg(<g transform="translate(0,80)"><ellipse cx="10" cy="10" rx="2" ry="1"/></g>)svg"
              R"svg(<path d="M 88 8 A 2 2 0 1 1 88 12 A 2 2 0 1 1 88 8 Z"/>)svg"));
    const point_list marks = cli::markPoints(sheet);
    // The count is asserted first because the loop indexes four marks. They are expected row by
    // row from the top and left to right within a row, whatever their order in the document.
    ASSERT_EQ(marks.size(), 4u);
    const point expected[] = {{10, 10}, {88, 10}, {10, 90}, {90, 90}};  // y mirrored: down the page
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(near(marks[i], expected[i], 1e-9)) << i << ": " << marks[i];
}

}  // namespace
}  // namespace tarnis
