// tarnis contour: each cut line measured against an independent drawing of the artwork
// (rsvg-convert at 2,400 dpi): every point of a line at the offset from the nearest covered
// pixel, no covered pixel outside the lines, the lines closed, simple, and smooth where the
// artwork is convex.
#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "contour.h"
#include "files.h"
#include "outline/polygon.h"
#include "program_support.h"

namespace tarnis::test {
namespace {

constexpr double kMm = 72 / 25.4;  // points in a millimetre
constexpr double kReferenceDpi = 2400;

using outline::Ring;
using outline::Rings;

// A 50 x 50 mm sheet whose user unit is the millimetre.
std::string mmSheet(const std::string& body) {
    return svgDocument(body, R"(width="50mm" height="50mm" viewBox="0 0 50 50")");
}

std::string artLayer(const std::string& content) {
    return layer("Art", content);
}

// The cut layer's paths of a written sheet, as polylines in page points (y down).
Rings cutLinesOf(const std::string& sheetText) {
    const cli::SvgSheet sheet = cli::SvgSheet::fromText(sheetText, "out.svg");
    Rings lines;
    const std::optional<cli::SheetLayer> cut = sheet.layer(layer_title::cut);
    if (!cut) return lines;
    for (const cli::PlacedShape& shape : sheet.shapesOn(*cut))
        for (const Geom::Path& path : shape.outline) {
            Ring ring;
            for (const Geom::Curve& curve : path) {
                const Geom::Point p = curve.initialPoint();
                ring.push_back({p[Geom::X], -p[Geom::Y]});
            }
            lines.push_back(ring);
        }
    return lines;
}

// The artwork drawn by rsvg-convert: alpha samples, one per pixel of kReferenceDpi.
struct Reference {
    int width = 0, height = 0;
    std::vector<unsigned char> alpha;
    double pixel = 72 / kReferenceDpi;  // in points
    bool covered(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               alpha[static_cast<std::size_t>(y) * width + x] >= 128;
    }
    point centre(int x, int y) const { return {(x + 0.5) * pixel, (y + 0.5) * pixel}; }
};

Reference drawnByRsvg(const std::string& svgText, const std::string& folder) {
    const std::string in = folder + "/reference.svg", out = folder + "/reference.png";
    writeAll(in, svgText);
    const std::string command = "rsvg-convert --dpi-x " + std::to_string(kReferenceDpi) +
                                " --dpi-y " + std::to_string(kReferenceDpi) + " -o " + out + " " +
                                in;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(out.c_str());
    Reference reference;
    reference.width = cairo_image_surface_get_width(surface);
    reference.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            std::uint32_t argb;
            std::memcpy(&argb, data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, 4);
            reference.alpha.push_back(static_cast<unsigned char>(argb >> 24));
        }
    cairo_surface_destroy(surface);
    return reference;
}

// The line's points every `step` points of its length.
Ring resampled(const Ring& ring, double step) {
    Ring points;
    double carried = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const point a = ring[i], b = ring[(i + 1) % ring.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        for (double t = carried; t < length; t += step)
            points.push_back({a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length});
        carried = std::fmod(carried - length, step);
        if (carried < 0) carried += step;
    }
    return points;
}

struct Measured {
    double nearest = 1e9, farthest = 0;  // distances of the line's points from the artwork, mm
    int coveredOutside = 0;              // covered reference pixels outside every line
    double sharpestConvex = 0, sharpestConcave = 0;  // turns between 0.1 mm steps, degrees
    bool simple = true;
};

Measured measure(const Rings& lines, const Reference& ref) {
    Measured m;
    // The covered pixels at the artwork's edge: the nearest covered point of anything outside
    // is one of them. The edge itself lies about half a pixel beyond their centres.
    std::vector<point> edge;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x)
            if (ref.covered(x, y) && (!ref.covered(x - 1, y) || !ref.covered(x + 1, y) ||
                                      !ref.covered(x, y - 1) || !ref.covered(x, y + 1)))
                edge.push_back(ref.centre(x, y));
    for (const Ring& line : lines) {
        for (const point& p : resampled(line, 0.05 * kMm)) {
            double nearest = 1e18;
            for (const point& e : edge)
                nearest = std::min(nearest, (p.x - e.x) * (p.x - e.x) + (p.y - e.y) * (p.y - e.y));
            const double mm = (std::sqrt(nearest) - ref.pixel / 2) / kMm;
            m.nearest = std::min(m.nearest, mm);
            m.farthest = std::max(m.farthest, mm);
        }
        const Ring steps = resampled(line, 0.1 * kMm);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const point a = steps[(i + steps.size() - 1) % steps.size()], b = steps[i],
                        c = steps[(i + 1) % steps.size()];
            double turn = std::atan2(c.y - b.y, c.x - b.x) - std::atan2(b.y - a.y, b.x - a.x);
            turn = std::remainder(turn, 2 * M_PI) * 180 / M_PI;  // clockwise on the page > 0
            m.sharpestConvex = std::max(m.sharpestConvex, turn);
            m.sharpestConcave = std::max(m.sharpestConcave, -turn);
        }
        // A simple ring covers as much as its shoelace area says, and unites into itself.
        const Rings united = outline::unite({line});
        if (united.size() != 1 ||
            std::abs(outline::coveredArea({line}) - std::abs(outline::signedArea(line))) > 1e-3)
            m.simple = false;
    }
    // Each row of the reference against the lines' crossings of it (even-odd).
    for (int y = 0; y < ref.height; ++y) {
        const double py = ref.centre(0, y).y;
        std::vector<double> crossings;
        for (const Ring& line : lines)
            for (std::size_t i = 0; i < line.size(); ++i) {
                const point a = line[i], b = line[(i + 1) % line.size()];
                if ((a.y <= py) != (b.y <= py))
                    crossings.push_back(a.x + (py - a.y) / (b.y - a.y) * (b.x - a.x));
            }
        std::sort(crossings.begin(), crossings.end());
        for (int x = 0; x < ref.width; ++x) {
            if (!ref.covered(x, y)) continue;
            const double px = ref.centre(x, y).x;
            const auto before = std::upper_bound(crossings.begin(), crossings.end(), px);
            if ((before - crossings.begin()) % 2 == 0) ++m.coveredOutside;
        }
    }
    return m;
}

