// `run` into a folder where an earlier job's outputs stand: refused before a number is spent,
// naming that job, unless --force; a folder holding other files of the same names is written as
// before (tests/cli/other_files_test.cpp).
#include <gtest/gtest.h>

#include "program_support.h"

namespace tarnis {
namespace {

using test::ChildResult;
using test::layer;
using test::readAll;
using test::svgDocument;
using test::TemporaryFolder;
using test::writeAll;

const std::string kSheet =
    svgDocument(layer(layer_title::cut, R"svg(<path d="M 20 20 L 80 20 L 80 80 Z"/>)svg"),
                test::kRoomyPointPage);

struct Folder {
    TemporaryFolder folder;
    std::string counter = folder / "c.ini";
    std::string out = folder / "out";
    Folder() {
        ::mkdir(out.c_str(), 0755);
        writeAll(folder / "sheet.svg", kSheet);
        writeAll(counter, "[TARNISAIOP]\r\nQRCODE=50000000\r\n");
    }
    ChildResult run(bool force = false) const {
        std::vector<std::string> command = {"run", folder / "sheet.svg", "--out",
                                            out,   "--counter",          counter};
        if (force) command.push_back("--force");
        return test::runInChild(command);
    }
};

TEST(EarlierRun, ItsOutputsAreNotReplacedWithoutForce) {
    const Folder f;
    const ChildResult first = f.run();
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> outputs = {f.out + "/sheet.svg", f.out + "/sheet.pdf",
                                              f.out + "/sheet-preview.png",
                                              f.out + "/50000001.plt"};
    std::vector<std::string> before;
    for (const std::string& path : outputs) before.push_back(readAll(path));
    const std::string counter = readAll(f.counter);

    const ChildResult second = f.run();
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find(f.out + "/sheet.svg, " + f.out + "/sheet.pdf and " + f.out +
                              "/sheet-preview.png are the outputs of the earlier job 50000001 "
                              "(its job file " +
                              f.out + "/50000001.plt): nothing written and no number issued"),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("--force to replace them"), std::string::npos) << second.err;
    EXPECT_EQ(readAll(f.counter), counter) << "a number was spent";
    for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(readAll(outputs[i]), before[i]);

    const ChildResult forced = f.run(true);
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.out.find("job number 50000002"), std::string::npos) << forced.out;
    EXPECT_NE(forced.out.find("of the earlier job 50000001 (its job file " + f.out +
                              "/50000001.plt stays)"),
              std::string::npos)
        << forced.out;
    EXPECT_EQ(readAll(f.out + "/50000001.plt"), before[3]);
    EXPECT_TRUE(test::exists(f.out + "/50000002.plt"));
}

// The earlier job is known by its sheet alone: its print copy may have been moved away, its job
// file already sent to the plotter.
TEST(EarlierRun, ItsSheetAloneIsEnough) {
    const Folder f;
    ASSERT_EQ(f.run().status, 0);
    for (const char* name : {"sheet.pdf", "sheet-preview.png", "50000001.plt"})
        ASSERT_EQ(::unlink((f.out + "/" + name).c_str()), 0);
    const ChildResult again = f.run();
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(
        again.err.find(f.out + "/sheet.svg is the output of the earlier job 50000001: nothing "
                               "written and no number issued (give another folder with --out, or "
                               "--force to replace it)"),
        std::string::npos)
        << again.err;
}

// A sheet without a number in the folder (one copied there to be run) is no earlier job.
TEST(EarlierRun, ASheetWithoutANumberIsReplaced) {
    const Folder f;
    writeAll(f.out + "/sheet.svg", kSheet);
    const ChildResult run = f.run();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readAll(f.out + "/sheet.svg"), kSheet);
}

}  // namespace
}  // namespace tarnis
