// The job counter as a shop shares it: several processes and accounts, named directly and through
// links, files that cannot be written, processes killed at any moment. Numbers are never issued
// twice, and a counter that cannot be used issues none.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "job_counter.h"
#include "job_counter_file.h"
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
    const test::ConcurrentIssues issues = test::issueFromProcesses(
        folder.path(), kProcesses, kEach, [&](int p) { return p % 2 == 0 ? counter : link; });
    EXPECT_TRUE(issues.allRan);
    const std::set<std::string> issued(issues.numbers.begin(), issues.numbers.end());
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

// The machine's shared counter, as the package makes it: a folder of the counter's group, mode
// 2775, here in a temporary folder. `setup` runs in each child before its command line.
struct SharedCounter {
    static constexpr gid_t kGroup = 4242;
    TemporaryFolder folder;
    std::string shared = folder / "shared";
    std::string counter = shared + "/MyPlugin.ini";

    SharedCounter() {
        ::chmod(folder.path().c_str(), 0755);
        ::mkdir(shared.c_str(), 0755);
        ::mkdir((folder / "sheets").c_str(), 0777);
        ::chmod((folder / "sheets").c_str(), 0777);
    }
    // A sheet that any account may change.
    std::string sheet(const std::string& name) const {
        const std::string path = folder / ("sheets/" + name);
        writeAll(path, kPlainSheet);
        ::chmod(path.c_str(), 0666);
        return path;
    }
    ChildLimits as(std::optional<uid_t> user, gid_t group, const std::string& home = "") const {
        ChildLimits limits;
        limits.user = user;
        limits.group = group;
        limits.seconds = 30;
        limits.setup = [sharedFolder = shared, home] {
            cli::useSharedCounterFolder(sharedFolder);
            ::umask(022);  // a login's usual mask: the group's write comes from the program
            ::unsetenv("XDG_STATE_HOME");
            if (home.empty())
                ::unsetenv("HOME");
            else
                ::setenv("HOME", home.c_str(), 1);
        };
        return limits;
    }
};

// Two accounts of the counter's group, without --counter, take turns: one count for the machine,
// never the same number twice, and each number says where it came from. An account outside the
// group is refused with the sentence that fixes it, and issues nothing.
TEST(CounterSharing, AccountsShareTheMachinesCounter) {
    if (!test::canRunAsOtherUser()) GTEST_SKIP() << "needs to switch to other accounts";
    SharedCounter machine;
    ASSERT_EQ(::chown(machine.shared.c_str(), 0, SharedCounter::kGroup), 0);
    ASSERT_EQ(::chmod(machine.shared.c_str(), 02775), 0);
    std::vector<std::string> issued;
    for (int turn = 0; turn < 6; ++turn) {
        const uid_t account = turn % 2 == 0 ? 4301 : 4302;
        const std::string sheet = machine.sheet("s" + std::to_string(turn) + ".svg");
        const ChildResult result =
            test::runInChild({"qr", sheet}, machine.as(account, SharedCounter::kGroup));
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("(from the machine's counter " + machine.counter + ")"),
                  std::string::npos)
            << result.out;
        for (const std::string& number : test::issuedNumbers(result.out)) issued.push_back(number);
    }
    EXPECT_EQ(issued, (std::vector<std::string>{"50000001", "50000002", "50000003", "50000004",
                                                "50000005", "50000006"}));
    const struct stat counter = statOf(machine.counter);
    EXPECT_EQ(counter.st_gid, SharedCounter::kGroup);
    EXPECT_EQ(counter.st_mode & 0060, 0060u) << "the group may write the counter";

    const std::string sheet = machine.sheet("outsider.svg");
    const ChildResult outsider = test::runInChild({"qr", sheet}, machine.as(4303, 4343));
    EXPECT_EQ(outsider.status, 1);
    EXPECT_NE(outsider.err.find("may not write the machine's job counter " + machine.counter +
                                ": add the account to the group 4242"),
              std::string::npos)
        << outsider.err;
    EXPECT_NE(outsider.err.find("or give --counter FILE: no job number issued"), std::string::npos)
        << outsider.err;
    EXPECT_EQ(readAll(machine.counter), counterText(50000006));
    EXPECT_EQ(readAll(sheet), kPlainSheet);

    // A counter its group may not write (made by hand, or by an older program) is named as such
    // to a member that does not own it (the last writer, 4302, does).
    ASSERT_EQ(::chmod(machine.counter.c_str(), 0644), 0);
    ASSERT_EQ(statOf(machine.counter).st_uid, 4302u);
    const ChildResult member =
        test::runInChild({"qr", sheet}, machine.as(4301, SharedCounter::kGroup));
    EXPECT_EQ(member.status, 1);
    EXPECT_NE(member.err.find("though its folder may: let the group write it (chmod g+w " +
                              machine.counter + ")"),
              std::string::npos)
        << member.err;
    EXPECT_EQ(readAll(machine.counter), counterText(50000006));
}

