// Customers' files as they come: every page of a PDF imposed as a design of its own (or the one
// chosen), and what would print other than the customer made it told on standard error: a font
// that is not installed, with the one printed in its place, and artwork clipped at its page edge,
// with how far. Checked from the outputs: the summary, the sheets' uses and cut lines, and peers
// (fc-match for the substitute, rsvg-convert for how far text reaches).
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "print_support.h"
#include "program_support.h"
#include "svg_sheet.h"
#include "svg_units.h"

namespace tarnis {
namespace {

using test::readAll;
using test::TemporaryFolder;
using Json = nlohmann::json;

const std::string kFixtures = std::string(TARNIS_CLI_FIXTURES) + "/impose/";

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// What a command prints, without its final line break.
std::string commandOutput(const std::string& command) {
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// A PDF as a customer's editor exports a folded flyer: page 1 a 30 mm square page with a disc,
// page 2 a 40 x 20 mm page with a bar, or blank as a back page may be.
void writeTwoPagePdf(const std::string& path, bool blankBack = false) {
    const double mm = mmToPoints(1);
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_pdf_surface_create(path.c_str(), 30 * mm, 30 * mm), cairo_surface_destroy);
    const std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()),
                                                          cairo_destroy);
    cairo_arc(cr.get(), 15 * mm, 15 * mm, 14 * mm, 0, 2 * M_PI);
    cairo_fill(cr.get());
    cairo_show_page(cr.get());
    cairo_pdf_surface_set_size(surface.get(), 40 * mm, 20 * mm);
    if (!blankBack) {
        cairo_rectangle(cr.get(), 2 * mm, 2 * mm, 36 * mm, 16 * mm);
        cairo_fill(cr.get());
    }
    cairo_show_page(cr.get());
    cairo_surface_finish(surface.get());
}

