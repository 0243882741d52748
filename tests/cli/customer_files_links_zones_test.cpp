// Customers' files as they come, for the two things a sheet must never lose: the pictures its
// designs link to, which `impose` carries into the sheet, and the marks the plotter reads, which no
// artwork or cut line may cover. Each case is judged from what the program writes: the print copy
// drawn by pdftoppm, the job file read back, the counter left as it was.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/job_reading.h"
#include "outline/sheet_zones.h"
#include "program_support.h"
#include "text.h"

namespace tarnis::test {
namespace {

// The counter stands at 50000010 before a run. The refusal tests compare the whole file with this
// text afterwards, so a spent number or even a changed line ending shows.
const std::string kCounterText = "[TARNISAIOP]\r\nQRCODE=50000010\r\n";

// A PNG of one colour, `width` x `height` pixels, at 300 dpi when cairo writes it (no pHYs: 300).
void writeSolidPng(const std::string& path, int width, int height, double r, double g, double b) {
    // RGB24 has no alpha channel, so the picture is opaque and no background can shine through and
    // change the colour that redPixels looks for.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgb(context, r, g, b);
    cairo_paint(context);
    cairo_destroy(context);
    // A failed ASSERT returns from this helper alone, which is why it must return void; the
    // calling test goes on.
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// The print copy drawn at 50 dpi by pdftoppm: how many pixels are clearly red.
std::size_t redPixels(const std::string& pdf, const std::string& folder) {
    // With -singlefile pdftoppm draws one page and adds no page number to the name, so the result
    // is exactly drawn.ppm. The quotes keep a path with blanks in one piece.
    const std::string command =
        "pdftoppm -r 50 -singlefile '" + pdf + "' '" + folder + "/drawn' 2>/dev/null";
    // A drawing that fails counts as no red at all, which the caller's lower bound then reports as
    // a failure.
    if (std::system(command.c_str()) != 0) return 0;
    const std::string ppm = readAll(folder + "/drawn.ppm");
    std::istringstream header(ppm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    // The samples are the last width x height x 3 bytes of a binary PPM, three bytes a pixel.
    // Counting back from the end avoids working out where the header stops. An empty file leaves
    // width and height at 0, so the loop finds nothing.
    const std::size_t start = ppm.size() - static_cast<std::size_t>(width) * height * 3;
    std::size_t red = 0;
    for (std::size_t i = start; i + 2 < ppm.size(); i += 3) {
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(ppm[i + k]); };
        // The photo's red of 0.9 comes out near 230 and passes. White paper fails on green and
        // blue, and so does an edge pixel blended half with white, whose green is near 128.
        if (at(0) > 200 && at(1) < 60 && at(2) < 60) ++red;
    }
    return red;
}

// The viewBox repeats the size in millimetres, so one user unit is one millimetre and the shapes
// in these tests can be read as such. A width of 20 is written as "20.000000mm", since
// std::to_string gives six decimals.
std::string mmPage(double width, double height) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    return "width=\"" + w + "mm\" height=\"" + h + "mm\" viewBox=\"0 0 " + w + " " + h + "\"";
}

TEST(CustomerFilesLinks, ALinkedPhotoIsCarriedIntoTheSheetAndPrinted) {
    TemporaryFolder folder;
    const std::string customer = folder / "customer";
    ASSERT_EQ(::mkdir(customer.c_str(), 0755), 0);
    // 236 pixels at 300 dpi: 20 mm.
    writeSolidPng(customer + "/photo.png", 236, 236, 0.9, 0, 0);
    writeAll(customer + "/sticker.svg",
             svgDocument(R"(<image id="photo" x="0" y="0" width="20" height="20" )"
                         R"(xlink:href="photo.png"/>)",
                         mmPage(20, 20)));
    const std::string out = folder / "out";
    // The ":4" after the design asks for four copies, the number that the red area and the cut
    // strokes are checked against below.
    const ProgramResult imposed = runProgram(
        {"impose", customer + "/sticker.svg:4", "--sheet", "A5", "--out", out, "--force"});
    ASSERT_EQ(imposed.status, 0) << imposed.err;

    // The sheet carries the picture itself: no copy of the link beside it, none needed.
    const std::string sheet = readAll(out + "/sheet-1.svg");
    EXPECT_EQ(sheet.find("photo.png"), std::string::npos);
    EXPECT_NE(sheet.find("data:image/png;base64,"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(out))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();

    // Moved elsewhere and run, it prints the photo four times (20 mm at 50 dpi: 39 pixels a side).
    const std::string moved = folder / "moved";
    ASSERT_EQ(::mkdir(moved.c_str(), 0755), 0);
    // The photo is not beside the sheet in its new folder, so a link left in the sheet could not
    // be resolved from there.
    std::filesystem::rename(out + "/sheet-1.svg", moved + "/sheet-1.svg");
    const std::string job = folder / "job";
    ASSERT_EQ(::mkdir(job.c_str(), 0755), 0);
    const ProgramResult ran = runProgram(
        {"run", moved + "/sheet-1.svg", "--out", job, "--counter", folder / "counter.ini"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::size_t red = redPixels(job + "/sheet-1.pdf", folder.path());
    // Four squares of 39.4 pixels a side are about 6200 pixels, between the bounds 5476 and 6724.
    // Three copies, even at 41 pixels a side, give 5043 and five at 39 give 7605, so a lost or an
    // extra copy falls outside.
    EXPECT_GT(red, 4u * 37 * 37);
    EXPECT_LT(red, 4u * 41 * 41);
    // No counter file was written before this run, so the job gets the first number, 50000001. One
    // stroke is expected for each of the four copies.
    EXPECT_EQ(cutStrokes(readAll(job + "/50000001.plt")), 4u);
}

TEST(CustomerFilesLinks, ADesignsLinkIsReadUnderItsOwnFolderOnly) {
    TemporaryFolder folder;
    // This picture really exists one level above the customer's folder, so the refusal of
    // "../secret.png" must come from where it lies and not from a failed search.
    writeSolidPng(folder / "secret.png", 20, 20, 0, 0, 1);
    const std::string customer = folder / "customer";
    ASSERT_EQ(::mkdir(customer.c_str(), 0755), 0);
    // Each link fails for a different reason, and the message must give that reason rather than a
    // general failure.
    const struct {
        const char* href;
        const char* said;
    } cases[] = {
        {"../secret.png", "lies outside the sheet's folder"},
        {"missing.png", "cannot be found beside the sheet"},
        {"https://example.com/photo.png", "tarnis fetches nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        writeAll(
            customer + "/sticker.svg",
            svgDocument(std::string("\n<image id=\"photo\" width=\"20\" height=\"20\" href=\"") +
                            c.href + "\"/>",
                        mmPage(20, 20)));
        const std::string out = folder / "out";
        const ProgramResult imposed =
            runProgram({"impose", customer + "/sticker.svg:2", "--sheet", "A5", "--out", out});
        EXPECT_EQ(imposed.status, 1);
        // The 2 here is a line number; the same "sticker.svg:2" in the command above means two
        // copies.
        EXPECT_NE(imposed.err.find("sticker.svg:2: <image id=\"photo\">"), std::string::npos)
            << imposed.err;
        EXPECT_NE(imposed.err.find(c.said), std::string::npos) << imposed.err;
        EXPECT_FALSE(exists(out + "/sheet-1.svg"));
    }
}

// A hand-laid sheet of `pageMm` square with `art` on its artwork layer and `cut` on its cut layer.
std::string handLaidSheet(const std::string& art, const std::string& cut, double pageMm = 150) {
    return svgDocument(
        "\n" + layer("Art", art) + "\n" +
            layer(layer_title::cut,
                  cut.empty() ? R"(<circle cx="75" cy="75" r="20" fill="none" stroke="red"/>)"
                              : cut) +
            "\n",
        mmPage(pageMm, pageMm));
}

TEST(CustomerFilesLinks, ASheetWhoseLinkCannotBeResolvedSpendsNoNumber) {
    TemporaryFolder folder;
    const char* const links[] = {"missing.png", "https://example.com/photo.png", "../secret.png"};
    const char* const verbs[] = {"run", "pdf", "contour"};
    // The sheet lies in a folder of its own, so that "../secret.png" points at a picture that
    // exists but is outside that folder.
    const std::string sheet = folder / "shop/sheet.svg", counter = folder / "counter.ini";
    ASSERT_EQ(::mkdir((folder / "shop").c_str(), 0755), 0);
    writeSolidPng(folder / "secret.png", 20, 20, 0, 0, 1);
    for (const char* link : links)
        for (const char* verb : verbs) {
            SCOPED_TRACE(std::string(verb) + " " + link);
            const std::string text = handLaidSheet(
                std::string(R"(<image id="photo" x="60" y="60" width="30" height="30" href=")") +
                    link + "\"/>",
                "");
            // Sheet, counter and output folder are made afresh for each pair of link and verb, so
            // nothing left by one round can decide the next.
            writeAll(sheet, text);
            writeAll(counter, kCounterText);
            const std::string out = folder / "out";
            std::filesystem::remove_all(out);
            ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
            std::vector<std::string> arguments = {verb, sheet};
            // `run` takes a folder and a counter, the other two a file to write. That file is
            // placed in the same folder, so one check for emptiness serves all three verbs.
            if (std::string(verb) == "run")
                arguments.insert(arguments.end(), {"--out", out, "--counter", counter});
            else
                arguments.insert(arguments.end(), {"-o", out + "/written"});
            // The hand-laid sheet already has a cut layer, so `contour` is told to replace it and
            // the link stays the one thing to refuse.
            if (std::string(verb) == "contour") arguments.push_back("--replace");
            const ProgramResult result = runProgram(arguments);
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.err.find("sheet.svg:2: <image id=\"photo\">"), std::string::npos)
                << result.err;
            EXPECT_NE(result.err.find(link), std::string::npos) << result.err;
            EXPECT_EQ(readAll(counter), kCounterText);
            EXPECT_TRUE(std::filesystem::is_empty(out));
            EXPECT_EQ(readAll(sheet), text);
        }
}

// Something placed in one of the zones the marks keep clear, and what the message names.
struct ZoneCase {
    const char* name;
    // Both go to handLaidSheet as they are. They are strings, not pointers to literals, because
    // one of the paths is built at run time from the zones' positions.
    std::string art, cut;
    const char* object;
    const char* zone;
};

// Whether a message names both the object and the zone it lies in.
::testing::AssertionResult namesBoth(const std::string& message, const ZoneCase& c) {
    // Both phrases must occur in the message, in whatever order. On failure the whole message is
    // shown, which a bare bool could not do.
    if (message.find(c.object) != std::string::npos && message.find(c.zone) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << message;
}

std::vector<ZoneCase> zoneCases() {
    // The page must be the size handLaidSheet uses by default, 150 mm, or the line placed from
    // these zones would miss them. The zones are in points and are turned into millimetres before
    // they go into the SVG.
    const outline::usable_area usable =
        outline::usableArea(SheetSettings{}, {mmToPoints(150), mmToPoints(150)}, 0);
    // A cut line through the QR label, no point of it inside: level between the marks' top line
    // and the number's zone, from just right of the top-left mark's zone to past the label.
    outline::box qr, number, mark;  // mark: the first, top-left
    // keepOut and keepOutKinds run in parallel: the same index gives a zone's outline and its
    // kind.
    for (std::size_t i = 0; i < usable.keepOut.size(); ++i) {
        const outline::box zone = outline::boundsOf({usable.keepOut[i]});
        if (usable.keepOutKinds[i] == outline::zone_kind::qrLabel) qr = zone;
        if (usable.keepOutKinds[i] == outline::zone_kind::jobNumber) number = zone;
        // A right edge of 0 means that no mark has been taken yet, so later marks do not replace
        // the first.
        if (usable.keepOutKinds[i] == outline::zone_kind::mark && mark.right == 0) mark = zone;
    }
    const double y = cli::pointsToMm((usable.bounds.top + number.top) / 2);
    // The path starts 0.5 mm right of the mark's zone and ends 3 mm past the label. A check that
    // looked at its end points alone would not see it cross.
    const std::string across =
        "<path id=\"across\" d=\"M " + std::to_string(cli::pointsToMm(mark.right) + 0.5) + " " +
        std::to_string(y) + " H " + std::to_string(cli::pointsToMm(qr.right) + 3) +
        "\" fill=\"none\" stroke=\"red\"/>";
    // The two artwork cases leave `cut` empty and get the default circle; the two line cases leave
    // `art` empty. The text has no id, so the message is expected to describe it in general words
    // instead of quoting its tag.
    return {
        {"a background under the top-left mark",
         R"(<rect id="bg" x="3" y="3" width="40" height="40" fill="#36c"/>)", "",
         "<rect id=\"bg\">, artwork,",
         "the zone the plotter's sensor reads around the top-left registration mark"},
        {"text under the bottom-right mark",
         R"(<text x="128" y="142" font-size="8" font-family="sans-serif">Sale</text>)", "",
         "the artwork (text or an image)",
         "the zone the plotter's sensor reads around the bottom-right registration mark"},
        {"a line through the QR label", "", across, "<path id=\"across\">", "the QR label"},
        {"a line beyond the marks", "",
         R"(<rect id="edge" x="4" y="60" width="20" height="20" fill="none" stroke="red"/>)",
         "<rect id=\"edge\">", "beyond the area the plotter reaches"},
    };
}

TEST(CustomerFilesZones, ArtOrALineInAMarkZoneIsRefusedByRunAndMarksAndToldByCut) {
    TemporaryFolder folder;
    const std::string sheet = folder / "sheet.svg", counter = folder / "counter.ini";
    for (const ZoneCase& c : zoneCases()) {
        SCOPED_TRACE(c.name);
        const std::string text = handLaidSheet(c.art, c.cut);
        writeAll(sheet, text);
        writeAll(counter, kCounterText);
        const std::string out = folder / "out";
        std::filesystem::remove_all(out);
        ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
        const ProgramResult ran = runProgram({"run", sheet, "--out", out, "--counter", counter});
        EXPECT_EQ(ran.status, 1);
        EXPECT_TRUE(namesBoth(ran.err, c));
        EXPECT_NE(ran.err.find("no job number spent"), std::string::npos) << ran.err;
        EXPECT_EQ(readAll(counter), kCounterText);
        EXPECT_TRUE(std::filesystem::is_empty(out));

        const ProgramResult marked = runProgram({"marks", sheet});
        EXPECT_EQ(marked.status, 1);
        EXPECT_TRUE(namesBoth(marked.err, c));
        // `marks` writes into the sheet it is given, so a refusal has to leave that file exactly
        // as it was.
        EXPECT_EQ(readAll(sheet), text);

        // Marked while it was clear, then covered: `cut` tells, and still writes the job.
        writeAll(sheet, handLaidSheet("", ""));
        // The rest of the case needs a sheet that already carries its marks, so a failure here
        // ends the test.
        ASSERT_EQ(runProgram({"marks", sheet}).status, 0);
        std::string covered = readAll(sheet);
        // The last closing tag is the document's own, so the new layers land inside the root and
        // after everything else. The offending line goes on a crease layer, as the sheet already
        // has its cut layer with the circle.
        covered.insert(
            covered.rfind("</svg>"),
            layer("More art", c.art) + (c.cut.empty() ? "" : layer(layer_title::crease, c.cut)));
        writeAll(sheet, covered);
        const std::string job = folder / "job.plt";
        // Every case writes to the same job.plt, hence --force.
        const ProgramResult cut = runProgram({"cut", sheet, "-o", job, "--force"});
        EXPECT_EQ(cut.status, 0) << cut.err;
        EXPECT_NE(cut.err.find("tarnis cut: warning: "), std::string::npos) << cut.err;
        EXPECT_TRUE(namesBoth(cut.err, c));
        // The circle on the cut layer was never touched, so at least that stroke must be in the
        // job despite the warning.
        EXPECT_GE(cutStrokes(readAll(job)), 1u);
    }
}

TEST(CustomerFilesZones, AClearHandLaidSheetRunsAsBefore) {
    TemporaryFolder folder;
    const std::string sheet = folder / "sheet.svg", out = folder / "out";
    ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
    // The disc of 18 mm radius lies 2 mm inside the default cut circle, in the middle of the page
    // and far from the marks at its corners.
    writeAll(sheet, handLaidSheet(R"(<circle cx="75" cy="75" r="18" fill="#c33"/>)", ""));
    const ProgramResult ran =
        runProgram({"run", sheet, "--out", out, "--counter", folder / "counter.ini"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(cutStrokes(readAll(out + "/50000001.plt")), 1u);
}

TEST(CustomerFilesZones, RunContourOnADesignsOwnSmallFileSaysToImposeIt) {
    TemporaryFolder folder;
    const std::string sheet = folder / "logo.svg", counter = folder / "counter.ini";
    const std::string out = folder / "out";
    ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
    writeAll(sheet, svgDocument(layer("Logo", R"(<circle cx="20" cy="20" r="15" fill="#c33"/>)"),
                                mmPage(40, 40)));
    writeAll(counter, kCounterText);
    const ProgramResult ran = runProgram(
        {"run", sheet, "--out", folder.path(), "--contour", "2mm", "--counter", counter});
    EXPECT_EQ(ran.status, 1);
    // The message must say both what went wrong, the registration marks, and what to use instead,
    // `tarnis impose`.
    EXPECT_NE(ran.err.find("registration mark"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("tarnis impose"), std::string::npos) << ran.err;
    EXPECT_EQ(readAll(counter), kCounterText);
}

TEST(CustomerFilesZones, ContourRefusesALineThatWouldLeaveThePage) {
    TemporaryFolder folder;
    const std::string sheet = folder / "sheet.svg";
    // A disc 1 mm from the left edge: a 2 mm line leaves by 1 mm, a 0.5 mm one stays on the page.
    const std::string text = svgDocument(
        layer("Art", R"(<circle cx="11" cy="30" r="10" fill="#3a6"/>)"), mmPage(60, 60));
    writeAll(sheet, text);
    const ProgramResult refused = runProgram({"contour", sheet, "--offset", "2mm"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("would leave the page by 1 mm at its left edge"), std::string::npos)
        << refused.err;
    EXPECT_EQ(readAll(sheet), text);
    // The same file is used again, which works because the refused call left it unchanged. The
    // disc's left edge is at 11 - 10 = 1 mm, so a 0.5 mm offset still leaves 0.5 mm of page.
    const ProgramResult made = runProgram({"contour", sheet, "--offset", "0.5mm"});
    EXPECT_EQ(made.status, 0) << made.err;
}

}  // namespace
}  // namespace tarnis::test
