// Sheets as editors save them, read whole: an Inkscape file with a hidden tool layer, clones,
// symbols and hidden objects, and a file in the style of an exporting editor (namespaces as
// DOCTYPE entities, class rules, layer names escaped in ids or kept in data-name, clip groups,
// symbol instances). The expected extents are those Inkscape reports for the same objects.
#include <gtest/gtest.h>

#include <2geom/bezier-curve.h>

#include <vector>

#include "svg_test_support.h"

namespace tarnis {
namespace {

std::vector<std::string> titles(const cli::SvgSheet& sheet) {
    std::vector<std::string> result;
    for (const cli::SheetLayer& l : sheet.layers()) result.push_back(l.title);
    return result;
}

// The exact extent of a path's curves in the sheet's units (y down), from the host's points.
Geom::Rect extent(const bezier_list& segments, double pointsPerUnit) {
    Geom::OptRect box;
    auto geom = [pointsPerUnit](const point& p) {
        return Geom::Point(p.x / pointsPerUnit, -p.y / pointsPerUnit);
    };
    for (const bezier& b : segments)
        box.unionWith(
            Geom::CubicBezier(geom(b.p0), geom(b.p1), geom(b.p2), geom(b.p3)).boundsExact());
    return *box;
}

void expectExtent(const bezier_list& segments, double pointsPerUnit, double x, double y, double w,
                  double h) {
    const Geom::Rect box = extent(segments, pointsPerUnit);
    EXPECT_NEAR(box.left(), x, 1e-3);
    EXPECT_NEAR(box.top(), y, 1e-3);
    EXPECT_NEAR(box.width(), w, 1e-3);
    EXPECT_NEAR(box.height(), h, 1e-3);
}

TEST(SvgEditorFiles, InkscapeFileWithAHiddenCutLayer) {
    const cli::SvgSheet sheet = cli::SvgSheet::fromFile(TARNIS_CLI_FIXTURES "/inkscape-layers.svg");
    const double mm = mmToPoints(1);
    const std::vector<bezier_list> cut = test::cutSegments(sheet);
    // The layer is hidden as a whole and still read; the hidden path in it is not cut.
    ASSERT_EQ(cut.size(), 4u);
    expectExtent(cut[0], mm, 10, 20, 20, 10);  // rounded rect
    expectExtent(cut[1], mm, 40, 20, 20, 10);  // its clone
    expectExtent(cut[2], mm, 66, 42, 8, 16);   // the ellipse turned a quarter
    expectExtent(cut[3], mm, 40, 50, 10, 10);  // the symbol's triangle
    EXPECT_EQ(cut[3].size(), 3u);
    const point_list marks = cli::markPoints(sheet);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_NEAR(marks[0].x, 9 * mm, 1e-9);
    EXPECT_NEAR(marks[0].y, 9 * mm, 1e-9);
}

TEST(SvgEditorFiles, ExportingEditorsFile) {
    const std::string path = TARNIS_CLI_FIXTURES "/illustrator-export.svg";
    const cli::SvgSheet sheet = cli::SvgSheet::fromFile(path);
    // A bare "px" page: 200 px is 150 points.
    EXPECT_DOUBLE_EQ(sheet.page().width, 150);
    EXPECT_EQ(titles(sheet), (std::vector<std::string>{"Art Work", std::string(layer_title::marks),
                                                       std::string(layer_title::cut),
                                                       std::string(layer_title::crease)}));
    const double px = 0.75;
    const std::vector<bezier_list> cut = test::cutSegments(sheet);
    // The clipped label whole (its clip path is not cut), the symbol instance, the tag; the
    // outline hidden by its class is not cut, and neither is the hidden layer's being hidden.
    ASSERT_EQ(cut.size(), 3u);
    test::expectSegmentLists({cut[0]},
                             {{test::straightSegment(30 * px, 30 * px, 70 * px, 30 * px),
                               test::straightSegment(70 * px, 30 * px, 70 * px, 50 * px),
                               test::straightSegment(70 * px, 50 * px, 30 * px, 50 * px),
                               test::straightSegment(30 * px, 50 * px, 30 * px, 30 * px)}},
                             1e-12);
    expectExtent(cut[1], px, 80, 80, 40, 40);
    expectExtent(cut[2], px, 150, 30, 20, 20);
    const std::vector<cli::ToolPath> crease = cli::toolPaths(sheet, layer_title::crease);
    ASSERT_EQ(crease.size(), 1u);
    EXPECT_NE(crease[0].where.find("illustrator-export.svg:49: <line id=\"fold\">"),
              std::string::npos)
        << crease[0].where;
    EXPECT_EQ(cli::markPoints(sheet).size(), 4u);
    // References are written back as they were written.
    const std::string text = sheet.text();
    for (const char* kept : {"xmlns=\"&ns_svg;\"", "xmlns:xlink=\"&ns_xlink;\"", "Caf&#xE9; Tarnis",
                             "<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
}

}  // namespace
}  // namespace tarnis
