// The job counter as a shop shares it: several processes and accounts, named directly and through
// links, files that cannot be written, processes killed at any moment. Numbers are never issued
// twice, and a counter that cannot be used issues none.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "job_counter.h"
#include "program_support.h"

namespace tarnis {
namespace {

using test::ChildLimits;
using test::ChildResult;
using test::layer;
using test::readAll;
using test::svgDocument;
using test::TemporaryFolder;
using test::writeAll;

const std::string kPlainSheet = svgDocument(layer("Art", ""));

std::string counterText(long long value) {
    return "[TARNISAIOP]\r\nQRCODE=" + std::to_string(value) + "\r\n";
}

bool isLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// Eight processes, half of them naming the counter through a link and a second folder: one lock
// for every name, so 64 numbers, all different.
TEST(CounterSharing, EveryNameOfTheCounterSharesOneLock) {
    TemporaryFolder folder;
    ::mkdir((folder / "real").c_str(), 0755);
    ::mkdir((folder / "other").c_str(), 0755);
    const std::string counter = folder / "real/counter.ini";
    const std::string link = folder / "other/link.ini";
    ASSERT_EQ(::symlink("../real/counter.ini", link.c_str()), 0);
    writeAll(counter, counterText(50000000));
    constexpr int kProcesses = 8, kEach = 8;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string sheet = folder / ("s" + std::to_string(p) + ".svg");
            std::ofstream numbers(folder / ("numbers-" + std::to_string(p)));
            for (int i = 0; i < kEach; ++i) {
                writeAll(sheet, kPlainSheet);
                std::ostringstream out, err;
                const std::string name = p % 2 == 0 ? counter : link;
                if (cli::runCommandLine({"qr", sheet, "--counter", name}, out, err) != 0)
                    ::_exit(1);
                numbers << out.str();
            }
            numbers.close();
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> issued;
    for (int p = 0; p < kProcesses; ++p) {
        for (const std::string& number :
             test::issuedNumbers(readAll(folder / ("numbers-" + std::to_string(p)))))
            issued.insert(number);
    }
    EXPECT_EQ(issued.size(), static_cast<std::size_t>(kProcesses * kEach));
    EXPECT_EQ(readAll(counter), counterText(50000000 + kProcesses * kEach));
    EXPECT_TRUE(isLink(link)) << "the link was replaced by a file";
    EXPECT_FALSE(test::exists(link + ".lock")) << "a second lock beside the link";
}

struct Unusable {
    const char* name;
    std::function<void(const TemporaryFolder&, const std::string& counter)> prepare;
    const char* message;
    bool otherAccount = false;
};

// A counter that cannot be written issues nothing: the counter, the sheet and every other file as
// they were, at once (a FIFO is never waited on).
TEST(CounterSharing, ACounterThatCannotBeWrittenIssuesNothing) {
    const std::vector<Unusable> cases = {
        {"read-only",
         [](const TemporaryFolder&, const std::string& counter) {
             writeAll(counter, counterText(50000004));
             ::chmod(counter.c_str(), 0444);
         },
         "c.ini is read-only: no job number issued"},
        {"a FIFO",
         [](const TemporaryFolder&, const std::string& counter) {
             ::mkfifo(counter.c_str(), 0666);
         },
         "c.ini is a FIFO: only a regular file or a new name is written: no job number issued"},
        {"a folder",
         [](const TemporaryFolder&, const std::string& counter) { ::mkdir(counter.c_str(), 0755); },
         "c.ini is a folder"},
        {"a link to a device",
         [](const TemporaryFolder&, const std::string& counter) {
             ::symlink("/dev/null", counter.c_str());
         },
         "c.ini is a device"},
        {"in a folder this account cannot write",
         [](const TemporaryFolder&, const std::string& counter) {
             writeAll(counter, counterText(50000004));
             ::chmod(counter.c_str(), 0666);
         },
         "cannot write into the folder", true},
    };
    for (const Unusable& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherAccount && !test::canRunAsOtherUser()) continue;
        TemporaryFolder folder;
        ::chmod(folder.path().c_str(), 0755);
        ::mkdir((folder / "sheets").c_str(), 0777);
        ::chmod((folder / "sheets").c_str(), 0777);
        const std::string sheet = folder / "sheets/s.svg", counter = folder / "c.ini";
        writeAll(sheet, kPlainSheet);
        ::chmod(sheet.c_str(), 0666);
        c.prepare(folder, counter);
        const std::string sheetBefore = readAll(sheet);
        const auto namesBefore = test::namesIn(folder.path());
        ChildLimits limits;
        limits.seconds = 20;
        if (c.otherAccount) limits.user = test::kOtherUser;
        const ChildResult result = test::runInChild({"qr", sheet, "--counter", counter}, limits);
        EXPECT_FALSE(result.overTime);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("no job number issued"), std::string::npos) << result.err;
        EXPECT_EQ(readAll(sheet), sheetBefore);
        EXPECT_EQ(test::namesIn(folder.path()), namesBefore);
        struct stat info {};
        if (::lstat(counter.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            EXPECT_EQ(readAll(counter), counterText(50000004));
    }
}

// Written through its link: the link stays, the real file keeps its mode, owner and group, and
// its lock lets every account that may write the counter take it.
TEST(CounterSharing, TheRealFileKeepsItsModeOwnerAndGroup) {
    if (!test::canRunAsOtherUser()) GTEST_SKIP() << "needs to give files to other accounts";
    TemporaryFolder folder;
    const std::string counter = folder / "counter.ini", link = folder / "link.ini";
    writeAll(counter, counterText(50000010));
    ASSERT_EQ(::chown(counter.c_str(), 1234, 2345), 0);
    ASSERT_EQ(::chmod(counter.c_str(), 0660), 0);
    ASSERT_EQ(::symlink("counter.ini", link.c_str()), 0);
    writeAll(folder / "s.svg", kPlainSheet);
    const ChildResult result = test::runInChild({"qr", folder / "s.svg", "--counter", link});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(isLink(link));
    EXPECT_EQ(readAll(counter), counterText(50000011));
    const struct stat info = statOf(counter);
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 2345u);
    const struct stat lock = statOf(counter + ".lock");
    EXPECT_EQ(lock.st_mode & 0777, 0660u) << "the group may write the counter, so it may lock it";
    EXPECT_EQ(lock.st_gid, 2345u);
}

// A lock file that another account made, readable but not writable here, still locks: a lock
// needs no more than reading.
TEST(CounterSharing, ALockFileMadeByAnotherAccountStillLocks) {
    if (!test::canRunAsOtherUser()) GTEST_SKIP() << "needs to switch to another account";
    TemporaryFolder folder;
    ::chmod(folder.path().c_str(), 0777);
    const std::string counter = folder / "counter.ini";
    writeAll(counter, counterText(50000020));
    ::chmod(counter.c_str(), 0666);
    writeAll(counter + ".lock", "");
    ::chmod((counter + ".lock").c_str(), 0644);
    writeAll(folder / "s.svg", kPlainSheet);
    ::chmod((folder / "s.svg").c_str(), 0666);
    ChildLimits limits;
    limits.user = test::kOtherUser;
    limits.seconds = 20;
    const ChildResult result =
        test::runInChild({"qr", folder / "s.svg", "--counter", counter}, limits);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readAll(counter), counterText(50000021));
}

