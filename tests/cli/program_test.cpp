// The program as a user runs it: its verbs on files, its errors, its job counter.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "commands.h"
#include "job_counter.h"
#include "program_support.h"

namespace tarnis {
namespace {

using test::layer;
using test::svgDocument;
using test::TemporaryFolder;

using Result = test::ProgramResult;
using test::readAll;
using test::writeAll;

// F_OK asks just whether the path resolves: a folder or an unreadable file counts as present, and
// a lookup that fails for whatever reason counts as absent.
bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Four marks at the corners of a square from (10, 10) to (90, 90), 80 points a side. Cases about
// some other fault include this layer so that missing marks cannot be the reason for the refusal.
const std::string kMarked = layer(
    layer_title::marks, R"svg(<circle cx="10" cy="10" r="2"/><circle cx="90" cy="10" r="2"/>)svg"
                        R"svg(<circle cx="10" cy="90" r="2"/><circle cx="90" cy="90" r="2"/>)svg");

// Broken input: a message that names the problem, a non-zero exit, nothing written and the sheet
// as it was.
TEST(Program, BrokenSheetsGiveTheirMessageAndWriteNothing) {
    // `sheet` owns its text because many of the sheets are put together at run time. `message` is
    // a fragment to search for, so the temporary folder's path, which changes from run to run,
    // stays out of the table.
    struct Case {
        const char* name;
        std::string sheet;
        const char* verb;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"not XML", "<svg><g></svg>", "marks", "is not an XML file: "},
        {"not XML at all", "%PDF-1.4 binary", "cut",
         "test-sheet.svg holds a PDF, not an SVG sheet: a design, which `tarnis impose "},
        {"not SVG", "<html><body/></html>", "marks",
         "is not an SVG document: its root element is <html>"},
        {"SVG without its namespace", R"svg(<svg width="1in" height="1in"><g id="a"/></svg>)svg",
         "pdf", "does not declare the SVG namespace"},
        {"no layers", svgDocument(R"svg(<path d="M 0 0 L 1 1"/>)svg"), "marks", "has no layers"},
        {"no page size", R"svg(<svg xmlns="http://www.w3.org/2000/svg"><g id="a"/></svg>)svg",
         "marks", "has no page size"},
        {"a path with a bad command",
         svgDocument(kMarked + layer(layer_title::cut, "\n<path id=\"bad\" d=\"M 0 0 X 10 10\"/>")),
         "cut",
         "test-sheet.svg:2: <path id=\"bad\">: its path data is not valid: d=\"M 0 0 X 10 10\""},
        {"a huge coordinate",
         svgDocument(kMarked +
                     layer(layer_title::cut, R"svg(<path id="far" d="M 0 0 L 1e30 0"/>)svg")),
         "cut",
         "<path id=\"far\"> on layer "
         "\xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82"
         " has a point the plotter cannot reach"},
        {"an infinite coordinate",
         svgDocument(kMarked + layer(layer_title::crease, R"svg(<line id="inf" x2="1e999"/>)svg")),
         "cut", "<line id=\"inf\"> on layer"},
        {"no marks", svgDocument(layer(layer_title::cut, R"svg(<path d="M 0 0 L 1 1"/>)svg")),
         "cut",
         "has no registration marks (no shapes on a layer titled "
         "\xE6\xA0\x87\xE8\xAE\xB0\xE5\xB1\x82"
         "): run `tarnis marks` first"},
        {"marks that form no rectangle",
         svgDocument(
             layer(layer_title::marks,
                   R"svg(<circle cx="10" cy="10" r="2"/><circle cx="90" cy="10" r="2"/>)svg"
                   R"svg(<circle cx="10" cy="90" r="2"/><circle cx="118.35" cy="90" r="2"/>)svg") +
             layer(layer_title::cut, R"svg(<path d="M 20 20 L 30 30"/>)svg")),
         "cut",
         "test-sheet.svg: the registration marks on layer "
         "\xE6\xA0\x87\xE8\xAE\xB0\xE5\xB1\x82"
         " do not form a rectangle (one lies 10 mm from where the others put it)"},
        {"three marks",
         svgDocument(layer(layer_title::marks,
                           R"svg(<circle cx="10" cy="10" r="2"/><circle cx="90" cy="10" r="2"/>)svg"
                           R"svg(<circle cx="10" cy="90" r="2"/>)svg") +
                     layer(layer_title::cut, R"svg(<path d="M 20 20 L 30 30"/>)svg")),
         "cut", "do not form a rectangle (there are 3, not four)"},
        {"not a transform",
         svgDocument(kMarked + layer(layer_title::cut,
                                     R"svg(<path transform="spin(3)" d="M 0 0 L 1 1"/>)svg")),
         "cut", "transform=\"spin(3)\" is not a transform"},
        {"a shape length that is not one",
         svgDocument(kMarked + layer(layer_title::cut, R"svg(<rect width="ten" height="1"/>)svg")),
         "cut", "width=\"ten\" is not a length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so an output written by one case cannot be mistaken for the
        // next one's.
        TemporaryFolder folder;
        const std::string sheet = folder / "test-sheet.svg", output = folder / "out.file";
        writeAll(sheet, c.sheet);
        const Result result = test::runProgram({c.verb, sheet, "-o", output});
        // 1 is the status for a sheet or file that cannot be used; mistakes on the command line
        // give 2, as UsageAndHelp checks.
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // rfind with position 0 can match at the very start or not at all, which makes it a prefix
        // test: the error has to open with the program's name.
        EXPECT_EQ(result.err.rfind("tarnis ", 0), 0u) << result.err;
        EXPECT_FALSE(exists(output));
        // Compared byte for byte with what was written, so even a rewrite that left the drawing
        // equivalent would fail.
        EXPECT_EQ(readAll(sheet), c.sheet);
        EXPECT_EQ(result.out, "");
    }
}

TEST(Program, MissingFilesAndFoldersAreNamed) {
    TemporaryFolder folder;
    const std::string sheet = folder / "s.svg";
    // The sheet already has marks, a job number and a cut line, so in the commands below the
    // missing folder is what remains to be refused.
    writeAll(sheet, svgDocument(kMarked + layer(qrLayerTitle("50000001"), "") +
                                layer(layer_title::cut, R"svg(<path d="M 10 10 L 90 10"/>)svg")));
    const Result missingSheet = test::runProgram({"marks", folder / "absent.svg"});
    EXPECT_EQ(missingSheet.status, 1);
    EXPECT_NE(missingSheet.err.find("cannot read " + (folder / "absent.svg")), std::string::npos);

    // The same wrong folder goes to each verb that takes -o here, and all four have to word the
    // refusal alike. The first element is spelled out as a vector so that the braced list has a
    // type to deduce from.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"marks", sheet, "-o", folder / "no/such/out.svg"},
          {"pdf", sheet, "-o", folder / "no/such/out.pdf"},
          {"cut", sheet, "-o", folder / "no/such/out.plt"},
          {"qr", sheet, "-o", folder / "no/such/out.svg", "--counter", folder / "c.ini"}}) {
        const Result result = test::runProgram(command);
        EXPECT_EQ(result.status, 1) << command[0];
        EXPECT_NE(result.err.find("the folder " + (folder / "no/such") + " does not exist"),
                  std::string::npos)
            << result.err;
    }
    // run makes its folder, but not the folders on the way to it.
    const Result run = test::runProgram({"run", sheet, "--out", folder / "no/such"});
    // With --out no/such the missing folder is the parent, `no`: the message names it first and
    // then the folder that was asked for.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the folder " + (folder / "no") + " does not exist (for " +
                           (folder / "no/such") + ")"),
              std::string::npos)
        << run.err;
    // The `qr` command above was the one given this counter. Its absence shows that the output
    // folder is checked before a number is drawn; in the other order, 50000001 would be used up
    // with no sheet to carry it.
    EXPECT_FALSE(exists(folder / "c.ini")) << "no number spent on an output that cannot be written";
}

