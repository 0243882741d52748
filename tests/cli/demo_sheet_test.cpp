// The demo's sticker sheet as SVG is the same sheet as the host simulator's document: the same
// page and, segment for segment and bit for bit, the same cubics on the tool layers, so that the
// program and the plug-in write the same job file for it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "sheet_job.h"
#include "svg_test_support.h"

namespace tarnis {
namespace {

using nlohmann::json;

point readPoint(const json& p) {
    return {p.at(0).get<double>(), p.at(1).get<double>()};
}

// The host's segments of one path: anchor j to anchor j + 1, control points "out" then "in",
// closing back to the first anchor when closed.
bezier_list hostSegments(const json& art) {
    struct Anchor {
        point at, in, out;
    };
    std::vector<Anchor> anchors;
    for (const json& a : art.at("anchors")) {
        if (a.is_array()) {
            anchors.push_back({readPoint(a), readPoint(a), readPoint(a)});
        } else {
            const point at = readPoint(a.at("anchor"));
            anchors.push_back({at, a.contains("in") ? readPoint(a["in"]) : at,
                               a.contains("out") ? readPoint(a["out"]) : at});
        }
    }
    const std::size_t count = art.value("closed", false) ? anchors.size() : anchors.size() - 1;
    bezier_list segments;
    for (std::size_t j = 0; j < count; ++j) {
        const Anchor& a = anchors[j];
        const Anchor& b = anchors[(j + 1) % anchors.size()];
        segments.push_back({a.at, a.out, b.in, b.at});
    }
    return segments;
}

bool same(const point& a, const point& b) {
    return a.x == b.x && a.y == b.y;
}

TEST(DemoSheet, SvgAndHostDocumentHoldTheSameToolPaths) {
    std::ifstream in(TARNIS_SOURCE_DIR "/scripts/demo/sticker-sheet.json");
    const json document = json::parse(in);
    const cli::SvgSheet sheet =
        cli::SvgSheet::fromFile(TARNIS_SOURCE_DIR "/scripts/demo/sticker-sheet.svg");
    EXPECT_EQ(sheet.page().width, document.at("width").get<double>());
    EXPECT_EQ(sheet.page().height, document.at("height").get<double>());

    std::size_t compared = 0;
    for (const json& hostLayer : document.at("layers")) {
        const std::string title = hostLayer.at("title");
        if (title != layer_title::cut && title != layer_title::crease) continue;
        SCOPED_TRACE(title);
        const std::vector<cli::ToolPath> paths = cli::toolPaths(sheet, title);
        ASSERT_EQ(paths.size(), hostLayer.at("art").size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const bezier_list expected = hostSegments(hostLayer.at("art")[i]);
            const bezier_list segments = paths[i].segments.unpacked();
            ASSERT_EQ(segments.size(), expected.size()) << paths[i].where;
            for (std::size_t j = 0; j < expected.size(); ++j) {
                const bezier& a = segments[j];
                const bezier& e = expected[j];
                EXPECT_TRUE(same(a.p0, e.p0) && same(a.p1, e.p1) && same(a.p2, e.p2) &&
                            same(a.p3, e.p3))
                    << paths[i].where << " segment " << j << ": " << a << ", host " << e;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 6u * 4u + 8u + 4u);
}

}  // namespace
}  // namespace tarnis
