// `marks` draws marks only on a page where they form a rectangle that `cut` (and the plug-in's S)
// accepts: the smallest such page is marked and cut; a tenth of a millimetre less, in either
// direction, is refused with the smallest page named, the sheet left as it was.
#include <gtest/gtest.h>

#include "program_support.h"
#include "sheet_drawing.h"

namespace tarnis {
namespace {

using test::ChildResult;
using test::layer;
using test::readAll;
using test::svgDocument;
using test::TemporaryFolder;
using test::writeAll;

// A page holding `cutLayer` on its cut layer.
std::string pageOf(const std::string& width, const std::string& height,
                   const std::string& cutLayer = R"svg(<path d="M 13 13 L 15 15"/>)svg") {
    return svgDocument(layer(layer_title::cut, cutLayer), "width=\"" + width + "mm\" height=\"" +
                                                              height + "mm\" viewBox=\"0 0 " +
                                                              width + " " + height + "\"");
}

// A cut line on the smallest page lies in the zones the marks keep clear, wherever it goes:
// `marks` refuses such a sheet. The page is marked empty, and the line drawn after the marks,
// as an operator might, for `cut`, which tells the zone and writes the job.
const std::string kLaterPath = R"svg(<desc>the cut line, drawn later</desc>)svg";

// Twice the inset and the shortest side, 28 mm, falls short of that side by a rounding: the
// smallest page in tenths of a millimetre is 28.1 mm square.
TEST(SmallPage, TheSmallestPageIsTwiceTheInsetAndTheShortestSide) {
    const page_size smallest = cli::smallestMarkedPage(SheetSettings{});
    EXPECT_NEAR(smallest.width / 72 * 25.4, 28.1, 1e-9);
    EXPECT_NEAR(smallest.height / 72 * 25.4, 28.1, 1e-9);
}

TEST(SmallPage, MarksAcceptWhatCutAccepts) {
    struct Case {
        const char* width;
        const char* height;
        bool marked;
    };
    for (const Case& c : {Case{"28.1", "28.1", true}, Case{"28", "28.1", false},
                          Case{"28.1", "28", false}, Case{"20", "300", false}}) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height + " mm");
        TemporaryFolder folder;
        const std::string sheet = folder / "sheet.svg",
                          text = c.marked ? pageOf(c.width, c.height, kLaterPath)
                                          : pageOf(c.width, c.height);
        writeAll(sheet, text);
        const ChildResult marks = test::runInChild({"marks", sheet});
        if (!c.marked) {
            EXPECT_EQ(marks.status, 1);
            EXPECT_NE(marks.err.find(std::string("mm, is too small for the registration marks")),
                      std::string::npos)
                << marks.err;
            EXPECT_NE(marks.err.find("the smallest page that can be marked is 28.1 x 28.1 mm"),
                      std::string::npos)
                << marks.err;
            EXPECT_EQ(readAll(sheet), text);
            // `run` draws the marks too, and refuses before a number is spent.
            ::mkdir((folder / "out").c_str(), 0755);
            const ChildResult run = test::runInChild(
                {"run", sheet, "--out", folder / "out", "--counter", folder / "c.ini"});
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("too small for the registration marks"), std::string::npos)
                << run.err;
            EXPECT_FALSE(test::exists(folder / "c.ini")) << "a number was spent";
            continue;
        }
        ASSERT_EQ(marks.status, 0) << marks.err;
        std::string drawn = readAll(sheet);
        const std::size_t at = drawn.find(kLaterPath);
        ASSERT_NE(at, std::string::npos);
        writeAll(sheet,
                 drawn.replace(at, kLaterPath.size(), R"svg(<path d="M 13 13 L 15 15"/>)svg"));
        const ChildResult cut = test::runInChild({"cut", sheet, "-o", folder / "job.plt"});
        EXPECT_EQ(cut.status, 0) << cut.err;
        EXPECT_TRUE(test::exists(folder / "job.plt"));
    }
}

}  // namespace
}  // namespace tarnis
