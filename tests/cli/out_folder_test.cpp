// The folder that --out names, the same for every verb that takes it: made when missing (and gone
// again when the verb writes nothing into it), refused with one message when it is a file.
#include <gtest/gtest.h>

#include "program_support.h"

namespace tarnis {
namespace {

using test::ChildResult;
using test::readAll;
using test::TemporaryFolder;
using test::writeAll;

const std::string kFixtures = std::string(TARNIS_CLI_FIXTURES) + "/impose/";

const std::string kSheet = test::svgDocument(
    test::layer(layer_title::cut, R"svg(<path d="M 20 20 L 80 20 L 80 80 Z"/>)svg"),
    test::kRoomyPointPage);

std::vector<std::string> commandFor(const std::string& verb, const TemporaryFolder& f,
                                    const std::string& out, const std::string& sheet) {
    if (verb == "run") return {"run", sheet, "--out", out, "--counter", f / "c.ini"};
    return {"impose", kFixtures + "star.png:2", "--sheet", "A5", "--out", out};
}

TEST(OutFolder, EveryVerbMakesItAndRefusesAFileAlike) {
    for (const char* verb : {"run", "impose"}) {
        SCOPED_TRACE(verb);
        TemporaryFolder f;
        writeAll(f / "sheet.svg", kSheet);

        const ChildResult made = test::runInChild(commandFor(verb, f, f / "new", f / "sheet.svg"));
        EXPECT_EQ(made.status, 0) << made.err;
        EXPECT_FALSE(test::namesIn(f / "new").empty());

        writeAll(f / "afile", "notes\n");
        const ChildResult file =
            test::runInChild(commandFor(verb, f, f / "afile", f / "sheet.svg"));
        EXPECT_EQ(file.status, 1);
        EXPECT_NE(file.err.find(std::string("tarnis ") + verb + ": " + (f / "afile") +
                                " is a file, not a folder: nothing written (--out names the "
                                "folder for the outputs, made when missing)"),
                  std::string::npos)
            << file.err;
        EXPECT_EQ(readAll(f / "afile"), "notes\n");
    }
}

// A folder made for a run that then writes nothing is taken away again.
TEST(OutFolder, AFolderMadeForNothingIsRemoved) {
    TemporaryFolder f;
    writeAll(f / "empty.svg", test::svgDocument(test::layer(layer_title::cut, "")));
    const ChildResult run = test::runInChild(commandFor("run", f, f / "new", f / "empty.svg"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no cut or crease paths"), std::string::npos) << run.err;
    EXPECT_FALSE(test::exists(f / "new"));
}

}  // namespace
}  // namespace tarnis
