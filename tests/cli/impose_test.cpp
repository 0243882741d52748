// `tarnis impose` as a user runs it: customers' transparent PNGs and an SVG badge placed on
// sheets that `run` takes as they are, the cut lines apart by the gap and clear of the marks and
// the QR label, the counts exact, the same bytes every time, and every refusal with nothing
// written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "outline/polygon.h"
#include "outline/sheet_zones.h"
#include "print_support.h"
#include "program_support.h"
#include "rendering.h"
#include "svg_sheet.h"

namespace tarnis {
namespace {

using test::cutLinesOf;

using test::TemporaryFolder;

const std::string kFixtures = std::string(TARNIS_CLI_FIXTURES) + "/impose/";

using Result = test::ProgramResult;
using test::readAll;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

const double kGap = mmToPoints(2);

// The sheet drawn as a peer sees it: each copy's cut line filled and stroked to 0.4 gap around
// it, at half opacity, rendered by pdftoppm without smoothing (which fills every pixel an edge
// touches: the 0.2 gap left between two copies at the gap is 1.6 pixels at 100 dpi). A pixel
// that two copies cover is darker than any that one covers. Answers the darkest pixel (0 to 255).
int darkestOverlap(const std::string& folder, const cli::SvgSheet& sheet) {
    std::string body;
    for (const outline::Rings& copy : cutLinesOf(sheet)) {
        std::string d;
        for (const outline::Ring& ring : copy) {
            for (std::size_t i = 0; i < ring.size(); ++i)
                d += (i ? " L " : " M ") + std::to_string(ring[i].x) + "," +
                     std::to_string(ring[i].y);
            d += " Z";
        }
        body += "<g opacity=\"0.5\"><path d=\"" + d +
                "\" style=\"fill:#000;stroke:#000;stroke-linejoin:round;stroke-width:" +
                std::to_string(kGap * 0.8) + "\"/></g>";
    }
    const page_size page = sheet.page();
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(page.width) +
        "pt\" height=\"" + std::to_string(page.height) + "pt\" viewBox=\"0 0 " +
        std::to_string(page.width) + " " + std::to_string(page.height) + "\">" + body + "</svg>";
    const std::string pdf = folder + "/overlap.pdf";
    std::ofstream(pdf, std::ios::binary) << cli::renderPdf(svg, page);
    const std::string command = "pdftoppm -r 100 -gray -aa no -aaVector no -singlefile '" + pdf +
                                "' '" + folder + "/overlap' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return -1;
    const std::string pgm = readAll(folder + "/overlap.pgm");
    // "P5\n<width> <height>\n255\n" and the samples.
    std::istringstream header(pgm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    const std::size_t start = pgm.size() - static_cast<std::size_t>(width) * height;
    int darkest = 255;
    for (std::size_t i = start; i < pgm.size(); ++i)
        darkest = std::min(darkest, static_cast<int>(static_cast<unsigned char>(pgm[i])));
    return darkest;
}

TEST(Impose, TransparentPngsAndABadgeOnSheetsThatRunTakes) {
    TemporaryFolder folder;
    const std::string out = folder / "out";
    const Result result =
        test::runProgram({"impose", kFixtures + "star.png:30", kFixtures + "heart.png:25",
                          kFixtures + "badge.svg:12", "--sheet", "A5", "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("sheet-1.svg"), std::string::npos) << result.out;
    const std::vector<std::string> names = namesIn(out);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), "sheet.json");

    std::map<int, std::size_t> uses;
    std::size_t cutLines = 0;
    for (std::size_t s = 1; s < names.size(); ++s) {
        const std::string path = out + "/sheet-" + std::to_string(s) + ".svg";
        SCOPED_TRACE(path);
        const std::string text = readAll(path);
        for (int d = 1; d <= 3; ++d)
            uses[d] += occurrences(text, "#design-" + std::to_string(d) + "\"");
        const cli::SvgSheet sheet = cli::SvgSheet::fromFile(path);
        // Marked as `tarnis marks` marks it.
        for (std::string_view title :
             {layer_title::marks, layer_title::assist, layer_title::extra, layer_title::crease})
            EXPECT_TRUE(sheet.layer(title).has_value()) << title;

        const std::vector<outline::Rings> copies = cutLinesOf(sheet);
        cutLines += copies.size();
        const outline::usable_area usable =
            outline::usableArea(SheetSettings{}, sheet.page(), mmToPoints(5));
        // Half the gap around each: no two touch; none reaches a zone or leaves the area.
        double apart = 0;
        outline::Rings all;
        for (const outline::Rings& copy : copies) {
            const outline::Rings grown = outline::grow(copy, kGap / 2 - 0.02, 0.001);
            apart += outline::coveredArea(grown);
            all.insert(all.end(), grown.begin(), grown.end());
            const outline::box b = outline::boundsOf(copy);
            EXPECT_GE(b.left, usable.bounds.left);
            EXPECT_GE(b.top, usable.bounds.top);
            EXPECT_LE(b.right, usable.bounds.right);
            EXPECT_LE(b.bottom, usable.bounds.bottom);
            for (const outline::Ring& zone : usable.keepOut) {
                outline::Rings both = {zone};
                both.insert(both.end(), copy.begin(), copy.end());
                EXPECT_NEAR(outline::coveredArea(both),
                            outline::coveredArea({zone}) + outline::coveredArea(copy), 0.01);
            }
        }
        EXPECT_NEAR(outline::coveredArea(all), apart, 0.01) << "cut lines closer than the gap";
        // Drawn, one copy's half grey (127) and nothing darker.
        const int darkest = darkestOverlap(folder.path(), sheet);
        EXPECT_GT(darkest, 100) << "cut lines closer than the gap in the drawing";
        EXPECT_LT(darkest, 160) << "no copy drawn";
    }
    EXPECT_EQ(uses[1], 30u);
    EXPECT_EQ(uses[2], 25u);
    EXPECT_EQ(uses[3], 12u);
    EXPECT_EQ(cutLines, 67u);
    const std::string summary = readAll(out + "/sheet.json");
    EXPECT_NE(summary.find("\"copies\": 30"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"material_used_percent\""), std::string::npos);

    // Deterministic: the same request gives the same bytes.
    const std::string again = folder / "again";
    ASSERT_EQ(test::runProgram({"impose", kFixtures + "star.png:30", kFixtures + "heart.png:25",
                                kFixtures + "badge.svg:12", "--sheet", "A5", "--out", again})
                  .status,
              0);
    for (const std::string& name : names)
        EXPECT_EQ(readAll(out + "/" + name), readAll(again + "/" + name)) << name;

    // `run` takes the first sheet as it is: one cut path per copy in its job file.
    const std::string job = folder / "job";
    ASSERT_EQ(::mkdir(job.c_str(), 0755), 0);
    const Result ran = test::runProgram(
        {"run", out + "/sheet-1.svg", "--out", job, "--counter", folder / "counter.ini"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::size_t onFirst = cutLinesOf(cli::SvgSheet::fromFile(out + "/sheet-1.svg")).size();
    EXPECT_EQ(test::cutStrokes(readAll(job + "/50000001.plt")), onFirst);
}

TEST(Impose, ARollIsCutToTheLengthUsed) {
    TemporaryFolder folder;
    const Result result =
        test::runProgram({"impose", kFixtures + "star.png:40", "--sheet", "300mm x 2m", "--out",
                          folder / "roll", "--rotate", "none"});
    ASSERT_EQ(result.status, 0) << result.err;
    const cli::SvgSheet sheet = cli::SvgSheet::fromFile(folder / "roll/sheet-1.svg");
    EXPECT_LT(sheet.page().height, mmToPoints(300));
    EXPECT_EQ(cutLinesOf(sheet).size(), 40u);
    EXPECT_NE(readAll(folder / "roll/sheet.json").find("\"roll\": true"), std::string::npos);
}

TEST(Impose, HalfTurnsAndTheSeedChooseThePlacement) {
    TemporaryFolder folder;
    auto imposed = [&folder](const std::string& name, const std::vector<std::string>& options) {
        std::vector<std::string> arguments = {
            "impose", kFixtures + "heart.png:14", "--sheet", "A5", "--out", folder / name};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const Result result = test::runProgram(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");  // no progress line on a pipe
        return readAll(folder / name + "/sheet.json");
    };
    const std::string half = imposed("half", {"--rotate", "half", "--effort", "1"});
    std::size_t turnsSeen = 0;
    for (std::size_t at = half.find("\"rotation\": "); at != std::string::npos;
         at = half.find("\"rotation\": ", at + 1)) {
        const int degrees = std::stoi(half.substr(at + 12));
        EXPECT_TRUE(degrees == 0 || degrees == 180) << degrees;
        ++turnsSeen;
    }
    EXPECT_EQ(turnsSeen, 14u);
    // The same seed and effort give the same bytes; the seed is part of the request.
    EXPECT_EQ(imposed("a", {"--effort", "1", "--seed", "7"}),
              imposed("b", {"--effort", "1", "--seed", "7"}));
    EXPECT_EQ(readAll(folder / "a/sheet-1.svg"), readAll(folder / "b/sheet-1.svg"));
}

TEST(Impose, RefusalsNameTheProblemAndWriteNothing) {
    TemporaryFolder folder;
    std::ofstream(folder / "notes.txt") << "not a picture";
    const std::string earlier = folder / "earlier";
    ASSERT_EQ(::mkdir(earlier.c_str(), 0755), 0);
    std::ofstream(earlier + "/sheet-1.svg") << "an earlier sheet";
    const std::string star = kFixtures + "star.png";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string message;
        std::string folder;
    };
    const std::vector<Case> cases = {
        {"unreadable design",
         {folder / "notes.txt", "--sheet", "A4"},
         1,
         "notes.txt holds a text file, not a design (an SVG, PNG, JPEG or PDF file)",
         folder / "a"},
        {"missing design", {folder / "none.png:3", "--sheet", "A4"}, 1, "none.png", folder / "b"},
        {"larger than the sheet",
         {kFixtures + "badge.svg", "--sheet", "50x50mm"},
         1,
         "mm with its cut line) does not fit the usable",
         folder / "c"},
        {"count zero", {star + ":0", "--sheet", "A4"}, 2, "whole number from 1 to", folder / "d"},
        {"count not a number",
         {star + ":many", "--sheet", "A4"},
         2,
         "whole number from 1 to",
         folder / "e"},
        {"too many copies",
         {star + ":60000", star + ":60000", "--sheet", "A4"},
         1,
         "too many copies",
         folder / "f"},
        {"earlier sheets", {star + ":2", "--sheet", "A4"}, 1, "give --force", earlier},
        {"unknown size", {star, "--sheet", "B7"}, 2, "--sheet takes", folder / "g"},
        {"offset past the contour's",
         {star, "--sheet", "A4", "--offset", "6cm"},
         2,
         "--offset takes",
         folder / "i"},
        {"a length without its unit",
         {star, "--sheet", "A4", "--gap", "3"},
         2,
         "--gap is a length with its unit",
         folder / "j"},
        {"unknown rotation",
         {star, "--sheet", "A4", "--rotate", "eighth"},
         2,
         "--rotate is",
         folder / "h"},
        {"unknown effort",
         {star, "--sheet", "A4", "--effort", "lots"},
         2,
         "--effort is none, normal, high, max or a number",
         folder / "k"},
        {"effort past the most",
         {star, "--sheet", "A4", "--effort", "10001"},
         2,
         "--effort is a whole number from 0 to 10000",
         folder / "l"},
        {"seed not a number", {star, "--sheet", "A4", "--seed", "-1"}, 2, "--seed", folder / "m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"impose"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"--out", c.folder});
        const std::vector<std::string> before = namesIn(c.folder);
        const Result result = test::runProgram(arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(namesIn(c.folder), before);
    }
    // With --force the earlier sheets give way.
    const Result forced =
        test::runProgram({"impose", star + ":2", "--sheet", "A4", "--out", earlier, "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(readAll(earlier + "/sheet-1.svg"), "an earlier sheet");
}

}  // namespace
}  // namespace tarnis
