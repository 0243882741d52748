// The print PDF separated as a press does it (Ghostscript's tiffsep and inkcov): the marks,
// ticks, QR symbol and job number on the black plate alone, an RGB design printed as the
// renderer draws it, and with --cut-spot the cut and crease lines each on a spot plate of its
// own, overprinting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "press_plates.h"
#include "program_support.h"
#include "rendering.h"
#include "sheet_job.h"
#include "svg_sheet.h"
#include "svg_test_support.h"

namespace tarnis::test {
namespace {

// Separated at one pixel a point: the page's points are the plates' pixels.
constexpr int kDpi = 72;

// An RGB design in the middle of a 400 pt page (user units are points, 150 from the page's
// edge): a red square and a green disc. The cut line is a square that crosses the red one, the
// crease a line under the disc.
const std::string kDesign = R"(<rect x="0" y="0" width="40" height="40" fill="#ff0000"/>)"
                            R"(<circle cx="80" cy="70" r="10" fill="#00a000"/>)";
// A translucent bar that makes the page one to blend.
const std::string kTranslucentBar =
    R"(<rect x="60" y="0" width="30" height="15" fill="#0000ff" fill-opacity="0.5"/>)";
constexpr double kOrigin = 150;  // the page point of user unit 0
const std::vector<point> kCutCorners = {{20, 20}, {70, 20}, {70, 70}, {20, 70}, {20, 20}};
const std::vector<point> kCrease = {{10, 90}, {90, 90}};

std::string sheetText(const std::string& design) {
    return svgDocument(
        layer("Design", design) +
            layer(layer_title::cut,
                  R"(<path d="M20 20 H70 V70 H20 Z" fill="none" stroke="#f00"/>)") +
            layer(layer_title::crease, R"(<path d="M10 90 H90" fill="none" stroke="#00f"/>)"),
        kRoomyPointPage);
}

std::string colourantList(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
}

// The distance from a point to the polyline, in points.
double distanceTo(const std::vector<point>& polyline, double x, double y) {
    double nearest = INFINITY;
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
        const point a{kOrigin + polyline[i].x, kOrigin + polyline[i].y};
        const point b{kOrigin + polyline[i + 1].x, kOrigin + polyline[i + 1].y};
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t =
            std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return nearest;
}

// A plate holds the polyline and nothing else: ink every point along it, and no inked pixel
// further than a pixel and a half from it.
void expectExactlyTheLine(const Plate& plate, const std::vector<point>& polyline,
                          const std::string& what) {
    ASSERT_GT(plate.width(), 0) << what;
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i)
        for (double t = 0.05; t < 1; t += 0.1) {
            const double x = kOrigin + polyline[i].x + t * (polyline[i + 1].x - polyline[i].x);
            const double y = kOrigin + polyline[i].y + t * (polyline[i + 1].y - polyline[i].y);
            EXPECT_GT(plate.inkNear(x, y), 128) << what << " has no ink at " << x << "," << y;
        }
    std::size_t astray = 0;
    for (int y = 0; y < plate.height(); ++y)
        for (int x = 0; x < plate.width(); ++x)
            astray += plate.ink(x, y) > 0 && distanceTo(polyline, x + 0.5, y + 0.5) > 1.5;
    EXPECT_EQ(astray, 0u) << what << " has ink away from its line";
}

class PrintPlates : public ::testing::Test {
protected:
    void SetUp() override { writeAll(sheet_, sheetText(kDesign)); }

    // The print PDF of `verb` on the sheet with `extra` options: `run` into a folder of its own
    // (marks, QR label and number drawn), or `pdf` of the sheet as it is.
    std::string printed(const std::string& verb, const std::vector<std::string>& extra,
                        const std::string& name) {
        std::vector<std::string> arguments{verb, sheet_};
        const std::string out = folder_ / name;
        if (verb == "run") {
            EXPECT_EQ(::mkdir(out.c_str(), 0755), 0);
            // A counter of its own: every run prints the same job number.
            arguments.insert(arguments.end(), {"--out", out, "--counter", out + ".ini"});
        } else {
            arguments.insert(arguments.end(), {"-o", out + ".pdf"});
        }
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ProgramResult result = runProgram(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return verb == "run" ? out + "/sheet.pdf" : out + ".pdf";
    }

    TemporaryFolder folder_;
    const std::string sheet_ = folder_ / "sheet.svg";
};

// Outside the design only black ink (no four-colour marks, ticks, symbol or number), and solid
// black at every mark, in every dark module of the symbol and at the number.
void expectMarkingsInBlackAlone(const PressPlates& plates, const cli::SvgSheet& written) {
    EXPECT_EQ(colourantList(plates.colourants()), "Black Cyan Magenta Yellow ");
    const double designFrom = kOrigin - 2, designTo = kOrigin + 102;
    for (const char* process : {"Cyan", "Magenta", "Yellow"}) {
        std::size_t outside = 0;
        const Plate& plate = plates.plate(process);
        for (int y = 0; y < plate.height(); ++y)
            for (int x = 0; x < plate.width(); ++x)
                outside += plate.ink(x, y) > 0 &&
                           !(x > designFrom && x < designTo && y > designFrom && y < designTo);
        EXPECT_EQ(outside, 0u) << process << " ink outside the design";
    }
    const Plate& black = plates.plate("Black");
    const point_list marks = cli::markPoints(written);
    ASSERT_EQ(marks.size(), 4u);
    for (const point& mark : marks) EXPECT_EQ(black.inkAt(mark.x, mark.y), 255) << mark;
    const std::optional<cli::SheetLayer> qr = written.qrLayer();
    ASSERT_TRUE(qr);
    std::size_t symbolInk = 0, symbolArea = 0;
    for (const cli::PlacedShape& module : written.shapesOn(*qr)) {
        const Geom::OptRect box = module.outline.boundsFast();
        ASSERT_TRUE(box);
        ++symbolArea;
        symbolInk += black.inkAt(box->midpoint()[Geom::X], -box->midpoint()[Geom::Y]) == 255;
    }
    EXPECT_GT(symbolArea, 100u);
    EXPECT_EQ(symbolInk, symbolArea) << "dark modules without black ink";
    const pugi::xml_node number = qr->node.child("text");
    const double numberX = number.attribute("x").as_double();
    const double numberY = number.attribute("y").as_double();
    std::size_t numberInk = 0;
    for (double y = numberY - 7; y < numberY; ++y)
        for (double x = numberX; x < numberX + 40; ++x) numberInk += black.inkAt(x, y) == 255;
    EXPECT_GT(numberInk, 20u) << "the job number is not in black ink";
}

TEST_F(PrintPlates, MarksTicksQrAndNumberPrintOnTheBlackPlateAloneAndTheDesignAsDrawn) {
    const std::string pdf = printed("run", {}, "job");
    const PressPlates plates = separatePdf(pdf, kDpi);
    const cli::SvgSheet written =
        cli::SvgSheet::fromText(readAll(folder_ / "job/sheet.svg"), "job");
    expectMarkingsInBlackAlone(plates, written);
    // The design's colours are those of the artwork drawn alone, plate for plate.
    const std::string alone = folder_ / "design.pdf";
    writeAll(alone,
             cli::renderPdf(written.artworkText(), written.page(), folder_ / "job/sheet.svg"));
    const PressPlates design = separatePdf(alone, kDpi);
    for (const char* process : {"Cyan", "Magenta", "Yellow"}) {
        EXPECT_GT(plates.plate(process).inkedPixels(), 200u) << process;
        EXPECT_EQ(plates.plate(process).differingPixels(design.plate(process)), 0u) << process;
    }
    ASSERT_EQ(inkCoverage(pdf).size(), 1u);
    EXPECT_GT(inkCoverage(pdf).front().black, 0);
}

// Where anything on the page is transparent the page is blended: in the press's inks, never in
// RGB, which would turn the black ink back into a four-colour mix.
TEST_F(PrintPlates, ATranslucentDesignLeavesTheMarkingsInBlackAlone) {
    writeAll(sheet_, sheetText(kDesign + kTranslucentBar));
    const PressPlates plates = separatePdf(printed("run", {}, "job"), kDpi);
    expectMarkingsInBlackAlone(plates,
                               cli::SvgSheet::fromText(readAll(folder_ / "job/sheet.svg"), "job"));
    EXPECT_GT(plates.plate("Cyan").inkAt(kOrigin + 75, kOrigin + 7), 0) << "the bar is missing";
}

struct SpotCase {
    const char* verb;
    std::vector<std::string> options;
    const char* cutSpot;
    const char* creaseSpot;
};

TEST_F(PrintPlates, CutSpotPutsTheCutAndCreaseLinesOnSpotPlatesOfTheirOwnOverprinting) {
    const SpotCase cases[] = {
        {"run", {"--cut-spot"}, "CutContour", "Crease"},
        {"pdf", {"--cut-spot"}, "CutContour", "Crease"},
        {"pdf",
         {"--cut-spot-name", "Thru-cut", "--crease-spot-name", "Rillung"},
         "Thru-cut",
         "Rillung"},
    };
    int n = 0;
    for (const SpotCase& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.options.front());
        const std::string name = "out" + std::to_string(n++);
        const PressPlates without = separatePdf(printed(c.verb, {}, name + "-plain"), kDpi);
        const PressPlates with = separatePdf(printed(c.verb, c.options, name), kDpi);
        EXPECT_EQ(colourantList(without.colourants()), "Black Cyan Magenta Yellow ");
        EXPECT_TRUE(with.has(c.cutSpot) && with.has(c.creaseSpot))
            << colourantList(with.colourants());
        EXPECT_EQ(with.colourants().size(), 6u) << colourantList(with.colourants());
        expectExactlyTheLine(with.plate(c.cutSpot), kCutCorners, c.cutSpot);
        expectExactlyTheLine(with.plate(c.creaseSpot), kCrease, c.creaseSpot);
        // Overprinting: the red square under the cut line keeps its ink on every plate.
        for (const char* process : {"Cyan", "Magenta", "Yellow", "Black"})
            EXPECT_EQ(with.plate(process).differingPixels(without.plate(process)), 0u) << process;
    }
}

TEST_F(PrintPlates, SpotNamesThatMakeNoPlateOfTheirOwnAreRefused) {
    const std::vector<std::vector<std::string>> refused = {
        {"pdf", "--cut-spot-name", ""},
        {"pdf", "--cut-spot-name", "Magenta"},
        {"pdf", "--crease-spot-name", "all"},
        {"pdf", "--cut-spot-name", "Score", "--crease-spot-name", "score"},
        {"marks", "--cut-spot"},
        {"cut", "--cut-spot"},
    };
    for (std::vector<std::string> arguments : refused) {
        arguments.insert(arguments.begin() + 1, sheet_);
        const ProgramResult result = runProgram(arguments);
        EXPECT_EQ(result.status, 2)
            << arguments[2] << " " << arguments.back() << ": " << result.err;
    }
    // A sheet with no line to cut has nothing for the RIP's cutter: no file without the lines.
    const std::string bare = folder_ / "bare.svg";
    writeAll(bare, svgDocument(layer("Design", kDesign), kRoomyPointPage));
    const ProgramResult nothing = runProgram({"pdf", bare, "--cut-spot"});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_FALSE(exists(folder_ / "bare.pdf"));
}

}  // namespace
}  // namespace tarnis::test
