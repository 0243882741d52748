// The print PDF of an imposed sheet as a press sees it: a customer's PDF placed as it is, so
// that Ghostscript's separations show exactly the plates its page asks for (no process colours
// under black text, its spot colour on a plate of its own, its cut line on none); pictures
// embedded once however often they are placed, at their own size; and a PDF design's copy beside
// the sheet refused by `run` and `pdf`, before any number is spent, once it is gone or changed.
#include <cairo.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "press_plates.h"
#include "print_support.h"
#include "program_support.h"

namespace tarnis {
namespace {

using test::pdfOf;
using test::readAll;
using test::TemporaryFolder;
using test::writeAll;

std::string number(double value) {
    std::ostringstream text;
    text.precision(4);
    text << std::fixed << value;
    return text.str();
}

std::string streamObject(const std::string& dictionary, const std::string& content) {
    return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" +
           content + "\nendstream";
}

// The customer's page, 170 x 113 pt: a 100 % cyan block on the left, black text and a block of
// the spot colour "BrandGreen" on the right, its cut line stroked in CutContour 3 pt inside the
// page edge, and a black block wholly outside the page (which the page's box clips away).
constexpr double kWidth = 170, kHeight = 113;
struct Area {
    double left, top, right, bottom;  // the design's points, y down from its top left
};
constexpr Area kCyanBlock{10, 10, 70, 103};
constexpr Area kText{80, 15, 150, 45};
constexpr Area kSpotBlock{80, 65, 150, 98};

std::string customerPdf() {
    auto box = [](const Area& a) {
        return number(a.left) + " " + number(kHeight - a.bottom) + " " + number(a.right - a.left) +
               " " + number(a.bottom - a.top) + " re f\n";
    };
    const std::string content = "1 0 0 0 k " + box(kCyanBlock) + "0 0 0 1 k BT /F1 30 Tf 84 " +
                                number(kHeight - 40) + " Td (Hi K) Tj ET\n" + "/Brand cs 1 scn " +
                                box(kSpotBlock) + "0 0 0 1 k -40 20 30 60 re f\n" +
                                "/Cut CS 1 SCN 1 w 3 3 " + number(kWidth - 6) + " " +
                                number(kHeight - 6) + " re S\n";
    auto separation = [](const std::string& name, const std::string& cmyk) {
        return "[/Separation /" + name +
               " /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [" + cmyk +
               "] /N 1 >>]";
    };
    return pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(kWidth) + " " +
                      number(kHeight) +
                      "] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont "
                      "/Helvetica >> >> /ColorSpace << /Brand " +
                      separation("BrandGreen", "0.8 0 1 0") + " /Cut " +
                      separation("CutContour", "0 1 0 0") + " >> >> /Contents 4 0 R >>",
                  streamObject("", content)});
}

// A copy's place on the sheet as the sheet's <use> says: translated, then turned.
struct CopyPlace {
    double x = 0, y = 0, degrees = 0;

    // A point of the design (its points, y down) on the page (points, y down).
    point onPage(double dx, double dy) const {
        const double a = degrees * M_PI / 180;
        return {x + dx * std::cos(a) - dy * std::sin(a), y + dx * std::sin(a) + dy * std::cos(a)};
    }
};

std::vector<CopyPlace> copyPlaces(const std::string& sheetPath) {
    pugi::xml_document document;
    document.load_file(sheetPath.c_str());
    std::vector<CopyPlace> places;
    for (const pugi::xpath_node& use :
         document.select_nodes("//use[starts-with(@xlink:href, '#design-')]")) {
        CopyPlace place;
        const std::string transform = use.node().attribute("transform").value();
        std::sscanf(transform.c_str(), "translate(%lf,%lf) rotate(%lf)", &place.x, &place.y,
                    &place.degrees);
        places.push_back(place);
    }
    return places;
}

