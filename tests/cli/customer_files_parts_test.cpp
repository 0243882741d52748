// Designs made of parts, as customers send them (two lines of text, a logo with a dot apart),
// imposed and cut: one closed cut line per copy in the job file, around every printed part at the
// offset and inside the parts' hull grown by it; --parts separate keeps a line per part, and a
// printed part too small for a line of its own is never left uncut without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/job_reading.h"
#include "outline/joined_lines.h"
#include "program_support.h"
#include "rendering.h"
#include "svg_sheet.h"

namespace tarnis {
namespace {

using outline::Ring;
using outline::Rings;
using test::readAll;
using test::TemporaryFolder;
using test::writeAll;

const double kOffset = mmToPoints(2);

// "seit 1921" above "frisch", the lines farther apart than twice the offset.
const std::string kTwoLines =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="60mm" height="30mm" viewBox="0 0 60 30">
  <text x="4" y="11" font-family="DejaVu Sans" font-weight="bold" font-size="8">seit 1921</text>
  <text x="4" y="26" font-family="DejaVu Sans" font-weight="bold" font-size="8">frisch</text>
</svg>)";

// A round logo and, 8 mm below it, a dot of 0.64 mm2: below the least area of 1 mm2.
const std::string kLogoWithDot =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40mm" height="40mm" viewBox="0 0 40 40">
  <circle cx="20" cy="15" r="10" fill="#264"/>
  <rect x="19.6" y="33" width="0.8" height="0.8" fill="#264"/>
</svg>)";