TEST(CustomerFilesPages, EveryPageOfAPdfIsADesignUnlessOneIsChosen) {
    TemporaryFolder folder;
    const std::string pdf = folder / "flyer.pdf";
    writeTwoPagePdf(pdf);
    struct Case {
        std::string design;
        std::vector<int> pages;  // the designs imposed, by page
        int copies;
    };
    const Case cases[] = {
        {pdf + ":3", {1, 2}, 3},
        {pdf + "#2:4", {2}, 4},
        {pdf + "#1", {1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        const std::string out = folder / ("out-" + std::to_string(&c - cases));
        const test::ProgramResult result =
            test::runProgram({"impose", c.design, "--sheet", "A5", "--out", out});
        ASSERT_EQ(result.status, 0) << result.err;
        const Json summary = Json::parse(readAll(out + "/sheet.json"));
        ASSERT_EQ(summary["designs"].size(), c.pages.size()) << summary.dump();
        std::string sheets;
        for (int s = 1; test::exists(out + "/sheet-" + std::to_string(s) + ".svg"); ++s)
            sheets += readAll(out + "/sheet-" + std::to_string(s) + ".svg");
        for (std::size_t d = 0; d < c.pages.size(); ++d) {
            const Json& design = summary["designs"][d];
            EXPECT_EQ(design["file"], pdf);
            EXPECT_EQ(design["page"], c.pages[d]);
            EXPECT_EQ(design["copies"], c.copies);
            // Its cut line is around that page's own artwork: the disc, or the wider bar.
            const double width = design["width_mm"], height = design["height_mm"];
            if (c.pages[d] == 1)
                EXPECT_NEAR(width, height, 0.5);
            else
                EXPECT_NEAR(width - height, 20, 0.5);
            EXPECT_EQ(occurrences(sheets, "#design-" + std::to_string(d + 1) + "\""),
                      static_cast<std::size_t>(c.copies));
            EXPECT_NE(result.out.find(std::to_string(c.copies) + " x " + pdf + " page " +
                                      std::to_string(c.pages[d])),
                      std::string::npos)
                << result.out;
        }
    }
}

TEST(CustomerFilesPages, APageThatIsNoneOrBlankIsRefusedBeforeAnythingIsWritten) {
    TemporaryFolder folder;
    const std::string pdf = folder / "flyer.pdf", blankBack = folder / "blank-back.pdf";
    writeTwoPagePdf(pdf);
    writeTwoPagePdf(blankBack, true);
    struct Case {
        std::string design, message;
    };
    const Case cases[] = {
        {blankBack + ":5", blankBack + " page 2: nothing is drawn"},
        {pdf + "#3:10", pdf + " has 2 pages: there is no page 3"},
        {pdf + "#0", "the page after the # is a number from 1"},
        {kFixtures + "badge.svg#2", "only a PDF has pages to choose from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        const std::string out = folder / "out";
        const test::ProgramResult result =
            test::runProgram({"impose", c.design, "--sheet", "A5", "--out", out});
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(test::exists(out));
    }
}

// A design of a 40 x 20 mm page (user units millimetres) with one line of text.
std::string textDesign(const std::string& family, double fontSize, const std::string& words,
                       double pageWidth = 40) {
    const std::string w = std::to_string(pageWidth);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
           "mm\" height=\"20mm\" viewBox=\"0 0 " + w +
           " 20\"><rect x=\"1\" y=\"1\" width=\"6\" height=\"6\"/>"
           "<text x=\"2\" y=\"14\" style=\"font-family:" +
           family + ";font-size:" + std::to_string(fontSize) + "px\">" + words + "</text></svg>";
}

// How far the text design's ink reaches beyond its 40 mm page on the right, as rsvg-convert draws
// it on a page wide enough for all of it.
double inkBeyondRight(const TemporaryFolder& folder, const std::string& family, double size,
                      const std::string& words) {
    const std::string svg = folder / "wide.svg", png = folder / "wide.png";
    test::writeAll(svg, textDesign(family, size, words, 400));
    // 254 dpi: ten pixels a millimetre.
    if (std::system(("rsvg-convert -d 254 -p 254 -o '" + png + "' '" + svg + "'").c_str()) != 0)
        return -1;
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> image(
        cairo_image_surface_create_from_png(png.c_str()), cairo_surface_destroy);
    const int width = cairo_image_surface_get_width(image.get());
    const int height = cairo_image_surface_get_height(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    const unsigned char* data = cairo_image_surface_get_data(image.get());
    int right = -1;
    for (int y = 0; y < height; ++y)
        for (int x = right + 1; x < width; ++x)
            if (data[y * stride + x * 4 + 3] != 0) right = x;  // alpha of ARGB32
    return (right + 1) / 10.0 - 40;
}

// The number before " mm on the right" in a message, or -1.
double reportedRight(const std::string& message) {
    const std::size_t at = message.find(" mm on the right");
    if (at == std::string::npos) return -1;
    const std::size_t start = message.find_last_of(" (", at - 1) + 1;
    return std::stod(message.substr(start, at - start));
}

TEST(CustomerFilesPages, MissingFontsAndArtworkBeyondThePageAreToldAndTheSheetIsMade) {
    TemporaryFolder folder;
    const std::string missing = "Nonexistent Font Family";
    const std::string substitute = commandOutput("fc-match -f '%{family[0]}' '" + missing + "'");
    ASSERT_FALSE(substitute.empty());
    const std::string wide = "Wider than its own page";
    struct Case {
        std::string name, svg;
        bool fontTold, clippedTold;
    };
    const Case cases[] = {
        {"fits.svg", textDesign("DejaVu Sans", 4, "Fits"), false, false},
        {"quoted.svg", textDesign("'" + missing + "', sans-serif", 4, "Fits"), true, false},
        {"wide.svg", textDesign("DejaVu Sans", 8, wide), false, true},
        {"both.svg", textDesign(missing, 8, wide), true, true},
        // Text in no font of its own, or nothing but blanks in a missing one: nothing to name.
        {"plain.svg", textDesign("serif", 4, "Fits"), false, false},
        {"blank.svg", textDesign(missing, 4, "  "), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string design = folder / c.name, out = folder / ("out-" + c.name);
        test::writeAll(design, c.svg);
        const test::ProgramResult result =
            test::runProgram({"impose", design + ":2", "--sheet", "A5", "--out", out});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(test::exists(out + "/sheet-1.svg"));
        const std::string fontMessage = "tarnis impose: warning: " + design + ": the font \"" +
                                        missing + "\" is not installed: its text is printed in \"" +
                                        substitute + "\" instead";
        EXPECT_EQ(result.err.find(fontMessage) != std::string::npos, c.fontTold) << result.err;
        const std::size_t clipped = result.err.find("clipped at the page edge");
        EXPECT_EQ(clipped != std::string::npos, c.clippedTold) << result.err;
        if (!c.fontTold && !c.clippedTold) EXPECT_EQ(result.err, "");
        if (c.clippedTold) {
            EXPECT_NE(result.err.find("tarnis impose: warning: " + design +
                                      ": its artwork reaches beyond its page ("),
                      std::string::npos)
                << result.err;
            const std::string family = c.fontTold ? missing : "DejaVu Sans";
            EXPECT_NEAR(reportedRight(result.err), inkBeyondRight(folder, family, 8, wide), 0.5)
                << result.err;
        }
    }
}

// A PDF as an office program writes one: a 100 x 60 pt page whose line of text, in a font it
// names but does not embed, runs past the page's right edge.
std::string pdfWithFontNotEmbedded(const std::string& font) {
    const std::string content = "BT /F1 24 Tf 10 20 Td (Wider than its page) Tj ET 0 0 10 10 re f";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 60] /Resources << /Font << /F1 5 0 R "
        ">> >> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /" + font + " >>"};
    return test::pdfOf(objects);
}

TEST(CustomerFilesPages, APdfFontNotEmbeddedNorInstalledIsNamedWithItsPage) {
    TemporaryFolder folder;
    const std::string pdf = folder / "letter.pdf";
    test::writeAll(pdf, pdfWithFontNotEmbedded("Frutiger-Roman"));
    const test::ProgramResult result =
        test::runProgram({"impose", pdf + ":2", "--sheet", "A5", "--out", folder / "out"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(test::exists(folder / "out/sheet-1.svg"));
    EXPECT_NE(result.err.find("tarnis impose: warning: " + pdf +
                              " page 1: the font \"Frutiger-Roman\" is not embedded and not "
                              "installed: its text is printed in \""),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(pdf + " page 1: its artwork reaches beyond its page ("),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(" mm on the right): clipped at the page edge"), std::string::npos)
        << result.err;
}

}  // namespace
}  // namespace tarnis