// A transparent PNG drawn with cairo: a ring (a disc with a hole) and, apart, a speck of 3 x 3
// pixels (too small to cut: the reference is drawn without it); as a data: URL.
std::string ringPng(bool speck) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.8, 0.1, 0.3, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, 150, 150, 120, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 150, 150, 50, 0, 2 * M_PI);
    cairo_fill(cr);
    if (speck) {
        cairo_rectangle(cr, 360, 40, 3, 3);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
    std::string url = std::string("data:image/png;base64,") + base64;
    g_free(base64);
    return url;
}

struct ContourCase {
    const char* name;
    std::string body;       // the sheet's layers
    std::string reference;  // the artwork alone, for rsvg-convert; "" for the same as `body`
    std::size_t lines;
    bool convex;              // the artwork is convex: the lines never turn concave
    bool concaveCorners;      // the lines must keep concave corners
    double tolerance = 0.05;  // mm
};

std::vector<ContourCase> contourCases() {
    const std::string png = ringPng(true), withoutSpeck = ringPng(false);
    auto image = [](const std::string& url, const std::string& attributes) {
        return artLayer("<image " + attributes + " href=\"" + url + "\"/>");
    };
    const std::string turned =
        R"x(x="0" y="0" width="400" height="300" transform="translate(25 3) rotate(30) scale(0.08)")x";
    const std::string clipped =
        R"x(x="5" y="5" width="40" height="30" preserveAspectRatio="none" clip-path="url(#c)")x";
    const std::string clip =
        R"(<defs><clipPath id="c"><circle cx="25" cy="25" r="9"/></clipPath></defs>)";
    const std::string star =
        R"(<polygon points="25,5 29.7,18.5 44,18.8 32.6,27.4 36.8,41.2 25,33 13.2,41.2 17.4,27.4 6,18.8 20.3,18.5" fill="#124"/>)";
    return {
        {"a circle", artLayer(R"(<circle cx="25" cy="25" r="10" fill="#3a6"/>)"), "", 1, true,
         false},
        {"two circles 3.5 mm apart: one line",
         artLayer(
             R"(<circle cx="14" cy="25" r="8" fill="#3a6"/><circle cx="33.5" cy="25" r="8" fill="#3a6"/>)"),
         "", 1, false, true},
        {"two circles 4.5 mm apart: two lines",
         artLayer(
             R"(<circle cx="14" cy="25" r="8" fill="#3a6"/><circle cx="34.5" cy="25" r="8" fill="#3a6"/>)"),
         "", 2, true, false},
        {"a ring: its hole is not cut",
         artLayer(R"(<circle cx="25" cy="25" r="12" fill="none" stroke="#000" stroke-width="5"/>)"),
         "", 1, true, false},
        {"a star: concave corners", artLayer(star), "", 1, false, true},
        {"a thick open stroke",
         artLayer(
             R"(<path d="M 10,40 C 15,10 35,10 40,40" fill="none" stroke="#a20" stroke-width="3" stroke-linecap="round"/>)"),
         "", 1, false, false},
        {"a line of text",
         artLayer(
             R"(<text x="4" y="30" font-family="DejaVu Sans" font-weight="bold" font-size="11">Tarn</text>)"),
         "", 1, false, true},
        {"a transparent PNG with a hole and a speck, rotated and scaled", image(png, turned),
         image(withoutSpeck, turned), 1, true, false, 0.1},
        {"an image under a clip path: the clip's circle with the hole's bite",
         clip + image(png, clipped), clip + image(withoutSpeck, clipped), 1, false, true, 0.1},
        {"a hidden layer is no artwork",
         artLayer(R"(<circle cx="25" cy="25" r="8" fill="#3a6"/>)") +
             R"(<g inkscape:groupmode="layer" inkscape:label="Hidden" style="display:none"><rect x="0" y="0" width="50" height="50"/></g>)",
         artLayer(R"(<circle cx="25" cy="25" r="8" fill="#3a6"/>)"), 1, true, false},
        {"the QR and marks layers are no artwork",
         artLayer(R"(<circle cx="25" cy="25" r="8" fill="#3a6"/>)") +
             layer(std::string(layer_title::qrPrefix) + "50000001",
                   R"(<rect x="2" y="2" width="10" height="10"/>)") +
             layer(layer_title::marks,
                   R"(<circle cx="9" cy="9" r="2.5"/><circle cx="41" cy="41" r="2.5"/>)") +
             layer(layer_title::crease,
                   R"(<path d="M 0,0 L 50,50" stroke="#00f" stroke-width="2"/>)"),
         artLayer(R"(<circle cx="25" cy="25" r="8" fill="#3a6"/>)"), 1, true, false},
    };
}

class ContourTest : public ::testing::Test {
protected:
    TemporaryFolder folder_;
};

TEST_F(ContourTest, EachLineRunsAtTheOffsetFromTheArtworkAndEnclosesAllOfIt) {
    for (const ContourCase& c : contourCases()) {
        SCOPED_TRACE(c.name);
        const std::string sheet = folder_.path() + "/sheet.svg", out = folder_.path() + "/out.svg";
        writeAll(sheet, mmSheet(c.body));
        const ChildResult run = runInChild({"contour", sheet, "-o", out});
        ASSERT_EQ(run.status, 0) << run.err;
        const Rings lines = cutLinesOf(readAll(out));
        EXPECT_EQ(lines.size(), c.lines);
        const Reference ref =
            drawnByRsvg(mmSheet(c.reference.empty() ? c.body : c.reference), folder_.path());
        const Measured m = measure(lines, ref);
        std::printf("  %-62s lines %zu, %.3f to %.3f mm from the artwork, turns <= %.2f deg\n",
                    c.name, lines.size(), m.nearest, m.farthest, m.sharpestConvex);
        EXPECT_NEAR(m.nearest, 2, c.tolerance);
        EXPECT_NEAR(m.farthest, 2, c.tolerance);
        EXPECT_EQ(m.coveredOutside, 0);
        EXPECT_TRUE(m.simple);
        // A line grown from a convex outline turns no faster than the offset's circle, cut into
        // chords that stray at most 2.5 µm from it: 0.2 mm of a 2 mm circle, 5.7 degrees (a
        // staircase from pixels would turn by 45 to 90).
        EXPECT_LT(m.sharpestConvex, c.concaveCorners ? 60 : 6);
        if (c.convex) EXPECT_LT(m.sharpestConcave, 0.5);
        if (c.concaveCorners) EXPECT_GT(m.sharpestConcave, 10);
    }
}

struct Refusal {
    const char* name;
    std::string body;
    std::vector<std::string> options;
    int status;
    std::string message;  // a part of what standard error says
};

// Each refusal writes nothing: the sheet stays as it was, no other file appears.
TEST_F(ContourTest, BadInputIsRefusedWithASentenceAndNothingWritten) {
    const std::string circle = artLayer(R"(<circle cx="25" cy="25" r="8" fill="#3a6"/>)");
    const std::string elsewhere = std::string(TARNIS_SOURCE_DIR) + "/docs/job-preview.png";
    ::mkdir((folder_ / "sub").c_str(), 0755);
    const std::vector<Refusal> cases = {
        {"an image that cannot be decoded",
         artLayer(
             R"(<image width="10" height="10" href="data:image/png;base64,iVBORw0KGgoAAAAA"/>)"),
         {},
         1,
         "sheet.svg:1: <image>: the image cannot be decoded"},
        {"a remote image",
         artLayer(R"(<image width="10" height="10" href="https://example.com/a.png"/>)"),
         {},
         1,
         "tarnis fetches nothing"},
        {"a linked image outside the sheet's folder",
         artLayer(R"(<image width="10" height="10" href=")" + elsewhere + R"("/>)"),
         {},
         1,
         "lies outside the sheet's folder"},
        {"a linked image that is missing",
         artLayer(R"(<image width="10" height="10" href="nothing.png"/>)"),
         {},
         1,
         "cannot be found beside the sheet"},
        {"a linked image that is a folder",
         artLayer(R"(<image width="10" height="10" href="sub"/>)"),
         {},
         1,
         "<image>: the linked image \"sub\": cannot read"},
        {"nothing drawn outside the tool layers",
         layer(layer_title::cut, ""),
         {},
         1,
         "nothing is drawn outside the tool layers: no cut line made"},
        {"only specks",
         artLayer(R"(<rect x="5" y="5" width="0.5" height="0.5"/>)"),
         {},
         1,
         "covers only specks smaller than 1 mm2"},
        {"a cut layer that holds paths",
         circle + layer(layer_title::cut,
                        R"(<path d="M 1,1 L 2,2 L 1,2 Z"/><rect width="3" height="3"/>)"),
         {},
         1,
         "the cut layer already holds 2 paths: give --replace to replace them"},
        {"a negative offset", circle, {"--offset", "-1mm"}, 2, "--offset is from 0 to 50mm"},
        {"an offset over 50 mm", circle, {"--offset", "51mm"}, 2, "--offset is from 0 to 50mm"},
        {"an offset without a unit", circle, {"--offset", "2"}, 2, "a length with its unit"},
        {"an area that is no number", circle, {"--min-area", "lots"}, 2, "an area with its unit"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sheet = folder_ / "sheet.svg";
        const std::string text = mmSheet(c.body);
        writeAll(sheet, text);
        std::vector<std::string> arguments = {"contour", sheet};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ChildResult run = runInChild(arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(readAll(sheet), text);
        EXPECT_EQ(namesIn(folder_.path()), (std::vector<std::string>{"sheet.svg", "sub"}));
    }
}

TEST_F(ContourTest, ReplaceGivesTheCutLayerNewLinesAndLeavesTheCreaseLayer) {
    const std::string crease = R"(<path d="M 0,48 L 50,48" stroke="#00f"/>)";
    const std::string sheet = folder_ / "sheet.svg";
    writeAll(sheet, mmSheet(artLayer(R"(<circle cx="25" cy="25" r="8" fill="#3a6"/>)") +
                            layer(layer_title::cut, R"(<rect x="1" y="1" width="3" height="3"/>)") +
                            layer(layer_title::crease, crease)));
    const ChildResult run = runInChild({"contour", sheet, "--replace", "--offset", "3mm"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1 cut line around the artwork, 3 mm out"), std::string::npos)
        << run.out;
    const std::string written = readAll(sheet);
    const Rings lines = cutLinesOf(written);
    ASSERT_EQ(lines.size(), 1u);
    const outline::box bounds = outline::boundsOf(lines);
    EXPECT_NEAR(bounds.width() / kMm, 22, 0.05);
    EXPECT_NE(written.find(crease), std::string::npos);
}

// The job of a sheet whose cut lines `run` made: one cut path per line, and no number spent when
// the lines cannot be made.
TEST_F(ContourTest, RunMakesTheCutLinesFirstAndSpendsNoNumberWhenItCannot) {
    const std::string sheet = folder_ / "sheet.svg", counter = folder_ / "counter.ini";
    const std::string out = folder_ / "out";
    ::mkdir(out.c_str(), 0755);
    writeAll(
        sheet,
        // A page with room for the marks and the QR label around the designs.
        svgDocument(artLayer(R"(<circle cx="40" cy="50" r="5"/><circle cx="60" cy="50" r="5"/>)"),
                    R"(width="100mm" height="100mm" viewBox="0 0 100 100")"));
    ChildResult run =
        runInChild({"run", sheet, "--out", out, "--contour", "2mm", "--counter", counter});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("2 cut lines made around the artwork, 2 mm out"), std::string::npos)
        << run.out;
    const std::string job = readAll(out + "/50000001.plt");
    EXPECT_EQ(cutStrokes(job), 2u) << job;

    writeAll(
        sheet,
        mmSheet(artLayer(R"(<image width="10" height="10" href="http://example.com/x.png"/>)")));
    run = runInChild({"run", sheet, "--out", out, "--contour", "2mm", "--counter", counter});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(readAll(counter).find("50000001"), std::string::npos);
    EXPECT_EQ(readAll(counter).find("50000002"), std::string::npos);
}

// How far p lies outside the rings (even-odd): 0 inside, else its distance to the nearest edge.
double distanceOutside(const point& p, const Rings& rings) {
    bool inside = false;
    double nearest = INFINITY;
    for (const Ring& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const point a = ring[i], b = ring[(i + 1) % ring.size()];
            if ((a.y <= p.y) != (b.y <= p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x))
                inside = !inside;
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double t =
                std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
        }
    return inside ? 0 : nearest;
}

// At offset 0 the line runs along the artwork's edge, tips included: a sharp tip fades in the
// drawing before its end, and the line still reaches it.
TEST(ContourTips, AtOffsetZeroTheLineReachesEverySharpTip) {
    // Isosceles triangles 8 mm along their sides, tips of 5 to 90 degrees pointing every way.
    const struct {
        double x, y;      // where the middle of the tip's sides lies, mm
        double degrees;   // the tip's angle
        double pointing;  // the way the tip points, degrees clockwise from the right
    } tips[] = {{10, 10, 5, -90},  {25, 10, 10, 30},  {40, 10, 20, 180},
                {10, 28, 40, 135}, {25, 28, 60, 0},   {40, 28, 90, -45},
                {10, 42, 8, 100},  {25, 43, 15, -10}, {40, 43, 3, 250}};
    Rings artwork;
    std::string polygons;
    for (const auto& tip : tips) {
        const double along = tip.pointing * M_PI / 180, half = tip.degrees * M_PI / 360;
        const double side = 8;
        const point apex{tip.x + side / 2 * std::cos(along), tip.y + side / 2 * std::sin(along)};
        Ring triangle{apex};
        for (const double sign : {-1.0, 1.0})
            triangle.push_back({apex.x - side * std::cos(along + sign * half),
                                apex.y - side * std::sin(along + sign * half)});
        polygons += "<polygon fill=\"#124\" points=\"";
        for (const point& p : triangle)
            polygons += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        polygons += "\"/>";
        Ring inPoints;
        for (const point& p : triangle) inPoints.push_back({p.x * kMm, p.y * kMm});
        artwork.push_back(inPoints);
    }
    const cli::SvgSheet sheet = cli::SvgSheet::fromText(mmSheet(artLayer(polygons)), "tips.svg");
    cli::ContourSettings settings;
    settings.offset = 0;
    const Rings lines = cli::cutLinesAroundArtwork(sheet, settings);
    ASSERT_EQ(lines.size(), std::size(tips));
    for (std::size_t t = 0; t < artwork.size(); ++t) {
        SCOPED_TRACE(std::to_string(tips[t].degrees) + "-degree tip");
        // Every corner of the artwork inside a line, or short of it by less than the plotter's
        // step (0.025 mm; the tracing put them up to 0.7 mm outside) ...
        for (const point& corner : artwork[t])
            EXPECT_LE(distanceOutside(corner, lines) / kMm, 0.02) << corner.x << ", " << corner.y;
        // ... and the line nowhere far outside the artwork: the sides' lines, extended to a
        // narrow tip, may overshoot it a little.
        for (const Ring& line : lines)
            for (const point& p : line)
                if (distanceOutside(p, {artwork[t]}) < 1 * kMm)
                    EXPECT_LE(distanceOutside(p, {artwork[t]}) / kMm, 0.1) << p.x << ", " << p.y;
    }
}

}  // namespace
}  // namespace tarnis::test
