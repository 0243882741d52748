// Writing the customer's own file, and several outputs as one step: the file keeps its mode,
// owner and group, a link stays a link and its file is the one changed, any name a folder takes
// can be written, and outputs moved into place together are taken back together.
#include <gtest/gtest.h>

#include "files.h"
#include "program_support.h"
#include "user_error.h"

namespace tarnis {
namespace {

using test::layer;
using test::readAll;
using test::svgDocument;
using test::TemporaryFolder;
using test::writeAll;

const std::string kSheet =
    svgDocument(layer("Art", R"svg(<rect width="10" height="10"/>)svg"), test::kRoomyPointPage);

TEST(InPlaceWrites, TheSheetKeepsItsModeOwnerAndGroupAndItsLink) {
    TemporaryFolder folder;
    ::mkdir((folder / "real").c_str(), 0755);
    const std::string real = folder / "real/sheet.svg", link = folder / "link.svg";
    writeAll(real, kSheet);
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    const bool otherOwner = test::canRunAsOtherUser();
    if (otherOwner) ASSERT_EQ(::chown(real.c_str(), 1234, 2345), 0);
    ASSERT_EQ(::symlink("real/sheet.svg", link.c_str()), 0);

    const test::ChildResult result = test::runInChild({"marks", link});
    ASSERT_EQ(result.status, 0) << result.err;
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    if (otherOwner) {
        EXPECT_EQ(info.st_uid, 1234u);
        EXPECT_EQ(info.st_gid, 2345u);
    }
    EXPECT_NE(readAll(real).find(layer_title::marks), std::string::npos);
    EXPECT_EQ(test::namesIn(folder / "real"), std::vector<std::string>{"sheet.svg"});
}

// A file name may take the whole 255 bytes a folder allows: the temporary file beside it must not
// need more.
TEST(InPlaceWrites, NamesOfTheLongestLengthAreWritten) {
    TemporaryFolder folder;
    const std::string stem(251, 's');
    const std::string sheet = folder / (stem + ".svg");
    writeAll(sheet, kSheet);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"marks", sheet},
          {"pdf", sheet},
          {"qr", sheet, "--counter", folder / (std::string(255, 'c'))}}) {
        const test::ChildResult result = test::runInChild(command);
        EXPECT_EQ(result.status, 0) << command[0] << ": " << result.err;
    }
    EXPECT_TRUE(test::exists(folder / (stem + ".pdf")));
}

// When one of several outputs cannot be moved into place, those already moved are taken back: a
// new name is gone again and a replaced file has its old bytes.
TEST(InPlaceWrites, OutputsMovedTogetherAreTakenBackTogether) {
    TemporaryFolder folder;
    writeAll(folder / "replaced.txt", "old bytes");
    std::vector<cli::StagedFile> staged;
    staged.emplace_back(folder / "replaced.txt", "new bytes");
    staged.emplace_back(folder / "new.txt", "new file");
    staged.emplace_back(folder / "blocked.txt", "cannot land");
    // Between preparing and moving, the last name becomes a folder with something in it.
    ASSERT_EQ(::mkdir((folder / "blocked.txt").c_str(), 0755), 0);
    writeAll(folder / "blocked.txt/inside", "");
    EXPECT_THROW(cli::commitAll(staged), cli::UserError);
    staged.clear();
    EXPECT_EQ(readAll(folder / "replaced.txt"), "old bytes");
    EXPECT_EQ(test::namesIn(folder.path()),
              (std::vector<std::string>{"blocked.txt", "replaced.txt"}));
}

}  // namespace
}  // namespace tarnis
