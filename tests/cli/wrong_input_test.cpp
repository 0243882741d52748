// A file given as the sheet that is no sheet: each verb says what it holds and which verb takes
// it, and neither writes nor spends a number.
#include <gtest/gtest.h>

#include "program_support.h"

namespace tarnis {
namespace {

using test::ChildResult;
using test::readAll;
using test::TemporaryFolder;
using test::writeAll;

// Hands each verb a file of the wrong kind in a temporary folder and checks the exit status, the
// message, and that the folder is left as it was. The samples below are written under a file name,
// commandFor builds the arguments, and the program runs as a child process. The length 16 is given
// because the header contains zero bytes: without it the string would end after the first 8.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(64, 'x');
const std::string kJob = "MD0,0,1129,1129,4;IN;PA;SP1;SP2;PU0,0;PD0,1129;PU;!PG;";
// Valid SVG, but its path lies directly under the root with no group around it, so it has no layer
// to offer.
const std::string kPlainSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="50mm" height="50mm">)"
    R"(<path d="M 5 5 L 40 40"/></svg>)";

// The counter is named inside the test's own folder for the verbs that are given one, so a spent
// number would show up there.
std::vector<std::string> commandFor(const std::string& verb, const TemporaryFolder& f,
                                    const std::string& file) {
    if (verb == "run") return {"run", file, "--out", f / "out", "--counter", f / "c.ini"};
    if (verb == "qr") return {"qr", file, "--counter", f / "c.ini"};
    return {verb, file};
}

TEST(WrongInput, EachVerbSaysWhatItWasGivenAndWhichVerbTakesIt) {
    struct Case {
        const char* file;
        std::string held;
        const char* says;
    };
    const std::vector<Case> kinds = {
        {"logo.png", kPng,
         "logo.png holds a PNG picture, not an SVG sheet: a design, which `tarnis impose "},
        {"50000001.plt", kJob,
         "50000001.plt holds a job file (HPGL), not an SVG sheet: the plotter's job, which "
         "`tarnis cut` writes from a sheet"},
        {"logo.svg", kPlainSvg,
         "logo.svg has no layers: a sheet holds its paths to cut on a layer (a top-level group) "
         "titled "},
    };
    for (const char* verb : {"marks", "qr", "pdf", "cut", "contour", "run"}) {
        for (const Case& c : kinds) {
            SCOPED_TRACE(std::string(verb) + " " + c.file);
            // A new folder for each verb and file, so that nothing one run leaves behind can
            // affect the next.
            TemporaryFolder folder;
            ::mkdir((folder / "out").c_str(), 0755);
            writeAll(folder / c.file, c.held);
            const ChildResult result = test::runInChild(commandFor(verb, folder, folder / c.file));
            // Status 1 is a refused input; wrong options end with 2.
            EXPECT_EQ(result.status, 1);
            // The message gives the file's full path: the folder comes from here and the file name
            // is the start of c.says.
            EXPECT_NE(result.err.find(std::string("tarnis ") + verb + ": " + folder.path() + "/" +
                                      c.says),
                      std::string::npos)
                << result.err;
            EXPECT_EQ(readAll(folder / c.file), c.held);
            // The test never creates the counter file, so its mere existence would mean that a
            // verb wrote it.
            EXPECT_FALSE(test::exists(folder / "c.ini")) << "a number was spent";
            EXPECT_TRUE(test::namesIn(folder / "out").empty());
        }
    }
}

// impose takes designs: a job file is told where it belongs.
TEST(WrongInput, ImposeSaysWhatItWasGiven) {
    TemporaryFolder folder;
    writeAll(folder / "50000001.plt", kJob);
    const ChildResult result = test::runInChild(
        {"impose", folder / "50000001.plt", "--sheet", "A4", "--out", folder / "out"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("tarnis impose: " + (folder / "50000001.plt") +
                              " holds a job file (HPGL), not a design (an SVG, PNG, JPEG or PDF "
                              "file): a job file is the plotter's, which `tarnis cut` writes"),
              std::string::npos)
        << result.err;
    // The folder was not made beforehand, so this also shows that impose refuses the design
    // without creating its output folder.
    EXPECT_FALSE(test::exists(folder / "out"));
}

}  // namespace
}  // namespace tarnis