// The most ink a plate carries over an area of the design in one copy, the area shrunk by
// `inset` points so that its edges' anti-aliasing is left out.
int mostInk(const test::Plate& plate, const CopyPlace& copy, const Area& area, double inset = 3) {
    int most = 0;
    for (double dy = area.top + inset; dy <= area.bottom - inset; dy += 0.5)
        for (double dx = area.left + inset; dx <= area.right - inset; dx += 0.5) {
            const point p = copy.onPage(dx, dy);
            most = std::max(most, plate.inkAt(p.x, p.y));
        }
    return most;
}

// Every copy shows the customer's colours on the plates the page asks for and on no other; with
// `clearAround`, the page's surroundings are known to be empty, and the art drawn beyond its
// left edge must not show there.
void expectCustomerPlates(const std::string& pdf, const std::vector<CopyPlace>& copies,
                          bool clearAround = false) {
    const test::PressPlates plates = test::separatePdf(pdf, 144);
    const std::vector<std::string> colourants = plates.colourants();
    ASSERT_TRUE(plates.has("BrandGreen")) << testing::PrintToString(colourants);
    for (const std::string& name : colourants)
        EXPECT_TRUE(name == "Cyan" || name == "Magenta" || name == "Yellow" || name == "Black" ||
                    name == "BrandGreen" || (name == "CutContour" && plates.plate(name).blank()))
            << name << " has ink";
    ASSERT_FALSE(copies.empty());
    const std::string process[] = {"Cyan", "Magenta", "Yellow", "Black", "BrandGreen"};
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE("copy " + std::to_string(i + 1));
        const CopyPlace& copy = copies[i];
        for (const std::string& name : process) {
            const test::Plate& plate = plates.plate(name);
            EXPECT_EQ(mostInk(plate, copy, kCyanBlock) > 250, name == "Cyan") << name;
            EXPECT_EQ(mostInk(plate, copy, kCyanBlock) == 0, name != "Cyan") << name;
            EXPECT_EQ(mostInk(plate, copy, kText, 0) > 200, name == "Black") << name;
            EXPECT_EQ(mostInk(plate, copy, kText, 0) == 0, name != "Black") << name;
            EXPECT_EQ(mostInk(plate, copy, kSpotBlock) > 250, name == "BrandGreen") << name;
            EXPECT_EQ(mostInk(plate, copy, kSpotBlock) == 0, name != "BrandGreen") << name;
            // The cut line, 3 pt inside the page's left edge.
            EXPECT_EQ(mostInk(plate, copy, {2, 20, 4, 90}, 0), 0) << name;
            if (clearAround) EXPECT_EQ(mostInk(plate, copy, {-30, 25, -12, 85}, 0), 0) << name;
        }
    }
}

struct Job {
    TemporaryFolder folder;
    std::string imposed = folder / "imposed", run = folder / "run",
                counter = folder / "counter.ini";

    test::ProgramResult impose(const std::vector<std::string>& designs,
                               const std::string& sheet = "A4") {
        std::vector<std::string> arguments = {"impose"};
        arguments.insert(arguments.end(), designs.begin(), designs.end());
        arguments.insert(arguments.end(), {"--sheet", sheet, "--out", imposed});
        return test::runProgram(arguments);
    }
    test::ProgramResult runSheet() {
        std::filesystem::create_directories(run);
        if (!test::exists(counter)) writeAll(counter, "[TARNISAIOP]\r\nQRCODE=100\r\n");
        return test::runProgram(
            {"run", imposed + "/sheet-1.svg", "--out", run, "--counter", counter});
    }
};

TEST(PdfDesignPrint, KeepsTheCustomersPlatesAndLeavesItsCutLineOff) {
    Job job;
    writeAll(job.folder / "label.pdf", customerPdf());
    const test::ProgramResult imposed = job.impose({job.folder / "label.pdf:3"});
    ASSERT_EQ(imposed.status, 0) << imposed.err;
    EXPECT_EQ(readAll(job.imposed + "/sheet-design-1.pdf"), customerPdf());
    EXPECT_NE(imposed.out.find("/sheet-design-1.pdf: the copy of " + job.folder / "label.pdf"),
              std::string::npos)
        << imposed.out;
    const test::ProgramResult ran = job.runSheet();
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<CopyPlace> copies = copyPlaces(job.imposed + "/sheet-1.svg");
    EXPECT_EQ(copies.size(), 3u);
    expectCustomerPlates(job.run + "/sheet-1.pdf", copies);
}