// Exit statuses: 0 for help and the version, which go to standard output, and 2 for a command line
// that cannot be understood, with the reason on the error stream.
TEST(Program, UsageAndHelp) {
    EXPECT_EQ(test::runProgram({}).status, 2);
    const Result help = test::runProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tarnis VERB SHEET.svg"), std::string::npos);
    const Result version = test::runProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    // "tarnis 1.0": the project's version, a number.
    EXPECT_EQ(version.out.rfind("tarnis ", 0), 0u) << version.out;
    // "tarnis " fills indexes 0 to 6, so the version's first digit is at 7. This has to be an
    // ASSERT: a shorter text must end the test before the next line indexes into it.
    ASSERT_GT(version.out.size(), 8u);
    // isdigit is undefined for a negative value, which a plain char above 127 can be; hence the
    // cast.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(version.out[7]))) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
    for (const char* verb : {"marks", "qr", "pdf", "cut", "run"}) {
        const Result verbHelp = test::runProgram({verb, "--help"});
        EXPECT_EQ(verbHelp.status, 0) << verb;
        EXPECT_EQ(verbHelp.out.rfind(std::string("Usage: tarnis ") + verb, 0), 0u) << verbHelp.out;
    }
    // Arguments as a user would type them after the program's name, with a fragment of the
    // expected error.
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"cutt", "a.svg"}, "unknown verb \"cutt\""},
        {{"cut"}, "no sheet given"},
        {{"cut", "a.svg", "--counter", "c.ini"}, "unknown option --counter"},
        {{"marks", "a.svg", "-o"}, "-o needs a value"},
        {{"run", "a.svg"}, "--out DIR is needed"},
        {{"pdf", "a.svg", "b.svg"}, "one sheet at a time"},
        // Every verb refuses a length without its unit alike.
        {{"contour", "a.svg", "--offset", "2"}, "--offset is a length with its unit"},
        {{"run", "a.svg", "--out", ".", "--contour", "2"}, "--contour is a length with its unit"},
        {{"impose", "a.png", "--sheet", "A4", "--out", "o", "--margin", "5"},
         "--margin is a length with its unit"},
    };
    // The test creates none of the files named here. Status 2, rather than the 1 of an unreadable
    // sheet, shows that the arguments are judged before a sheet is opened.
    for (const Case& c : cases) {
        const Result result = test::runProgram(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // A known verb's error also shows that verb's own usage line; "cutt" is no verb, so it has
        // none to show.
        if (c.arguments[0] != "cutt")
            EXPECT_NE(result.err.find("Usage: tarnis " + c.arguments[0]), std::string::npos)
                << result.err;
    }
}