double distanceToRing(const point& p, const Ring& ring) {
    double least = INFINITY;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const point& a = ring[i];
        const point& b = ring[(i + 1) % ring.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        const double t =
            length2 == 0 ? 0
                         : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
        least = std::min(least, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return least;
}

bool inside(const point& p, const Ring& ring) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
            p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
            in = !in;
    return in;
}

// The cut pen's strokes of the job file, each a closed ring in page points: the job measures from
// the top-left mark, so its strokes are moved to where the sheet's cut layer lies.
struct JobLines {
    Rings rings;
    bool allClosed = true;
};
JobLines cutLinesOfJob(const std::string& jobText, const cli::SvgSheet& sheet) {
    const double unit = mmToPoints(0.025);
    JobLines job;
    double left = INFINITY, top = INFINITY;
    for (const PlotterStroke& stroke : readJobStrokes(jobText)) {
        if (stroke.pen != 2) continue;
        Ring ring;
        for (const PlotterPoint& p : stroke.points) {
            ring.push_back(
                {static_cast<double>(p.right) * unit, static_cast<double>(p.down) * unit});
            left = std::min(left, ring.back().x);
            top = std::min(top, ring.back().y);
        }
        const PlotterPoint &first = stroke.points.front(), &last = stroke.points.back();
        job.allClosed = job.allClosed && first.down == last.down && first.right == last.right;
        ring.pop_back();
        job.rings.push_back(ring);
    }
    Rings onSheet;
    for (const cli::PlacedShape& shape : sheet.shapesOn(*sheet.layer(layer_title::cut)))
        for (const Geom::Path& path : shape.outline)
            for (std::size_t i = 0; i < path.size_default(); ++i)
                onSheet.push_back(
                    {{path[i].initialPoint()[Geom::X], -path[i].initialPoint()[Geom::Y]}});
    const outline::box sheetBox = outline::boundsOf(onSheet);
    for (Ring& ring : job.rings)
        for (point& p : ring) p = {p.x - left + sheetBox.left, p.y - top + sheetBox.top};
    return job;
}

// The centres of the pixels the sheet's artwork prints, drawn alone by pdftoppm at 300 dpi.
std::vector<point> printedPixels(const std::string& folder, const cli::SvgSheet& sheet) {
    constexpr double kDpi = 300;
    const std::string pdf = folder + "/artwork.pdf";
    writeAll(pdf, cli::renderPdf(sheet.artworkText(), sheet.page()));
    const std::string command =
        "pdftoppm -r 300 -gray -singlefile '" + pdf + "' '" + folder + "/artwork' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    const std::string pgm = readAll(folder + "/artwork.pgm");
    std::istringstream header(pgm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    const std::size_t start = pgm.size() - static_cast<std::size_t>(width) * height;
    std::vector<point> printed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (static_cast<unsigned char>(pgm[start + static_cast<std::size_t>(y) * width + x]) <
                128)
                printed.push_back({(x + 0.5) * 72 / kDpi, (y + 0.5) * 72 / kDpi});
    return printed;
}

struct PartsCase {
    const char* name;
    const std::string* design;
    std::vector<std::string> options;
    std::size_t linesPerCopy;
};

TEST(CustomerFilesParts, ImposedDesignsOfPartsAreCutWholeAndAtTheOffset) {
    const std::vector<PartsCase> cases = {
        {"two lines of text: one line per copy", &kTwoLines, {}, 1},
        {"a logo with a dot below the least area: one line per copy", &kLogoWithDot, {}, 1},
        {"two lines of text, separate: a line per line of text",
         &kTwoLines,
         {"--parts", "separate"},
         2},
        {"the dot, separate, with a least area below its own: a line of its own",
         &kLogoWithDot,
         {"--parts", "separate", "--min-area", "0.5mm2"},
         2},
    };
    constexpr int kCopies = 5;
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        writeAll(folder / "design.svg", *c.design);
        std::vector<std::string> arguments = {
            "impose",  folder / ("design.svg:" + std::to_string(kCopies)),
            "--sheet", "A5",
            "--out",   folder / "out"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const test::ProgramResult imposed = test::runProgram(arguments);
        ASSERT_EQ(imposed.status, 0) << imposed.err;
        const std::string sheetPath = folder / "out/sheet-1.svg";
        const test::ProgramResult cut =
            test::runProgram({"cut", sheetPath, "-o", folder / "job.plt"});
        ASSERT_EQ(cut.status, 0) << cut.err;

        const cli::SvgSheet sheet = cli::SvgSheet::fromText(readAll(sheetPath), sheetPath);
        const JobLines job = cutLinesOfJob(readAll(folder / "job.plt"), sheet);
        EXPECT_TRUE(job.allClosed);
        ASSERT_EQ(job.rings.size(), kCopies * c.linesPerCopy);

        // Every printed pixel inside a line, the offset from it, each line inside the hull of
        // what it encloses grown by the offset; to a pixel's diagonal (pdftoppm's pixels and
        // the trace's differ by up to half of one at an edge, and a pixel's centre lies half of
        // one from its corner) and two of the job's steps (where its points are rounded, and
        // where its strokes are moved onto the page): 0.17 mm.
        const double slack = std::hypot(72.0 / 300, 72.0 / 300) + 2 * mmToPoints(0.025);
        std::vector<std::vector<point>> enclosed(job.rings.size());
        const std::vector<point> printed = printedPixels(folder.path(), sheet);
        ASSERT_FALSE(printed.empty());
        for (const point& p : printed) {
            std::size_t line = 0;
            while (line < job.rings.size() && !inside(p, job.rings[line])) ++line;
            ASSERT_LT(line, job.rings.size()) << "uncut at " << p.x << "," << p.y;
            ASSERT_GE(distanceToRing(p, job.rings[line]), kOffset - slack) << p.x << "," << p.y;
            enclosed[line].push_back(p);
        }
        // The hull of the printed pixels' centres falls short of a sharp corner by more than
        // a diagonal, as a pixel's centre lies farther from the corner of a narrow tip: a pixel
        // more where the line runs round such a corner of the artwork itself.
        const double cornerSlack = slack + 72.0 / 300;
        for (std::size_t line = 0; line < job.rings.size(); ++line) {
            const Ring hull = outline::convexHull({Ring(enclosed[line])});
            for (const point& p : job.rings[line])
                ASSERT_TRUE(inside(p, hull) || distanceToRing(p, hull) <= kOffset + cornerSlack)
                    << p.x << "," << p.y;
        }
    }
}

TEST(CustomerFilesParts, ASmallPrintedPartThatNoLineCutsIsRefusedWithItsPlace) {
    TemporaryFolder folder;
    writeAll(folder / "logo.svg", kLogoWithDot);
    const test::ProgramResult result =
        test::runProgram({"impose", folder / "logo.svg:3", "--sheet", "A5", "--out", folder / "out",
                          "--parts", "separate"});
    EXPECT_EQ(result.status, 1);
    // The dot's area as traced, to the anti-aliasing of its edge: 0.8 mm by 0.8 mm.
    for (const std::string said : {"logo.svg: a printed part of 0.6",
                                   " mm2 at 20, 33.4 mm (from the top left corner) is "
                                   "smaller than --min-area 1 mm2 and lies inside no cut "
                                   "line: give --parts joined, or a smaller --min-area"})
        EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
    EXPECT_FALSE(test::exists(folder / "out"));
}

// Two logos with their dots on one sheet, each a group (a design), and a third logo drawn as a
// use of the first: `contour --parts joined` gives each top-level object one line around its
// logo and its dot; by default each logo has its own line and the dots, below the least area,
// none.
TEST(CustomerFilesParts, ContourJoinsThePartsOfEachTopLevelObject) {
    const std::string sheet =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="180mm" height="60mm" viewBox="0 0 180 60">
  <g inkscape:groupmode="layer" inkscape:label="Art">
    <g id="logo"><circle cx="20" cy="20" r="10" fill="#264"/><rect x="19.6" y="38" width="0.8" height="0.8" fill="#264"/></g>
    <g transform="translate(60 0)"><circle cx="20" cy="20" r="10" fill="#264"/><rect x="19.6" y="38" width="0.8" height="0.8" fill="#264"/></g>
    <use xlink:href="#logo" x="120"/>
  </g>
</svg>)svg";
    const std::vector<point> dots = {{mmToPoints(20), mmToPoints(38.4)},
                                     {mmToPoints(80), mmToPoints(38.4)},
                                     {mmToPoints(140), mmToPoints(38.4)}};
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool dotsCut;
    };
    for (const Case& c :
         {Case{"joined", {"--parts", "joined"}, true}, Case{"by default", {}, false}}) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        writeAll(folder / "sheet.svg", sheet);
        std::vector<std::string> arguments = {"contour", folder / "sheet.svg", "-o",
                                              folder / "out.svg"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const test::ProgramResult result = test::runProgram(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const cli::SvgSheet out = cli::SvgSheet::fromText(readAll(folder / "out.svg"), "out.svg");
        Rings lines;
        for (const cli::PlacedShape& shape : out.shapesOn(*out.layer(layer_title::cut)))
            for (const Geom::Path& path : shape.outline) {
                Ring ring;
                for (std::size_t i = 0; i < path.size_default(); ++i)
                    ring.push_back(
                        {path[i].initialPoint()[Geom::X], -path[i].initialPoint()[Geom::Y]});
                lines.push_back(ring);
            }
        ASSERT_EQ(lines.size(), 3u);
        for (std::size_t i = 0; i < dots.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(inside(dots[i], lines[i]), c.dotsCut);
            if (c.dotsCut) EXPECT_GE(distanceToRing(dots[i], lines[i]), kOffset);
        }
    }
}

}  // namespace
}  // namespace tarnis