// A service account has no home: --counter is all it needs, and no state folder is made.
TEST(CounterSharing, AGivenCounterNeedsNoHome) {
    TemporaryFolder folder;
    writeAll(folder / "s.svg", kPlainSheet);
    ::mkdir((folder / "home").c_str(), 0755);
    const std::string home = folder / "home";
    struct Case {
        const char* name;
        std::function<void()> environment;
    } cases[] = {
        {"no HOME",
         [] {
             ::unsetenv("HOME");
             ::unsetenv("XDG_STATE_HOME");
         }},
        {"a HOME that is not used",
         [&home] {
             ::setenv("HOME", home.c_str(), 1);
             ::unsetenv("XDG_STATE_HOME");
         }},
    };
    long long expected = 50000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildLimits limits;
        limits.setup = c.environment;
        const ChildResult result =
            test::runInChild({"qr", folder / "s.svg", "--counter", folder / "c.ini"}, limits);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(readAll(folder / "c.ini"), counterText(++expected));
        EXPECT_EQ(test::namesIn(home), std::vector<std::string>{});
    }
}

// Killed at random moments while issuing: the counter is always a whole file, never goes back,
// and never issues a number a second time.
TEST(CounterSharing, KilledAtAnyMomentTheCounterNeitherBreaksNorGoesBack) {
    TemporaryFolder folder;
    const std::string counter = folder / "c.ini", sheet = folder / "s.svg";
    const std::string issuedLog = folder / "issued";
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> delay(1, 40);
    long long last = 50000000;
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                writeAll(sheet, kPlainSheet);
                std::ostringstream out, err;
                if (cli::runCommandLine({"qr", sheet, "--counter", counter}, out, err) != 0)
                    ::_exit(1);
                const std::string line = out.str();
                const int fd = ::open(issuedLog.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
                if (::write(fd, line.data(), line.size()) < 0) ::_exit(1);
                ::close(fd);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
        if (!test::exists(counter)) continue;  // killed before the first write
        const std::string text = readAll(counter);
        const std::optional<long long> value = parseJobCounter(counterValueIn(text));
        ASSERT_TRUE(value) << "round " << round << ": " << text;
        EXPECT_EQ(text, counterText(*value));
        EXPECT_GE(*value, last);
        last = *value;
    }
    std::multiset<std::string> issued;
    for (const std::string& number : test::issuedNumbers(readAll(issuedLog))) {
        EXPECT_EQ(issued.count(number), 0u) << number << " issued twice";
        issued.insert(number);
        EXPECT_LE(std::stoll(number), last);
    }
    EXPECT_FALSE(issued.empty());
}

}  // namespace
}  // namespace tarnis
