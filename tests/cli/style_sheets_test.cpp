// Style sheets on a sheet, judged from the print as peers draw it: a customer's design keeps the
// look rsvg-convert gives it alone and styles nothing else (not another design, not the marks or
// the QR code, which zbarimg still reads), and a hand-laid sheet whose own style sheet would
// restyle the marks or the QR code is refused before anything is written or a number is spent.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "design_loading.h"
#include "print_support.h"
#include "program_support.h"

namespace tarnis {
namespace {

using test::PrintedPage;
using test::readAll;
using test::Rgb;
using test::TemporaryFolder;
using test::writeAll;

// Each channel may be off by up to 40 of 255: 215 passes for 255 and 214 does not. The colours
// expected of the designs below differ from one another by at least 238 in some channel (red and
// the yellow #ffee00 in green), so a design drawn in another's colour cannot pass. Raising the
// tolerance eats into that margin.
bool near(const Rgb& a, const Rgb& b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Every channel must be under 60, so this fails both for a mark that took a design's colour and
// for bare white paper where no mark was printed.
bool dark(const Rgb& c) {
    return c.r < 60 && c.g < 60 && c.b < 60;
}

// What zbarimg reads on the PDF's page drawn at 300 dpi ("" when it reads nothing).
std::string qrCodeRead(const std::string& pdf, const std::string& folder) {
    // The name has no extension because pdftoppm adds ".png" itself with -singlefile; the zbarimg
    // command below adds it back.
    const std::string png = folder + "/qr";
    // The paths go through the shell in single quotes, so they may contain spaces but not a single
    // quote.
    const std::string draw = "pdftoppm -r 300 -png -singlefile '" + pdf + "' '" + png + "'";
    // A failed drawing gives the same "" as a page on which no code is read.
    if (std::system(draw.c_str()) != 0) return "";
    const std::string read = "zbarimg --raw -q '" + png + ".png' 2>/dev/null";
    // pclose is the deleter, so the pipe is closed on every way out. unique_ptr does not call it
    // for a null pointer, and the read loop tests the pipe too, so a popen that fails simply
    // leaves the text empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(read.c_str(), "r"), ::pclose);
    std::string text;
    // A line longer than the buffer arrives in pieces of up to 255 characters, which the loop
    // joins again.
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Only line ends at the tail are removed. If the page held two codes, the line break between
    // them would remain and the text would not equal a single job number.
    return text;
}

// A design 20 mm square: a circle of 18 mm at its middle, styled by `css`.
std::string circleDesign(const std::string& css, const std::string& circleAttributes,
                         const std::string& defs = "") {
    // The viewBox matches the size in mm, so one user unit is 1 mm and (10, 10) is the middle of
    // the circle, where the tests take their sample. `css` and `circleAttributes` are inserted as
    // they are, so they must already be valid inside the SVG.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="20mm" height="20mm" viewBox="0 0 20 20">)" +
           defs + "<style>" + css + "</style><circle cx=\"10\" cy=\"10\" r=\"9\" " +
           circleAttributes + "/></svg>";
}

// Where each copy of each design went, from the summary: the design's top-left corner in mm.
std::multimap<int, std::pair<double, double>> copiesIn(const std::string& summary) {
    // Keyed by design number, with repeats allowed, so several copies of one design are each kept;
    // iteration goes by design number.
    std::multimap<int, std::pair<double, double>> copies;
    // The summary is searched as text, not parsed as JSON, so this depends on its exact spacing
    // and on the order design, x_mm, y_mm. Searching again from `at + 1` steps past the entry just
    // found.
    for (std::size_t at = summary.find("{\"design\": "); at != std::string::npos;
         at = summary.find("{\"design\": ", at + 1)) {
        int design = 0;
        double x = 0, y = 0;
        // sscanf must fill all three values; an entry that starts the same way but goes on
        // differently is left out, and the size check in the test then shows it missing.
        if (std::sscanf(summary.c_str() + at, "{\"design\": %d, \"x_mm\": %lf, \"y_mm\": %lf",
                        &design, &x, &y) == 3)
            copies.emplace(design, std::make_pair(x, y));
    }
    return copies;
}

std::string jobNumberIn(const std::string& report) {
    // Only the first mention counts. "job number " is 11 characters long and the number is taken
    // as the 8 after it; a report that ends sooner gives a shorter string, which the caller can
    // tell by its size.
    const std::size_t at = report.find("job number ");
    return at == std::string::npos ? "" : report.substr(at + 11, 8);
}

// The registration marks' centres on an A5 page, 9 mm in from each corner.
const std::pair<double, double> kA5MarkCentres[] = {{9, 9}, {139, 9}, {9, 201}, {139, 201}};

// Designs with clashing rules are placed on one sheet, and the sheet is then run to a PDF. The
// first two use the same class with different colours, and the last has rules for path, rect,
// circle and use, so a rule that escaped its design would show on a neighbour or on the marks.
TEST(StyleSheets, EachDesignKeepsItsStylesAndTheMarksAndQrCodeStayBlack) {
    struct DesignCase {
        const char* name;
        std::string svg;
        // Colour expected at the middle of the circle, both when the design is drawn alone and on
        // the finished sheet.
        Rgb colour;
    };
    // The order matters: paths are passed to the program in this order, and the summary's design
    // number N is looked up as element N - 1.
    const std::vector<DesignCase> designs = {
        {"red dots", circleDesign(".dot { fill: #ff0000 }", "class=\"dot\""), {255, 0, 0}},
        {"green dots, the same class",
         circleDesign(".dot { fill: #00ff00 }", "class=\"dot\""),
         {0, 255, 0}},
        {"an id selector", circleDesign("#big { fill: #0000ff }", "id=\"big\""), {0, 0, 255}},
        {"a gradient named by a rule, its stops coloured by a class",
         circleDesign(".g { fill: url(#paint) } .s { stop-color: #ff00ff }", "class=\"g\"",
                      R"(<defs><linearGradient id="paint"><stop class="s" offset="0"/>)"
                      R"(<stop class="s" offset="1"/></linearGradient></defs>)"),
         {255, 0, 255}},
        {"type selectors with !important",
         circleDesign("path, rect, circle, use { fill: #ffee00 !important; stroke: #ffee00 }",
                      "fill=\"#000000\" style=\"fill:#000000\""),
         {255, 238, 0}},
    };
    TemporaryFolder folder;
    std::vector<std::string> arguments = {"impose"};
    for (std::size_t i = 0; i < designs.size(); ++i) {
        // File names count from 1, as the design numbers in the summary do.
        const std::string path = folder / ("design-" + std::to_string(i + 1) + ".svg");
        writeAll(path, designs[i].svg);
        arguments.push_back(path);
        // The colour is the one rsvg-convert gives the design alone.
        const std::string alone = folder / "alone.pdf";
        // Fatal on failure, because alone.pdf is reused for every design and a stale drawing from
        // the previous one could otherwise be sampled.
        ASSERT_EQ(std::system(("rsvg-convert -f pdf -o '" + alone + "' '" + path + "'").c_str()),
                  0);
        // The page is the design itself, 20 mm square, so (10, 10) is the circle's centre, 9 mm
        // from its edge and clear of any blended edge pixels.
        const Rgb drawn = PrintedPage(alone, 100, folder.path()).atMm(10, 10);
        // This checks the table before the program is involved: a failure here means the expected
        // colour is not what rsvg-convert draws, not that imposing changed it.
        EXPECT_TRUE(near(drawn, designs[i].colour)) << designs[i].name << ": " << drawn;
    }
    // "--out" has to stay last in this list, since its value is the next argument pushed.
    for (const char* option : {"--sheet", "A5", "--rotate", "none", "--out"})
        arguments.push_back(option);
    arguments.push_back(folder / "imposed");
    const test::ProgramResult imposed = test::runProgram(arguments);
    ASSERT_EQ(imposed.status, 0) << imposed.err;
    const std::string sheet = folder / "imposed/sheet-1.svg";
    ASSERT_TRUE(test::exists(sheet)) << imposed.out;
    // With no style element left on the sheet, the colours can only come from the elements
    // themselves, and no rule remains that could match the marks or the QR code when they are
    // drawn.
    EXPECT_EQ(readAll(sheet).find("<style"), std::string::npos);

    // The folder for the run's output is made first, while the one for impose is left to the
    // program.
    ASSERT_EQ(::mkdir((folder / "run").c_str(), 0777), 0);
    // The counter lives in the temporary folder, so the number issued here touches no other
    // counter.
    const test::ProgramResult ran = test::runProgram(
        {"run", sheet, "--out", folder / "run", "--counter", folder / "counter.ini"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::string pdf = folder / "run/sheet-1.pdf";
    const PrintedPage printed(pdf, 100, folder.path());

    const auto copies = copiesIn(readAll(folder / "imposed/sheet.json"));
    // Fatal, because a summary that could not be read would give no copies and the loop below
    // would then check nothing.
    ASSERT_EQ(copies.size(), designs.size());
    for (const auto& [design, corner] : copies) {
        // Design numbers count from 1 and the vector from 0: design 3 is designs[2], the id
        // selector, expected blue.
        const DesignCase& expected = designs[static_cast<std::size_t>(design - 1)];
        // The corner is the design's top left, so adding 10 mm each way reaches the circle's
        // centre: a design placed at (20, 45) is sampled at (30, 55).
        const Rgb colour = printed.atMm(corner.first + 10, corner.second + 10);
        EXPECT_TRUE(near(colour, expected.colour)) << expected.name << ": " << colour;
    }
    for (const auto& [x, y] : kA5MarkCentres)
        EXPECT_TRUE(dark(printed.atMm(x, y)))
            << "mark at " << x << "," << y << ": " << printed.atMm(x, y);
    const std::string number = jobNumberIn(ran.out);
    // Without this check, a report with no number and a page with no readable code would both give
    // "" and the comparison below would pass.
    EXPECT_EQ(number.size(), 8u) << ran.out;
    EXPECT_EQ(qrCodeRead(pdf, folder.path()), number);
}

// A hand-laid A5 sheet: artwork of class st0, a cut line, and its own style sheet.
std::string handLaidSheet(const std::string& css) {
    // `css` goes in unescaped, which lets a case close the style element and open a second one.
    // One unit is 1 mm; the artwork covers 40 to 100 both ways and the cut line runs 5 mm outside
    // it, from 35 to 105.
    return test::svgDocument(
        "<style>" + css + "</style>" +
            test::layer("Art", R"(<rect class="st0" x="40" y="40" width="60" height="60"/>)") +
            test::layer(layer_title::cut, R"(<path d="M 35,35 H 105 V 105 H 35 Z"/>)"),
        R"(width="148mm" height="210mm" viewBox="0 0 148 210")");
}

// Each rule is tried with all four commands on one sheet and one counter file, so the checks after
// the inner loop cover what any of the four may have left behind.
TEST(StyleSheets, AHandLaidSheetWhoseRulesReachTheMarksIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* css;
        const char* namedRule;  // in the refusal
    };
    // A rule can reach the marks by element type, through an ancestor (opacity on svg), by
    // position or by an attribute such as an id prefix. Where a rule lists several selectors, the
    // refusal names just one: the first case expects "circle", not the whole list. The harmless
    // .st0 rule in the second case must not be the one blamed.
    const std::vector<Case> cases = {
        {"path, rect, circle, use { fill: #ffee00 !important; stroke: #ffee00 }", "\"circle\""},
        {".st0 { fill: #ff0000 } svg { opacity: 0.2 }", "\"svg\""},
        {"text { font-size: 40px }", "\"text\""},
        {"g > rect:first-child { fill: #ffffff !important }", "\"g > rect:first-child\""},
        {"[id^=tarnis] * { visibility: hidden }", "\"[id^=tarnis] *\""},
        // librsvg applies a <style> whatever its type.
        {R"(</style><style type="text/plain">circle { fill: #ffee00 })", "\"circle\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.css);
        // A fresh folder for each case, so a counter or output file from one case cannot be
        // mistaken for another's.
        TemporaryFolder folder;
        const std::string sheet = folder / "sheet.svg", counter = folder / "counter.ini";
        // Kept in memory to compare with the file afterwards: marks and qr are given no separate
        // output path, so a change would show in the sheet itself.
        const std::string original = handLaidSheet(c.css);
        writeAll(sheet, original);
        // Made empty beforehand, so any name found in it later was written by one of the commands.
        ASSERT_EQ(::mkdir((folder / "out").c_str(), 0777), 0);
        const std::vector<std::vector<std::string>> commands = {
            {"marks", sheet},
            {"qr", sheet, "--counter", counter},
            {"pdf", sheet, "-o", folder / "out/sheet.pdf"},
            {"run", sheet, "--out", folder / "out", "--counter", counter}};
        for (const std::vector<std::string>& command : commands) {
            const test::ProgramResult result = test::runProgram(command);
            EXPECT_EQ(result.status, 1) << command[0] << ": " << result.out;
            EXPECT_NE(result.err.find(std::string("style sheet's rule ") + c.namedRule),
                      std::string::npos)
                << result.err;
            // Expected from all four, including marks and pdf, which are given no counter.
            EXPECT_NE(result.err.find("no job number issued"), std::string::npos) << result.err;
        }
        EXPECT_TRUE(readAll(sheet) == original) << "the sheet was changed";
        // The counter file did not exist before, so its absence shows that no command got as far
        // as recording a number.
        EXPECT_FALSE(test::exists(counter));
        EXPECT_TRUE(test::namesIn(folder / "out").empty());
    }
}

// The counterpart of the refusals above: a sheet may keep its own style sheet as long as its rules
// stay with the artwork. The second rule names rect, but only inside a group of class none, so the
// type alone must not get the sheet refused.
TEST(StyleSheets, AHandLaidSheetWhoseRulesKeepToItsArtworkPrintsBlackMarks) {
    TemporaryFolder folder;
    const std::string sheet = folder / "sheet.svg";
    writeAll(sheet, handLaidSheet(".st0 { fill: #ff0000 } g.none rect { fill: #00ff00 }"));
    ASSERT_EQ(::mkdir((folder / "out").c_str(), 0777), 0);
    const test::ProgramResult ran = test::runProgram(
        {"run", sheet, "--out", folder / "out", "--counter", folder / "counter.ini"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    // The PDF takes its name from the sheet: sheet.svg gives sheet.pdf, as sheet-1.svg gave
    // sheet-1.pdf above.
    const std::string pdf = folder / "out/sheet.pdf";
    const PrintedPage printed(pdf, 100, folder.path());
    // (70, 70) is the middle of the artwork, which spans 40 to 100. Red shows that .st0 still
    // applies and that the g.none rule did not.
    EXPECT_TRUE(near(printed.atMm(70, 70), {255, 0, 0})) << printed.atMm(70, 70);
    for (const auto& [x, y] : kA5MarkCentres)
        EXPECT_TRUE(dark(printed.atMm(x, y))) << x << "," << y << ": " << printed.atMm(x, y);
    EXPECT_EQ(qrCodeRead(pdf, folder.path()), jobNumberIn(ran.out));
}

TEST(StyleSheets, ADesignWhoseStyleSheetReachesOutsideOrCannotBeAppliedIsRefused) {
    struct Case {
        const char* css;
        // A part of the message, not all of it; the https case, for instance, checks only the
        // reason given.
        const char* said;
    };
    // The first three cases name something outside the design: another sheet, a file, a web
    // address. The last two have selectors the program does not apply, and these are refused
    // rather than skipped, since skipping would change how the design looks.
    const std::vector<Case> cases = {
        {"@import url(more.css); .dot { fill: red }",
         "its style sheet imports another (@import url(more.css))"},
        {".dot { fill: url(pattern.svg#p) }",
         "its style sheet's rule \".dot\" names something outside the design (fill: "
         "url(pattern.svg#p))"},
        {".dot { fill: url( 'https://example.com/p.svg#p' ) }", "tarnis fetches nothing"},
        {"circle:nth-child(2) { fill: red }",
         "its style sheet's rule \"circle:nth-child(2)\" has a selector tarnis does not apply"},
        {".a + .dot { fill: red }", "rule \".a + .dot\" has a selector"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.css);
        TemporaryFolder folder;
        const std::string design = folder / "design.svg";
        writeAll(design, circleDesign(c.css, "class=\"dot\""));
        // The imported file really exists beside the design, so the refusal is for the import
        // itself and not for a file that cannot be found.
        writeAll(folder / "more.css", ".dot { fill: blue }");
        const test::ProgramResult result =
            test::runProgram({"impose", design, "--sheet", "A5", "--out", folder / "imposed"});
        EXPECT_EQ(result.status, 1);
        // The message must start from the design's path, so that with several designs the user can
        // tell which one is meant.
        EXPECT_NE(result.err.find(design + ": "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // The output folder is not made by the test, so finding it would mean that impose had
        // begun writing before it refused.
        EXPECT_FALSE(test::exists(folder / "imposed"));
    }
}

// rsvg-convert's drawing of an SVG file as 8-bit samples.
std::vector<unsigned char> drawnByRsvg(const std::string& svgPath, const std::string& png) {
    // EXPECT and not ASSERT, because the fatal form returns without a value and does not compile
    // in a function that returns one. After a failure the code goes on, and the caller's size
    // check stops the test.
    EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svgPath + "'").c_str()), 0);
    // cairo returns a surface even on failure, never null, so the status has to be checked before
    // its data is used.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    std::vector<unsigned char> samples;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Rows lie `stride` bytes apart, which may be more than the pixels need, so only 4 bytes
        // per pixel are copied and any padding is left out of the comparison. A 40 by 10 drawing
        // gives 10 rows of 160 bytes.
        for (int y = 0; y < height; ++y)
            samples.insert(samples.end(), data + static_cast<std::ptrdiff_t>(y) * stride,
                           data + static_cast<std::ptrdiff_t>(y) * stride + 4 * width);
    }
    // The pixel data belongs to the surface, so it is destroyed only after the rows are copied; an
    // error surface is released the same way.
    cairo_surface_destroy(surface);
    return samples;
}

// The cascade written onto the elements: each design, as loaded to be placed, drawn by
// rsvg-convert as the design file alone, pixel for pixel.
TEST(StyleSheets, ADesignLoadedForASheetLooksAsItDoesAlone) {
    struct Case {
        const char* name;
        std::string body;
    };
    // No colours are listed, since rsvg-convert's drawing of the original is the standard. Each
    // body lays swatches side by side on a 40 by 10 canvas, so a wrong winner changes a whole
    // block. In the first case the id gives blue, the class beats the type for red, the plain rect
    // is green, and the later of two equal .d rules gives cyan. In the second, the style attribute
    // beats .c, loses to the !important of .i and wins with its own !important over .j, while a
    // plain fill attribute loses to .c.
    const std::vector<Case> cases = {
        {"specificity, then order",
         R"(<style>#a { fill: #0000ff } .c { fill: #ff0000 } rect { fill: #00ff00 } .d { fill: #ff00ff } .d { fill: #00ffff }</style>)"
         R"(<rect id="a" class="c" width="10" height="10"/><rect class="c" x="10" width="10" height="10"/>)"
         R"(<rect x="20" width="10" height="10"/><rect class="d" x="30" width="10" height="10"/>)"},
        {"the style attribute and !important",
         R"(<style>.c { fill: #ff0000 } .i { fill: #00ff00 !important } .j { fill: #0000ff !important }</style>)"
         R"(<rect class="c" style="fill:#0000ff" width="10" height="10"/>)"
         R"(<rect class="i" style="fill:#0000ff" x="10" width="10" height="10"/>)"
         R"(<rect class="j" style="fill:#ff00ff !important" x="20" width="10" height="10"/>)"
         R"(<rect class="c" fill="#00ff00" x="30" width="10" height="10"/>)"},
        {"inherited from a group, hidden by a class, a shorthand in the attribute",
         R"(<style>g.k { fill: #ff00ff; stroke: #00ff00 } .gone { display: none } .m { stroke-width: 3 }</style>)"
         R"(<g class="k"><rect width="10" height="10"/><rect class="gone" x="10" width="10" height="10"/></g>)"
         R"(<rect class="m" style="stroke:#000000" x="22" y="2" width="6" height="6"/>)"},
        {"structural and attribute selectors",
         R"(<style>:root > g > rect:first-child { fill: #ff0000 } rect:last-child { fill: #0000ff })"
         R"( [data-n^=ab] { fill: #00ff00 } [data-n$=yz] { fill: #ffff00 } [data-n*=mm] { fill: #00ffff })"
         R"( [lang|=en] { fill: #ff00ff }</style>)"
         R"(<g><rect width="5" height="10"/><rect data-n="abc" x="5" width="5" height="10"/>)"
         R"(<rect data-n="xyz" x="10" width="5" height="10"/><rect data-n="ammo" x="15" width="5" height="10"/>)"
         R"(<rect lang="en-GB" x="20" width="5" height="10"/><rect x="25" width="5" height="10"/></g>)"},
        {"sheets in defs and of another type, CDATA, comments, @media skipped",
         R"(<defs><style><![CDATA[ /* a */ .p { fill: #ff0000 } @media print { .p { fill: #00ff00 } } ]]></style></defs>)"
         R"(<style type="text/plain">.p { fill: #0000ff }</style><style><!-- .q { fill: #00ffff } --></style>)"
         R"(<rect class="p" width="20" height="10"/><rect class="q" x="20" width="20" height="10"/>)"},
        {"ids in rules and in what they name",
         R"(<style>#u { fill: url(#grad) } .s1 { stop-color: #0000ff } #t { fill: #ff0000 }</style>)"
         R"(<defs><linearGradient id="grad"><stop class="s1" offset="0"/><stop offset="1" stop-color="#ffff00"/></linearGradient>)"
         R"(<rect id="t" width="10" height="10"/></defs><rect id="u" width="30" height="10"/><use href="#t" x="30"/>)"},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = folder / "original.svg", placed = folder / "placed.svg";
        writeAll(original,
                 std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="10">)") +
                     c.body + "</svg>");
        const cli::LoadedDesign design = cli::loadDesign(original, "d1-");
        // Checked before drawing: with no style element left, a matching picture can only come
        // from what was written onto the elements.
        EXPECT_EQ(design.element.find("<style"), std::string::npos);
        writeAll(placed, cli::designSheetText(design));
        const std::vector<unsigned char> alone = drawnByRsvg(original, folder / "original.png");
        const std::vector<unsigned char> loaded = drawnByRsvg(placed, folder / "placed.png");
        // 40 by 10 pixels of 4 bytes, 1600 in all. A drawing that failed comes back empty and
        // stops the test here, where two empty results would otherwise compare as equal.
        ASSERT_EQ(alone.size(), 40u * 10 * 4);
        // The loop below indexes both by the same position, so the sizes must agree first.
        ASSERT_EQ(loaded.size(), alone.size());
        std::size_t differing = 0;
        // Counts samples, not pixels, so one wrong pixel can add up to four. A difference of 2 in
        // 255 is let through as rounding.
        for (std::size_t i = 0; i < alone.size(); ++i)
            differing += std::abs(int(alone[i]) - int(loaded[i])) > 2;
        EXPECT_EQ(differing, 0u) << design.element;
    }
}

}  // namespace
}  // namespace tarnis