// The sheet that `run` writes into another folder gets the design's copy beside it, so that it
// prints again from there; a file of that name holding another design is not replaced, and no
// number is spent.
TEST(PdfDesignPrint, RunPutsTheDesignCopyBesideTheSheetItWrites) {
    Job job;
    writeAll(job.folder / "label.pdf", customerPdf());
    ASSERT_EQ(job.impose({job.folder / "label.pdf:2"}).status, 0);
    const test::ProgramResult ran = job.runSheet();
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find(job.run + "/sheet-design-1.pdf"), std::string::npos) << ran.out;
    EXPECT_EQ(readAll(job.run + "/sheet-design-1.pdf"), customerPdf());
    const test::ProgramResult again =
        test::runProgram({"pdf", job.run + "/sheet-1.svg", "-o", job.folder / "again.pdf"});
    EXPECT_EQ(again.status, 0) << again.err;

    const std::string counted = readAll(job.counter);
    const std::string other = job.folder / "other";
    std::filesystem::create_directories(other);
    writeAll(other + "/sheet-design-1.pdf", "%PDF-1.4 another job's design\n");
    const test::ProgramResult refused = test::runProgram(
        {"run", job.imposed + "/sheet-1.svg", "--out", other, "--counter", job.counter});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("no job number spent"), std::string::npos) << refused.err;
    EXPECT_EQ(readAll(job.counter), counted);
    EXPECT_EQ(test::namesIn(other), std::vector<std::string>{"sheet-design-1.pdf"});
}