// The counter: the plug-in's file format, one number per press, a bad value issues nothing.
TEST(Program, QrIssuesNumbersFromTheCounterFile) {
    TemporaryFolder folder;
    // The counter does not exist yet, so the first `qr` has to create it and start at 50000001.
    const std::string sheet = folder / "s.svg", counter = folder / "counter.ini";
    writeAll(sheet, svgDocument(layer("Art", "")));
    ASSERT_EQ(test::runProgram({"qr", sheet, "--counter", counter}).status, 0);
    // The whole file is compared, CRLF line ends included, because the plug-in reads and writes
    // the same format. The value is the last number issued, not the next one.
    EXPECT_EQ(readAll(counter), "[TARNISAIOP]\r\nQRCODE=50000001\r\n");
    // The sheet now carries 50000001, so this run takes 50000002 and has a layer to replace; the
    // first run had none.
    const Result second = test::runProgram({"qr", sheet, "--counter", counter});
    ASSERT_EQ(second.status, 0);
    // Where the number came from, and which number it replaces.
    EXPECT_EQ(second.out, sheet + ": job number 50000002 (from the counter " + counter + ")\n" +
                              sheet +
                              ": replaces job number 50000001 (dropped from the sheet; a number "
                              "once issued is never issued again)\n");
    // Read once for two uses: to see that the new number's layer took the old one's place, and as
    // the state each refusal below has to leave untouched.
    const std::string text = readAll(sheet);
    EXPECT_EQ(text.find(qrLayerTitle("50000001")), std::string::npos);
    EXPECT_NE(text.find(qrLayerTitle("50000002")), std::string::npos);

    // Only a missing file starts the count: an empty value, or a file without one, is a count
    // that was lost, and starting again would issue 50000001 a second time.
    for (const char* bad :
         {"[TARNISAIOP]\r\nQRCODE=abc\r\n", "[TARNISAIOP]\r\nQRCODE=999999999\r\n",
          "[TARNISAIOP]\r\nQRCODE=\r\n", "[TARNISAIOP]\r\n", ""}) {
        // Each bad text overwrites the counter whole, so the cases do not depend on one another.
        writeAll(counter, bad);
        const Result refused = test::runProgram({"qr", sheet, "--counter", counter});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("no job number issued"), std::string::npos) << refused.err;
        // The bad counter stays exactly as found, neither repaired nor reset, and the sheet keeps
        // 50000002.
        EXPECT_EQ(readAll(counter), bad);
        EXPECT_EQ(readAll(sheet), text);
    }
}

