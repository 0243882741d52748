// Shared by the tests of the SVG program: sheets made from a fragment, temporary folders.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "geometry.h"
#include "sheet_job.h"
#include "sheet_layout.h"
#include "svg_sheet.h"

namespace tarnis {

inline std::ostream& operator<<(std::ostream& out, const point& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

inline std::ostream& operator<<(std::ostream& out, const bezier& b) {
    return out << "[" << b.p0 << " " << b.p1 << " " << b.p2 << " " << b.p3 << "]";
}

}  // namespace tarnis

namespace tarnis::test {

inline constexpr const char* kPointPage =
    R"svg(width="100pt" height="100pt" viewBox="0 0 100 100")svg";
// The same drawing of 100 x 100 user units in the middle of a page of 400 points, clear of the
// zones the marks keep free along its edges: for sheets that `marks` and `run` take.
inline constexpr const char* kRoomyPointPage =
    R"svg(width="400pt" height="400pt" viewBox="-150 -150 400 400")svg";

// An SVG document with the namespaces an editor declares, `rootAttributes` on its root and
// `body` inside it.
inline std::string svgDocument(const std::string& body,
                               const std::string& rootAttributes = kPointPage) {
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )svg"
           R"svg(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )svg"
           R"svg(xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" )svg" +
           rootAttributes + ">" + body + "</svg>";
}

// A layer of that title holding `content`.
inline std::string layer(std::string_view title, const std::string& content,
                         const std::string& id = "") {
    return R"svg(<g inkscape:groupmode="layer" inkscape:label=")svg" + std::string(title) + "\"" +
           (id.empty() ? "" : " id=\"" + id + "\"") + ">" + content + "</g>";
}

inline cli::SvgSheet sheetOf(const std::string& body,
                             const std::string& rootAttributes = kPointPage) {
    return cli::SvgSheet::fromText(svgDocument(body, rootAttributes), "test.svg");
}

// Segments written in the SVG's own coordinates (y down) of a page drawn in points, put into the
// host's (y negated).
inline point hostPoint(double x, double y) {
    return {x, -y};
}
inline bezier straightSegment(double x0, double y0, double x1, double y1) {
    return {hostPoint(x0, y0), hostPoint(x0, y0), hostPoint(x1, y1), hostPoint(x1, y1)};
}

// The cubic segments of the cut layer's paths, one list per path.
inline std::vector<bezier_list> cutSegments(const cli::SvgSheet& sheet) {
    std::vector<bezier_list> paths;
    for (const cli::ToolPath& path : cli::toolPaths(sheet, layer_title::cut))
        paths.push_back(path.segments.unpacked());
    return paths;
}

inline bool nearPoint(const point& a, const point& b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

inline void expectSegmentLists(const std::vector<bezier_list>& actual,
                               const std::vector<bezier_list>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size()) << "paths";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << "segments of path " << i;
        for (std::size_t j = 0; j < expected[i].size(); ++j) {
            const bezier& a = actual[i][j];
            const bezier& e = expected[i][j];
            EXPECT_TRUE(nearPoint(a.p0, e.p0, tolerance) && nearPoint(a.p1, e.p1, tolerance) &&
                        nearPoint(a.p2, e.p2, tolerance) && nearPoint(a.p3, e.p3, tolerance))
                << "path " << i << " segment " << j << ": " << a << ", expected " << e;
        }
    }
}

// A folder that is removed with everything in it at the end of the test.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnis-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace tarnis::test
