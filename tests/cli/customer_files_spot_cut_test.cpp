// Customers' files that carry their own cut line, stroked in a spot colour (CutContour): `impose`
// cuts along that line as drawn, never prints it, and keeps the copies' bleeds out of each
// other's lines; checked from the outputs: the job file read back, the print drawn by pdftoppm.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/job_reading.h"
#include "print_support.h"
#include "program_support.h"
#include "svg_sheet.h"

namespace tarnis {
namespace {

using test::pdfOf;

using test::readAll;
using test::TemporaryFolder;
using test::writeAll;

// Every design here is a 50 mm square: an orange disc of 22 mm radius (the bleed), a navy one of
// 12 mm, and the cut line, a circle of 20 mm radius about the centre, stroked 2 pt wide in
// magenta, a printed ring that would be seen.
constexpr double kSide = 50, kCutRadius = 20, kBleedRadius = 22;

double pt(double mm) {
    return mm * 72 / 25.4;
}

std::string number(double value) {
    std::ostringstream text;
    text.precision(6);
    text << std::fixed << value;
    return text.str();
}

// A circle about the page's centre as PDF path operators, in PDF user space (y up).
std::string pdfCircle(double radiusMm) {
    const double c = pt(kSide / 2), r = pt(radiusMm), k = 0.5523 * r;
    auto p = [](double x, double y) { return number(x) + " " + number(y) + " "; };
    return p(c + r, c) + "m " + p(c + r, c + k) + p(c + k, c + r) + p(c, c + r) + "c " +
           p(c - k, c + r) + p(c - r, c + k) + p(c - r, c) + "c " + p(c - r, c - k) +
           p(c - k, c - r) + p(c, c - r) + "c " + p(c + k, c - r) + p(c + r, c - k) + p(c + r, c) +
           "c ";
}

std::string streamObject(const std::string& dictionary, const std::string& content) {
    return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" +
           content + "\nendstream";
}

const std::string kArt =
    "q 1 0.55 0 rg " + pdfCircle(kBleedRadius) + "f Q q 0.1 0.2 0.5 rg " + pdfCircle(12) + "f Q\n";

// The badge as a PDF whose line is stroked in the Separation `spot`: on the page itself, or
// (`inForm`) in a form XObject drawn at half size and scaled back by the page.
std::string spotPdf(const std::string& spot, bool inForm = false, bool closed = true) {
    // Open: the circle's upper half.
    const std::string circle = pdfCircle(kCutRadius);
    std::string line = "/CS0 CS 1 SCN 2 w " +
                       (closed ? circle + "h S" : circle.substr(0, circle.find(" c ") + 3) + "S");
    const std::string spaces =
        "/ColorSpace << /CS0 [/Separation /" + spot +
        " /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] >>";
    std::string pageResources = "<< " + spaces + " >>";
    std::vector<std::string> extra;
    if (inForm) {
        extra.push_back(
            streamObject("/Type /XObject /Subtype /Form /BBox [0 0 400 400] "
                         "/Matrix [0.5 0 0 0.5 0 0] /Resources << " +
                             spaces + " >>",
                         "q " + line + " Q"));
        pageResources = "<< /XObject << /Fm1 5 0 R >> >>";
        line = "q 2 0 0 2 0 0 cm /Fm1 Do Q";
    }
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(pt(kSide)) + " " +
            number(pt(kSide)) + "] /Resources " + pageResources + " /Contents 4 0 R >>",
        streamObject("", kArt + "q " + line + " Q\n")};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return pdfOf(objects);
}

// The badge as an SVG, its line a circle stroked with `stroke`, or an open arc; `defs` go first.
std::string spotSvg(const std::string& defs, const std::string& lineAttributes,
                    bool closed = true) {
    const std::string c = number(kSide / 2);
    const std::string line =
        closed ? "<circle cx=\"" + c + "\" cy=\"" + c + "\" r=\"" + number(kCutRadius) + "\" " +
                     lineAttributes + "/>"
               : "<path d=\"M 5 25 A 20 20 0 0 1 45 25\" " + lineAttributes + "/>";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
           "xmlns:osb=\"http://www.openswatchbook.org/uri/2009/osb\" width=\"50mm\" "
           "height=\"50mm\" viewBox=\"0 0 50 50\"><defs>" +
           defs + "</defs><circle cx=\"" + c + "\" cy=\"" + c + "\" r=\"" + number(kBleedRadius) +
           "\" fill=\"#ff8c00\"/><circle cx=\"" + c + "\" cy=\"" + c +
           "\" r=\"12\" fill=\"#1a337f\"/>" + line + "</svg>";
}

// Inkscape's swatch, and the gradient its strokes refer to, which takes the swatch's colour.
const std::string kSwatch =
    "<linearGradient id=\"CutContour\" osb:paint=\"solid\"><stop offset=\"0\" "
    "style=\"stop-color:#ec008c;stop-opacity:1\"/></linearGradient><linearGradient "
    "id=\"linearGradient7\" inkscape:collect=\"always\" xlink:href=\"#CutContour\"/>";
const std::string kSwatchStroke =
    "style=\"fill:none;stroke:url(#linearGradient7);stroke-width:0.7\"";

// The centre and the least and greatest distance from it of a set of points.
struct Roundness {
    double x = 0, y = 0, least = 1e300, most = 0;
};
template <typename Points, typename X, typename Y>
Roundness roundness(const Points& points, X x, Y y) {
    // The centre of the box around them: a traced line's points are not spread evenly.
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (const auto& p : points) {
        left = std::min(left, x(p)), right = std::max(right, x(p));
        top = std::min(top, y(p)), bottom = std::max(bottom, y(p));
    }
    Roundness r{(left + right) / 2, (top + bottom) / 2};
    for (const auto& p : points) {
        const double d = std::hypot(x(p) - r.x, y(p) - r.y);
        r.least = std::min(r.least, d);
        r.most = std::max(r.most, d);
    }
    return r;
}

// The cut lines' centres on a written sheet, in page points (y down).
std::vector<Roundness> cutCircles(const std::string& sheetPath) {
    const cli::SvgSheet sheet = cli::SvgSheet::fromFile(sheetPath);
    std::vector<Roundness> circles;
    for (const cli::PlacedShape& shape : sheet.shapesOn(*sheet.layer(layer_title::cut))) {
        std::vector<Geom::Point> points;
        for (const Geom::Path& path : shape.outline)
            for (std::size_t i = 0; i < path.size_default(); ++i)
                points.push_back(path[i].initialPoint());
        circles.push_back(roundness(
            points, [](const Geom::Point& p) { return p[Geom::X]; },
            [](const Geom::Point& p) { return -p[Geom::Y]; }));
    }
    return circles;
}

// The job's cut strokes, each as its roundness in millimetres.
std::vector<Roundness> jobCircles(const std::string& jobText) {
    std::vector<Roundness> circles;
    for (const PlotterStroke& stroke : readJobStrokes(jobText))
        if (stroke.pen != 1)
            circles.push_back(roundness(
                stroke.points,
                [](const PlotterPoint& p) { return static_cast<double>(p.right) * 0.025; },
                [](const PlotterPoint& p) { return static_cast<double>(p.down) * 0.025; }));
    return circles;
}

// An RGB picture as pdftoppm writes it (P6).
struct Picture {
    int width = 0, height = 0;
    std::string samples;
    // The green of the pixel at page point (x, y) drawn at `dpi`.
    int green(double x, double y, double dpi) const {
        const int col = static_cast<int>(x * dpi / 72), row = static_cast<int>(y * dpi / 72);
        if (col < 0 || row < 0 || col >= width || row >= height) return -1;
        return static_cast<unsigned char>(
            samples[(static_cast<std::size_t>(row) * width + col) * 3 + 1]);
    }
};
Picture drawn(const std::string& pdf, const std::string& stem, double dpi) {
    const std::string command =
        "pdftoppm -r " + number(dpi) + " -singlefile '" + pdf + "' '" + stem + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    const std::string ppm = readAll(stem + ".ppm");
    std::istringstream header(ppm);
    std::string magic;
    Picture picture;
    int maximum = 0;
    header >> magic >> picture.width >> picture.height >> maximum;
    picture.samples =
        ppm.substr(ppm.size() - static_cast<std::size_t>(picture.width) * picture.height * 3);
    return picture;
}

struct Imposed {
    test::ProgramResult result;
    std::string out;
};
Imposed imposeDesign(const TemporaryFolder& folder, const std::string& design,
                     std::vector<std::string> options = {}) {
    std::vector<std::string> arguments = {"impose", design + ":6", "--sheet",
                                          "A5",     "--out",       folder / "out"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return {test::runProgram(arguments), folder / "out"};
}

struct DesignCase {
    const char* name;
    const char* file;
    std::string content;
};

void PrintTo(const DesignCase& c, std::ostream* out) {
    *out << c.name;
}

class OwnCutLine : public testing::TestWithParam<DesignCase> {};

// Six copies on A5, then `run`: the job cuts the customer's circle, 20 mm in radius as drawn (no
// offset), once per copy; the print shows orange where the line ran (not its magenta), orange
// bleed outside it; no copy's bleed reaches inside another copy's line.
TEST_P(OwnCutLine, IsCutAsDrawnNeverPrintedAndBleedsApart) {
    TemporaryFolder folder;
    const std::string design = folder / GetParam().file;
    writeAll(design, GetParam().content);
    const Imposed imposed = imposeDesign(folder, design);
    ASSERT_EQ(imposed.result.status, 0) << imposed.result.err;
    EXPECT_NE(imposed.result.out.find("cut along the design's own CutContour line"),
              std::string::npos)
        << imposed.result.out;
    EXPECT_NE(readAll(imposed.out + "/sheet.json").find("\"cut_line\": \"CutContour\""),
              std::string::npos);

    const std::string run = folder / "run";
    std::filesystem::create_directory(run);
    writeAll(folder / "counter.ini", "[TARNISAIOP]\r\nQRCODE=100\r\n");
    const test::ProgramResult ran = test::runProgram(
        {"run", imposed.out + "/sheet-1.svg", "--out", run, "--counter", folder / "counter.ini"});
    ASSERT_EQ(ran.status, 0) << ran.err;

    const std::vector<Roundness> cuts = jobCircles(readAll(run + "/101.plt"));
    ASSERT_EQ(cuts.size(), 6u);
    for (const Roundness& cut : cuts) {
        EXPECT_NEAR(cut.least, kCutRadius, 0.05);
        EXPECT_NEAR(cut.most, kCutRadius, 0.05);
    }

    const std::vector<Roundness> copies = cutCircles(imposed.out + "/sheet-1.svg");
    ASSERT_EQ(copies.size(), 6u);
    for (std::size_t i = 0; i < copies.size(); ++i)
        for (std::size_t j = i + 1; j < copies.size(); ++j)
            EXPECT_GE(std::hypot(copies[i].x - copies[j].x, copies[i].y - copies[j].y),
                      pt(kBleedRadius + kCutRadius))
                << "copies " << i + 1 << " and " << j + 1;

    constexpr double kDpi = 100;
    const Picture print = drawn(run + "/sheet-1.pdf", folder / "print", kDpi);
    ASSERT_GT(print.width, 0);
    int ringPixels = 0, bleedPixels = 0;
    for (const Roundness& copy : copies)
        for (int step = 0; step < 72; ++step) {
            const double a = step * M_PI / 36;
            auto greenAt = [&](double radiusMm) {
                return print.green(copy.x + pt(radiusMm) * std::cos(a),
                                   copy.y + pt(radiusMm) * std::sin(a), kDpi);
            };
            // Orange has a green of 140, the magenta of the line none.
            ringPixels += greenAt(kCutRadius) < 100;
            bleedPixels += greenAt(kCutRadius + 1) < 100;
        }
    EXPECT_EQ(ringPixels, 0) << "pixels of the cut line printed";
    EXPECT_EQ(bleedPixels, 0) << "pixels of the bleed missing";
}

INSTANTIATE_TEST_SUITE_P(
    CustomerFiles, OwnCutLine,
    testing::Values(DesignCase{"PdfPage", "badge.pdf", spotPdf("CutContour")},
                    DesignCase{"PdfForm", "badge.pdf", spotPdf("CutContour", /*inForm=*/true)},
                    DesignCase{"SvgInkscapeSwatch", "badge.svg", spotSvg(kSwatch, kSwatchStroke)},
                    DesignCase{
                        "SvgLabelledElement", "badge.svg",
                        spotSvg("",
                                "inkscape:label=\"CutContour\" fill=\"none\" stroke=\"#ec008c\" "
                                "stroke-width=\"0.7\"")}),
    [](const testing::TestParamInfo<DesignCase>& info) { return std::string(info.param.name); });

// Which spot colours are cut lines: the default names compared without case, blanks and hyphens;
// --cut-spot's names in their place. A line that is not one is printed and the cut line made
// around the artwork, 2 mm outside the bleed.
TEST(CustomerFiles, CutSpotNamesReplaceTheList) {
    struct Case {
        const char* spot;
        std::vector<std::string> options;
        bool own;
    };
    const Case cases[] = {
        {"CutContour", {}, true},
        {"Thru#20Cut", {}, true},  // "Thru Cut"
        {"Schnittlinie", {}, false},
        {"Schnittlinie", {"--cut-spot", "schnitt linie"}, true},
        {"CutContour", {"--cut-spot", "Schnittlinie"}, false},
        {"CutContour", {"--cut-spot", "Schnittlinie", "--cut-spot", "cut-contour"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spot) + " " + (c.options.empty() ? "" : c.options[1]));
        TemporaryFolder folder;
        writeAll(folder / "badge.pdf", spotPdf(c.spot));
        const Imposed imposed = imposeDesign(folder, folder / "badge.pdf", c.options);
        ASSERT_EQ(imposed.result.status, 0) << imposed.result.err;
        EXPECT_EQ(imposed.result.out.find("cut along the design's own") != std::string::npos, c.own)
            << imposed.result.out;
        const double radius = c.own ? kCutRadius : kBleedRadius + 2;
        for (const Roundness& copy : cutCircles(imposed.out + "/sheet-1.svg")) {
            EXPECT_NEAR(copy.least, pt(radius), pt(0.1));
            EXPECT_NEAR(copy.most, pt(radius), pt(0.1));
        }
    }
}

// A spot line that does not close cannot be cut out: refused, naming the design, nothing written.
TEST(CustomerFiles, OpenSpotLineIsRefused) {
    const DesignCase cases[] = {
        {"pdf", "open.pdf", spotPdf("CutContour", false, /*closed=*/false)},
        {"svg", "open.svg", spotSvg(kSwatch, kSwatchStroke, /*closed=*/false)},
    };
    for (const DesignCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const std::string design = folder / c.file;
        writeAll(design, c.content);
        const Imposed imposed = imposeDesign(folder, design);
        EXPECT_EQ(imposed.result.status, 1);
        // A PDF's design is one of its pages, and named so.
        const bool pdf = std::string(c.name) == "pdf";
        const std::string named = pdf ? design + " page 1" : design;
        EXPECT_NE(imposed.result.err.find(named + ": its CutContour line is not closed"),
                  std::string::npos)
            << imposed.result.err;
        EXPECT_FALSE(std::filesystem::exists(imposed.out));
    }
}

}  // namespace
}  // namespace tarnis