// Processes issuing from one counter at the same time never get the same number.
TEST(Program, ConcurrentProcessesNeverShareANumber) {
    TemporaryFolder folder;
    const std::string counter = folder / "shared.ini";
    constexpr int kProcesses = 4, kEach = 8;
    // The lambda ignores the process's index and gives them all the same path, so the processes
    // compete for one file.
    const test::ConcurrentIssues issues =
        test::issueFromProcesses(folder.path(), kProcesses, kEach, [&](int) { return counter; });
    EXPECT_TRUE(issues.allRan);
    // A set drops duplicates: 4 processes issuing 8 numbers each must leave 32 entries, and one
    // shared number would make it 31.
    const std::set<std::string> issued(issues.numbers.begin(), issues.numbers.end());
    EXPECT_EQ(issued.size(), static_cast<std::size_t>(kProcesses * kEach));
    // The count also has no gaps: starting from a missing file, 32 issues end at 50000032.
    EXPECT_EQ(counterValueIn(readAll(counter)), std::to_string(50000000 + kProcesses * kEach));
}

// A mark nudged by hand, here the bottom-right one 0.5 mm higher than the bottom-left one: the
// plotter is still told the distance from the top-left mark to the bottom-right one.
TEST(Program, CutMeasuresFromTheActualCornerMarks) {
    TemporaryFolder folder;
    const std::string sheet = folder / "s.svg";
    // The marks are listed bottom-right first and top-left last, so the corners must be told apart
    // by position, not by their order in the file. At y = 88.5827 the bottom-right mark is 1.4173
    // points, or 0.5 mm, higher than the bottom-left one.
    writeAll(
        sheet,
        svgDocument(
            layer(layer_title::marks,
                  R"svg(<circle cx="90" cy="88.5827" r="2"/><circle cx="90" cy="10" r="2"/>)svg"
                  R"svg(<circle cx="10" cy="90" r="2"/><circle cx="10" cy="10" r="2"/>)svg") +
            layer(layer_title::cut, R"svg(<path d="M 10 10 L 90 10"/>)svg")));
    const Result result = test::runProgram({"cut", sheet, "-o", folder / "job.plt"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Plotter units are 40 to the millimetre and the vertical distance comes first: 88.5827 - 10 =
    // 78.5827 points = 27.722 mm = 1109, and 90 - 10 = 80 points = 28.222 mm = 1129. Measuring to
    // the bottom-left mark would give 1129 for both.
    EXPECT_EQ(readAll(folder / "job.plt"),
              "MD0,0,1109,1129,4;IN;PA;SP1;SP2;PU0,0;PD0,1129;PU;!PG;");
}

TEST(Program, CutNamesTheJobAfterItsNumber) {
    TemporaryFolder folder;
    const std::string sheet = folder / "s.svg";
    writeAll(sheet, svgDocument(kMarked +
                                layer(layer_title::cut, R"svg(<path d="M 10 10 L 90 10"/>)svg")));
    // Without -o the output is named after the job number, and this sheet has none yet. Giving -o,
    // as below, removes the need for one.
    const Result unnamed = test::runProgram({"cut", sheet});
    EXPECT_EQ(unnamed.status, 1);
    EXPECT_NE(unnamed.err.find("has no job number"), std::string::npos) << unnamed.err;
    const Result named = test::runProgram({"cut", sheet, "-o", folder / "job.plt"});
    ASSERT_EQ(named.status, 0) << named.err;
    // Marks at (10, 10) and (90, 90) points; the line along the top from the first mark.
    EXPECT_EQ(readAll(folder / "job.plt"),
              "MD0,0,1129,1129,4;IN;PA;SP1;SP2;PU0,0;PD0,1129;PU;!PG;");

    ASSERT_EQ(test::runProgram({"qr", sheet, "--counter", folder / "c.ini"}).status, 0);
    const std::string here = std::filesystem::current_path().string();
    // The default name is relative, so the job lands in the current folder; moving into the
    // temporary one keeps it out of wherever the tests were started.
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    const Result numbered = test::runProgram({"cut", sheet});
    // Go back before looking at the result: a failed ASSERT leaves the test at once, and later
    // tests would then start in a folder that has been removed.
    ASSERT_EQ(::chdir(here.c_str()), 0);
    ASSERT_EQ(numbered.status, 0) << numbered.err;
    // The geometry matches the job above; what changes with a job number on the sheet is the last
    // MD field, 5 instead of 4.
    EXPECT_EQ(readAll(folder / "50000001.plt"),
              "MD0,0,1129,1129,5;IN;PA;SP1;SP2;PU0,0;PD0,1129;PU;!PG;");
}

TEST(Program, RunWritesTheFourOutputsAndLeavesTheSheet) {
    TemporaryFolder folder;
    const std::string sheet = folder / "sheet.svg";
    // The sheet has neither marks nor a job number, so `run` has to supply both. The 100-unit
    // viewBox on a 100 mm page makes one unit a millimetre.
    const std::string text =
        svgDocument(layer("Art", R"svg(<circle cx="50" cy="50" r="20" fill="red"/>)svg") +
                        layer(layer_title::cut, R"svg(<circle cx="50" cy="50" r="21"/>)svg"),
                    R"svg(width="100mm" height="100mm" viewBox="0 0 100 100")svg");
    writeAll(sheet, text);
    ASSERT_EQ(::mkdir((folder / "out").c_str(), 0755), 0);
    const Result result =
        test::runProgram({"run", sheet, "--out", folder / "out", "--counter", folder / "c.ini"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readAll(sheet), text);
    // The job file is named after the number issued, the other three after the sheet.
    for (const char* name : {"sheet.svg", "sheet.pdf", "50000001.plt", "sheet-preview.png"})
        EXPECT_TRUE(exists(folder / "out/" + name)) << name;
    EXPECT_EQ(readAll(folder / "out/sheet.pdf").substr(0, 5), "%PDF-");
    // A PNG file starts with a byte that is not text, so the letters are read from index 1.
    EXPECT_EQ(readAll(folder / "out/sheet-preview.png").substr(1, 3), "PNG");
    // The job is what `cut` makes of the sheet that `run` wrote.
    ASSERT_EQ(
        test::runProgram({"cut", folder / "out/sheet.svg", "-o", folder / "again.plt"}).status, 0);
    EXPECT_EQ(readAll(folder / "again.plt"), readAll(folder / "out/50000001.plt"));
    // No temporary file is left behind.
    std::size_t files = 0;
    // The counter and again.plt lie one level up, outside this count. With the four names already
    // checked, a total of four means there is nothing else.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder / "out"))
        ++files;
    EXPECT_EQ(files, 4u);
}

}  // namespace
}  // namespace tarnis