// Where there is no shared folder (a build from the source tree without the package), no number
// is issued from anywhere else: the message says where the default is and how to get one.
TEST(CounterSharing, WithoutTheSharedFolderTheDefaultIsNamed) {
    SharedCounter machine;
    ::rmdir(machine.shared.c_str());
    const std::string sheet = machine.sheet("s.svg");
    const std::string home = machine.folder / "home";
    ::mkdir(home.c_str(), 0755);
    const ChildResult result = test::runInChild({"qr", sheet}, machine.as(std::nullopt, 0, home));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("this machine has no shared job counter: the folder " +
                              machine.shared + ", which the tarnis package makes, does not exist"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("or give --counter FILE: no job number issued"), std::string::npos);
    EXPECT_EQ(readAll(sheet), kPlainSheet);
    EXPECT_EQ(test::namesIn(home), std::vector<std::string>{}) << "a counter of the account's own";
}

// An account that issued numbers from its own counter before keeps them: the machine's counter
// continues after them, and says so.
TEST(CounterSharing, TheMachinesCounterContinuesAfterAnAccountsEarlierOne) {
    SharedCounter machine;
    const std::string home = machine.folder / "home";
    ::mkdir(home.c_str(), 0755);
    const std::string earlier = home + "/.local/state/tarnis/MyPlugin.ini";
    std::filesystem::create_directories(home + "/.local/state/tarnis");
    writeAll(earlier, counterText(50000123));
    const ChildLimits limits = machine.as(std::nullopt, 0, home);
    const ChildResult first = test::runInChild({"qr", machine.sheet("a.svg")}, limits);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(test::issuedNumbers(first.out), std::vector<std::string>{"50000124"});
    EXPECT_NE(
        first.out.find("after the last number of this account's own earlier counter " + earlier),
        std::string::npos)
        << first.out;
    const ChildResult second = test::runInChild({"qr", machine.sheet("b.svg")}, limits);
    EXPECT_EQ(test::issuedNumbers(second.out), std::vector<std::string>{"50000125"});
    EXPECT_EQ(second.out.find("earlier counter"), std::string::npos) << second.out;
    EXPECT_EQ(readAll(earlier), counterText(50000123)) << "the earlier counter is only read";
    EXPECT_EQ(readAll(machine.counter), counterText(50000125));
}

// Killed at random moments while issuing: the counter is always a whole file, never goes back,
// and never issues a number a second time.
TEST(CounterSharing, KilledAtAnyMomentTheCounterNeitherBreaksNorGoesBack) {
    TemporaryFolder folder;
    const std::string counter = folder / "c.ini", sheet = folder / "s.svg";
    const std::string issuedLog = folder / "issued";
    std::mt19937 random(20261216);
    // Up to well past one qr's time on a loaded machine, so that some runs finish between kills.
    std::uniform_int_distribution<int> delay(1, 120);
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
