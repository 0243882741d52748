// What a killed run leaves beside its outputs: the temporaries of a dead process go, those of a
// live one stay, and nothing that is not this program's is touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "files.h"
#include "svg_test_support.h"

namespace tarnis {
namespace {

using test::TemporaryFolder;

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

void touch(const std::string& path) {
    std::ofstream(path) << "half a job";
}

TEST(StaleTemporaries, OnlyUnlockedOnesOfItsOwnKindGo) {
    TemporaryFolder folder;
    // Left by a killed process: a staged file and the backup of a file it was replacing.
    touch(folder / ".tarnis-AbC123");
    touch(folder / ".tarnis-XyZ789.old");
    // Not this program's, or not a file.
    const std::set<std::string> others = {".tarnis-abc",    ".tarnis-abcdefg",    "tarnis-abc123",
                                          ".tarnis-ab_123", ".tarnis-abc123.bak", "job.plt",
                                          ".tarnis-LINK01", ".tarnis-DIR001"};
    for (const std::string& name : others)
        if (name != ".tarnis-LINK01" && name != ".tarnis-DIR001") touch(folder / name);
    touch(folder / "target");
    std::filesystem::create_symlink(folder / "target", folder / ".tarnis-LINK01");
    std::filesystem::create_directory(folder / ".tarnis-DIR001");
    // Held by a live writer: its own open file, locked.
    touch(folder / ".tarnis-Live01");
    const int held = ::open((folder / ".tarnis-Live01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // Just made: younger than the age that counts as stale.
    EXPECT_EQ(cli::removeStaleTemporaries(folder.path(), cli::kStaleTemporaryAgeSeconds), 0u);
    EXPECT_EQ(cli::removeStaleTemporaries(folder.path(), 0), 2u);
    std::set<std::string> kept = others;
    kept.insert({"target", ".tarnis-Live01"});
    EXPECT_EQ(namesIn(folder.path()), kept);

    ::close(held);
    EXPECT_EQ(cli::removeStaleTemporaries(folder.path(), 0), 1u);
    EXPECT_EQ(namesIn(folder.path()).count(".tarnis-Live01"), 0u);
}

// A staged output is locked by its process until it is moved into place: another run never takes
// it for a dead one's; once the process is killed it is.
TEST(StaleTemporaries, AStagedFileIsKeptUntilItsProcessDies) {
    TemporaryFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const cli::StagedFile staged(folder / "job.plt", "MD0,0,1,1,4;");
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        ::pause();  // killed here, as by the operator or a power cut of the process
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(namesIn(folder.path()).size(), 1u);
    EXPECT_EQ(cli::removeStaleTemporaries(folder.path(), 0), 0u);
    EXPECT_EQ(namesIn(folder.path()).size(), 1u);

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::set<std::string> left = namesIn(folder.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->rfind(".tarnis-", 0), 0u) << *left.begin();
    EXPECT_EQ(cli::removeStaleTemporaries(folder.path(), 0), 1u);
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

}  // namespace
}  // namespace tarnis
