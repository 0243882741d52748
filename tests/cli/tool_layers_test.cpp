// The tool layers as a newcomer's sheet has them: missing, titled in the shop's own words, saved
// as plain SVG, empty. A sheet with nothing to cut is refused before a number is spent, with the
// layer that probably holds the paths; layers named on the command line give the same job.
#include <gtest/gtest.h>

#include "job_counter.h"
#include "job_counter_file.h"
#include "program_support.h"

namespace tarnis {
namespace {

using test::ChildResult;
using test::layer;
using test::readAll;
using test::svgDocument;
using test::TemporaryFolder;
using test::writeAll;

const std::string kCounter = "[TARNISAIOP]\r\nQRCODE=50000040\r\n";
// Four marks at the corners of a rectangle, as `marks` draws them.
const std::string kMarks = layer(
    layer_title::marks, R"svg(<circle cx="10" cy="10" r="2"/><circle cx="90" cy="10" r="2"/>)svg"
                        R"svg(<circle cx="10" cy="90" r="2"/><circle cx="90" cy="90" r="2"/>)svg");
const std::string kArt = layer("Art", R"svg(<rect x="20" y="20" width="30" height="30"/>)svg");
const std::string kOutlines =
    R"svg(<circle cx="30" cy="30" r="5"/><circle cx="60" cy="30" r="5"/>)svg"
    R"svg(<rect x="20" y="50" width="10" height="10"/>)svg";
const std::string kFolds = R"svg(<path d="M 10 70 L 90 70"/>)svg";

// A sheet saved as Inkscape's plain SVG: no inkscape namespace, layers with ids alone.
std::string plainSvg(const std::string& body) {
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100pt" height="100pt" )svg"
           R"svg(viewBox="0 0 100 100">)svg" +
           body + "</svg>";
}

struct SheetCase {
    const char* name;
    std::string sheet;
    int status;
    const char* message;  // in the error, or in the report when it succeeds
};

// Each sheet through `cut` and `run`: a refused one says why, writes nothing and spends no
// number; one with creases alone is a job.
TEST(ToolLayers, NothingToCutIsRefusedBeforeANumberIsSpent) {
    const std::vector<SheetCase> cases = {
        {"no cut layer", svgDocument(kMarks + kArt, test::kRoomyPointPage), 1,
         "no cut or crease paths: the sheet has no layer titled "
         "\xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82"
         " or \xE5\x8E\x8B\xE7\x97\x95\xE5\xB1\x82 (its layers: \"\xE6\xA0\x87\xE8\xAE\xB0\xE5\xB1"
         "\x82\", \"Art\"): draw the paths to cut on a layer titled"},
        {"a layer titled Cut",
         svgDocument(kMarks + kArt + layer("Cut", kOutlines), test::kRoomyPointPage), 1,
         "no cut or crease paths: the sheet has no layer titled "
         "\xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82"
         " or \xE5\x8E\x8B\xE7\x97\x95\xE5\xB1\x82; the layer \"Cut\" holds 3 closed paths: give "
         "--cut-layer Cut, or rename it \xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82"},
        {"a crease layer of its own words beside an empty cut layer",
         svgDocument(kMarks + layer(layer_title::cut, "") + layer("Fold lines", kFolds),
                     test::kRoomyPointPage),
         1,
         "the sheet has no layer titled \xE5\x8E\x8B\xE7\x97\x95\xE5\xB1\x82; the layer \"Fold "
         "lines\" holds 1 open path: give --crease-layer 'Fold lines', or rename it"},
        {"plain SVG",
         plainSvg(R"svg(<g id="layer1"><rect width="5" height="5"/></g><g id="layer2">)svg" +
                  kOutlines + "</g>"),
         1,
         "(its layers have no titles, only the ids \"layer1\", \"layer2\"): saved as plain SVG? "
         "Save it as Inkscape SVG, which keeps the layer names"},
        {"an empty cut layer with crease paths",
         svgDocument(kMarks + layer(layer_title::cut, "") + layer(layer_title::crease, kFolds),
                     test::kRoomyPointPage),
         0,
         "1 crease and 0 cut paths (creases only: \xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82 holds no "
         "paths)"},
        {"both empty",
         svgDocument(kMarks + kArt + layer(layer_title::cut, "") + layer(layer_title::crease, ""),
                     test::kRoomyPointPage),
         1,
         "no cut or crease paths: the layers \xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82 and "
         "\xE5\x8E\x8B\xE7\x97\x95\xE5\xB1\x82 are empty"},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* verb : {"cut", "run"}) {
            SCOPED_TRACE(verb);
            TemporaryFolder folder;
            const std::string sheet = folder / "sheet.svg", counter = folder / "c.ini";
            writeAll(sheet, c.sheet);
            writeAll(counter, kCounter);
            ::mkdir((folder / "out").c_str(), 0755);
            const std::vector<std::string> arguments =
                std::string(verb) == "cut"
                    ? std::vector<std::string>{"cut", sheet, "-o", folder / "out/job.plt"}
                    : std::vector<std::string>{"run",          sheet,       "--out",
                                               folder / "out", "--counter", counter};
            const ChildResult result = test::runInChild(arguments);
            EXPECT_EQ(result.status, c.status) << result.err;
            EXPECT_NE((c.status == 0 ? result.out : result.err).find(c.message), std::string::npos)
                << result.out << result.err;
            EXPECT_EQ(readAll(sheet), c.sheet);
            if (c.status != 0) {
                EXPECT_EQ(result.out, "");
                EXPECT_EQ(readAll(counter), kCounter) << "a number was spent";
                EXPECT_EQ(test::namesIn(folder / "out"), std::vector<std::string>{});
            } else if (std::string(verb) == "run") {
                EXPECT_EQ(counterValueIn(readAll(counter)), "50000041");
            }
        }
    }
}

// `cut` names the first step missing: the marks before the number.
TEST(ToolLayers, CutAsksForTheMarksBeforeTheNumber) {
    TemporaryFolder folder;
    writeAll(folder / "s.svg",
             svgDocument(kArt + layer(layer_title::cut, kOutlines), test::kRoomyPointPage));
    ChildResult result = test::runInChild({"cut", folder / "s.svg"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("has no registration marks"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("run `tarnis marks` first"), std::string::npos) << result.err;
    ASSERT_EQ(test::runInChild({"marks", folder / "s.svg"}).status, 0);
    result = test::runInChild({"cut", folder / "s.svg"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("has no job number"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("run `tarnis qr` first"), std::string::npos) << result.err;
}

// Layers in the shop's own words, named on the command line: the job's bytes are those of the
// plug-in's titles, `marks` makes no layer of the default titles, and neither prints.
TEST(ToolLayers, RenamedLayersNamedOnTheCommandLineGiveTheSameJob) {
    TemporaryFolder folder;
    auto sheetWith = [&](const std::string& cut, const std::string& crease) {
        return svgDocument(kMarks + kArt + layer(cut, kOutlines) + layer(crease, kFolds),
                           test::kRoomyPointPage);
    };
    writeAll(folder / "plugin.svg",
             sheetWith(std::string(layer_title::cut), std::string(layer_title::crease)));
    writeAll(folder / "shop.svg", sheetWith("Schneiden", "Rillen"));
    const std::vector<std::string> named = {"--cut-layer", "Schneiden", "--crease-layer=Rillen"};
    auto with = [&named](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), named.begin(), named.end());
        return arguments;
    };
    ASSERT_EQ(test::runInChild({"cut", folder / "plugin.svg", "-o", folder / "plugin.plt"}).status,
              0);
    const ChildResult shop =
        test::runInChild(with({"cut", folder / "shop.svg", "-o", folder / "shop.plt"}));
    ASSERT_EQ(shop.status, 0) << shop.err;
    EXPECT_EQ(shop.out, folder / "shop.plt" + ": cutting job, 1 crease and 3 cut paths\n");
    EXPECT_EQ(readAll(folder / "shop.plt"), readAll(folder / "plugin.plt"));

    // Without the names, the likely layers are named, with the options that take them.
    const ChildResult unnamed = test::runInChild({"cut", folder / "shop.svg", "-o", folder / "x"});
    EXPECT_EQ(unnamed.status, 1);
    EXPECT_NE(unnamed.err.find("give --cut-layer Schneiden"), std::string::npos) << unnamed.err;
    EXPECT_NE(unnamed.err.find("give --crease-layer Rillen"), std::string::npos) << unnamed.err;

    // marks: with the names, no layer of the plug-in's titles is made, and nothing is said.
    const ChildResult marks = test::runInChild(with({"marks", folder / "shop.svg"}));
    ASSERT_EQ(marks.status, 0) << marks.err;
    EXPECT_EQ(marks.out.find("made the empty"), std::string::npos) << marks.out;
    const cli::SvgSheet marked = cli::SvgSheet::fromFile(folder / "shop.svg");
    EXPECT_FALSE(marked.layer(layer_title::cut));
    EXPECT_FALSE(marked.layer(layer_title::crease));
    const std::string printed = marked.printText({"Schneiden", "Rillen"});
    EXPECT_EQ(printed.find("Schneiden"), std::string::npos);
    EXPECT_EQ(printed.find("Rillen"), std::string::npos);
    EXPECT_NE(printed.find("\"Art\""), std::string::npos);

    // Without them, marks makes the plug-in's layers, says so, and points at the likely ones.
    writeAll(folder / "again.svg", sheetWith("Schneiden", "Rillen"));
    const ChildResult plain = test::runInChild({"marks", folder / "again.svg"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find(": made the empty layers \xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82 and "
                             "\xE5\x8E\x8B\xE7\x97\x95\xE5\xB1\x82 (the sheet had none of those "
                             "titles)"),
              std::string::npos)
        << plain.out;
    EXPECT_NE(plain.out.find("the layer \"Schneiden\" holds 3 closed paths: give --cut-layer "
                             "Schneiden, or move its paths onto"),
              std::string::npos)
        << plain.out;
}

// The help speaks to an SVG user: layers in Inkscape, plain against Inkscape SVG, the options,
// and where this program's default counter is.
TEST(ToolLayers, TheHelpSaysWhatALayerIsAndWhereTheCounterIs) {
    std::ostringstream out, err;
    ASSERT_EQ(cli::runCommandLine({"--help"}, out, err), 0);
    for (const std::string& said :
         {std::string("Layers: in Inkscape"), std::string("Save the sheet as Inkscape SVG"),
          std::string("--cut-layer and --crease-layer"),
          cli::sharedCounterFolder() + "/MyPlugin.ini"})
        EXPECT_NE(out.str().find(said), std::string::npos) << said;
    EXPECT_EQ(out.str().find("host"), std::string::npos);
    for (const char* verb : {"marks", "pdf", "cut", "run"}) {
        std::ostringstream verbOut, verbErr;
        ASSERT_EQ(cli::runCommandLine({verb, "--help"}, verbOut, verbErr), 0);
        EXPECT_NE(verbOut.str().find("--cut-layer TITLE"), std::string::npos) << verb;
    }
}

TEST(ToolLayers, TheOptionsAreCheckedAndOnlyWhereTheyMeanSomething) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"qr", "a.svg", "--cut-layer", "Cut"}, "unknown option --cut-layer"},
        {{"cut", "a.svg", "--cut-layer", "Cut", "--crease-layer", "Cut"},
         "--cut-layer and --crease-layer name the same layer Cut"},
        {{"cut", "a.svg", "--cut-layer="}, "a layer title is empty"},
        {{"marks", "a.svg", "--crease-layer", std::string(layer_title::marks)},
         "is a layer the program draws"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(cli::runCommandLine(c.arguments, out, err), 2) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace tarnis