// A sheet whose copies were moved and turned by hand prints them where they now stand.
TEST(PdfDesignPrint, PlacesTurnedCopiesWhereTheSheetSays) {
    Job job;
    writeAll(job.folder / "label.pdf", customerPdf());
    ASSERT_EQ(job.impose({job.folder / "label.pdf:2"}).status, 0);
    std::string sheet = readAll(job.imposed + "/sheet-1.svg");
    const std::vector<CopyPlace> moved = {{300, 200, 90}, {150, 450, 0}};
    std::size_t at = 0;
    for (const CopyPlace& place : moved) {
        at = sheet.find("transform=\"translate(", at);
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = sheet.find('"', at + 11);
        sheet.replace(at, end + 1 - at,
                      "transform=\"translate(" + number(place.x) + "," + number(place.y) + ")" +
                          (place.degrees != 0 ? " rotate(" + number(place.degrees) + ")" : "") +
                          "\"");
        ++at;
    }
    writeAll(job.imposed + "/moved.svg", sheet);
    const test::ProgramResult printed =
        test::runProgram({"pdf", job.imposed + "/moved.svg", "-o", job.folder / "moved.pdf"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    expectCustomerPlates(job.folder / "moved.pdf", moved, true);
}

// A copy whose place the program does not write (a matrix, as an editor may save it) is printed
// through the sheet's drawing, as are the copies after it; the others are still placed as forms.
TEST(PdfDesignPrint, PrintsCopiesEditedIntoAnotherShapeAsTheSheetDrawsThem) {
    Job job;
    writeAll(job.folder / "label.pdf", customerPdf());
    ASSERT_EQ(job.impose({job.folder / "label.pdf:3"}).status, 0);
    const std::vector<CopyPlace> copies = copyPlaces(job.imposed + "/sheet-1.svg");
    ASSERT_EQ(copies.size(), 3u);
    std::string sheet = readAll(job.imposed + "/sheet-1.svg");
    const std::size_t second = sheet.find("transform=\"translate(", sheet.find("#design-1\""));
    const std::size_t from = sheet.find("transform=\"translate(", second + 1);
    ASSERT_NE(from, std::string::npos);
    const double turn = copies[1].degrees * M_PI / 180;
    const double cosine = std::cos(turn), sine = std::sin(turn);
    sheet.replace(from, sheet.find('"', from + 11) + 1 - from,
                  "transform=\"matrix(" + number(cosine) + " " + number(sine) + " " +
                      number(-sine) + " " + number(cosine) + " " + number(copies[1].x) + " " +
                      number(copies[1].y) + ")\"");
    writeAll(job.imposed + "/edited.svg", sheet);
    const test::ProgramResult printed =
        test::runProgram({"pdf", job.imposed + "/edited.svg", "-o", job.folder / "edited.pdf"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const test::PrintedPage page(job.folder / "edited.pdf", 72, job.folder.path());
    for (const CopyPlace& copy : copies) {
        const test::Rgb cyan = page.at(copy.onPage(40, 56));
        EXPECT_TRUE(cyan.r < 60 && cyan.g > 120 && cyan.b > 180) << cyan;
        const test::Rgb spot = page.at(copy.onPage(120, 80));
        EXPECT_TRUE(spot.r < 150 && spot.g > 100 && spot.b < 150) << spot;  // BrandGreen
    }
}

// A copy moved by hand onto a registration mark is still seen there: the zones' check draws
// every copy that comes near them.
TEST(PdfDesignPrint, ACopyMovedOntoAMarkIsRefusedBeforeANumberIsSpent) {
    Job job;
    writeAll(job.folder / "label.pdf", customerPdf());
    ASSERT_EQ(job.impose({job.folder / "label.pdf:2"}).status, 0);
    std::string sheet = readAll(job.imposed + "/sheet-1.svg");
    const std::size_t first = sheet.find("transform=\"translate(", sheet.find("#design-1\""));
    const std::size_t from = sheet.find("transform=\"translate(", first + 1);
    ASSERT_NE(from, std::string::npos);
    sheet.replace(from, sheet.find('"', from + 11) + 1 - from, "transform=\"translate(10,10)\"");
    writeAll(job.imposed + "/sheet-1.svg", sheet);
    const test::ProgramResult ran = job.runSheet();
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("top-left registration mark"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("no job number spent"), std::string::npos) << ran.err;
    EXPECT_EQ(readAll(job.counter), "[TARNISAIOP]\r\nQRCODE=100\r\n");
}

// A picture of `width` x `height` pixels, a gradient from `red`'s colour, as a PNG file.
void writePicture(const std::string& path, int width, int height, double red) {
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                                     &cairo_destroy);
    const std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)> gradient(
        cairo_pattern_create_linear(0, 0, width, height), &cairo_pattern_destroy);
    cairo_pattern_add_color_stop_rgb(gradient.get(), 0, red, 0.3, 0.9);
    cairo_pattern_add_color_stop_rgb(gradient.get(), 1, 0.1, 0.8, red);
    cairo_set_source(context.get(), gradient.get());
    cairo_paint(context.get());
    EXPECT_EQ(cairo_surface_write_to_png(surface.get(), path.c_str()), CAIRO_STATUS_SUCCESS);
}

// The customer's page as a JPEG, drawn by Ghostscript at 72 dpi.
void writeJpeg(const std::string& path, const std::string& folder) {
    writeAll(folder + "/page.pdf", customerPdf());
    const test::press_detail::CommandOutput made = test::press_detail::runCommand(
        "gs -q -dSAFER -sDEVICE=jpeg -r72 -o '" + path + "' '" + folder + "/page.pdf' 2>&1");
    EXPECT_TRUE(made.succeeded) << made.text;
}

// Each drawing of an image in a PDF, as pdfimages lists them: the image object and its pixels.
struct ImageDrawing {
    int object = 0, width = 0, height = 0;
};
std::vector<ImageDrawing> imageDrawings(const std::string& pdf) {
    const test::press_detail::CommandOutput listed =
        test::press_detail::runCommand("pdfimages -list '" + pdf + "' 2>&1");
    EXPECT_TRUE(listed.succeeded) << listed.text;
    std::vector<ImageDrawing> drawings;
    std::istringstream lines(listed.text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
        if (fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >>
                interp >> object &&
            type == "image")
            drawings.push_back({std::stoi(object), std::stoi(width), std::stoi(height)});
    }
    return drawings;
}

// PNGs and a JPEG, many copies each: each image object once, at the file's own pixels, and the
// JPEG as its own bytes.
TEST(PicturePrint, EmbedsEachPictureOnceAtItsOwnSize) {
    Job job;
    writePicture(job.folder / "a.png", 591, 413, 0.9);
    writePicture(job.folder / "b.png", 300, 200, 0.2);
    writeJpeg(job.folder / "c.jpg", job.folder.path());
    const test::ProgramResult imposed =
        job.impose({job.folder / "a.png:14", job.folder / "b.png:9", job.folder / "c.jpg:4"}, "A3");
    ASSERT_EQ(imposed.status, 0) << imposed.err;
    const test::ProgramResult ran = job.runSheet();
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<ImageDrawing> drawings = imageDrawings(job.run + "/sheet-1.pdf");
    EXPECT_EQ(drawings.size(), 27u);
    std::map<int, std::set<std::pair<int, int>>> sizes;
    for (const ImageDrawing& d : drawings) sizes[d.object].insert({d.width, d.height});
    ASSERT_EQ(sizes.size(), 3u);
    std::set<std::pair<int, int>> all;
    for (const auto& [object, seen] : sizes) {
        EXPECT_EQ(seen.size(), 1u) << "object " << object;
        all.insert(seen.begin(), seen.end());
    }
    EXPECT_EQ(all.count({591, 413}), 1u);
    EXPECT_EQ(all.count({300, 200}), 1u);
    // pdfimages -j writes a JPEG image's stream as it is in the PDF.
    const std::string images = job.folder / "images";
    std::filesystem::create_directory(images);
    ASSERT_TRUE(test::press_detail::runCommand("pdfimages -j '" + job.run + "/sheet-1.pdf' '" +
                                               images + "/image'")
                    .succeeded);
    const std::string jpeg = readAll(job.folder / "c.jpg");
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(images))
        found = found || readAll(entry.path().string()) == jpeg;
    EXPECT_TRUE(found) << "the JPEG's bytes are not in the PDF";
}

struct LostCopyCase {
    const char* name;
    const char* verb;
    bool removed;  // else changed
};

void PrintTo(const LostCopyCase& c, std::ostream* out) {
    *out << c.name;
}

class LostDesignCopy : public testing::TestWithParam<LostCopyCase> {};

// The copy is what the sheet was made from: gone or changed, nothing is printed, nothing
// written, no number spent, and the message names the copy and says what to do.
TEST_P(LostDesignCopy, IsRefusedBeforeAnyNumberIsSpent) {
    Job job;
    writeAll(job.folder / "label.pdf", customerPdf());
    ASSERT_EQ(job.impose({job.folder / "label.pdf:2"}).status, 0);
    const std::string copy = job.imposed + "/sheet-design-1.pdf";
    if (GetParam().removed)
        std::filesystem::remove(copy);
    else
        writeAll(copy, customerPdf() + "% edited\n");
    writeAll(job.counter, "[TARNISAIOP]\r\nQRCODE=100\r\n");
    std::filesystem::create_directories(job.run);
    const test::ProgramResult refused =
        std::string(GetParam().verb) == "run"
            ? job.runSheet()
            : test::runProgram({"pdf", job.imposed + "/sheet-1.svg", "-o", job.run + "/out.pdf"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("sheet-design-1.pdf"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(GetParam().removed ? "is gone" : "has changed"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("impose the designs again"), std::string::npos) << refused.err;
    EXPECT_EQ(readAll(job.counter), "[TARNISAIOP]\r\nQRCODE=100\r\n");
    EXPECT_TRUE(test::namesIn(job.run).empty());
}

INSTANTIATE_TEST_SUITE_P(, LostDesignCopy,
                         testing::Values(LostCopyCase{"run_removed", "run", true},
                                         LostCopyCase{"run_changed", "run", false},
                                         LostCopyCase{"pdf_removed", "pdf", true},
                                         LostCopyCase{"pdf_changed", "pdf", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnis
