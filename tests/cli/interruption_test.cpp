// Ctrl-C and SIGTERM while a verb is about to move its outputs into place, on the program itself
// in a process of its own: the temporaries go, every file that stood there before is as it was,
// a folder the verb made is gone, each number issued and carried by no file is named, and the
// exit status is 128 + the signal. The program pauses at that point only when the tests' variable
// TARNIS_TEST_PAUSE_BEFORE_COMMIT asks it to.
#include <gtest/gtest.h>
#include <poll.h>

#include <map>

#include "program_support.h"

namespace tarnis {
namespace {

using test::readAll;
using test::TemporaryFolder;
using test::writeAll;

const std::string kFixtures = std::string(TARNIS_CLI_FIXTURES) + "/impose/";

struct Interrupted {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    bool paused = false;
    std::string err;
};

// Reads what the program says on standard error until `until` appears or the pipe closes, for at
// most two minutes.
bool readUntil(int fd, std::string& text, const std::string& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (until.empty() || text.find(until) == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline || ::poll(&ready, 1, 1000) < 0)
            return false;
        if (ready.revents == 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) return until.empty();
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// The program, paused before its outputs are moved into place, stopped by `signal`.
Interrupted interruptBeforeCommit(const std::vector<std::string>& arguments, int signal) {
    int err[2];
    EXPECT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(err[1]);
        ::setenv("TARNIS_TEST_PAUSE_BEFORE_COMMIT", "1", 1);
        // A test run as a shell's background job would pass on Ctrl-C ignored.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        std::vector<char*> argv = {const_cast<char*>(TARNIS_PROGRAM)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(TARNIS_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    Interrupted result;
    result.paused = readUntil(err[0], result.err, "(TARNIS_TEST_PAUSE_BEFORE_COMMIT)\n");
    ::kill(child, result.paused ? signal : SIGKILL);
    readUntil(err[0], result.err, "");
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// Every file under `folder` (hidden ones too) with its bytes.
std::map<std::string, std::string> contentsOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().string()] = readAll(entry.path());
    return files;
}

const std::string kSheet = test::svgDocument(
    test::layer(layer_title::cut, R"svg(<path d="M 20 20 L 80 20 L 80 80 Z"/>)svg"),
    test::kRoomyPointPage);

TEST(Interruption, RunLeavesTheEarlierJobAndNamesTheNumberSpent) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        TemporaryFolder folder;
        const std::string out = folder / "out", counter = folder / "c.ini";
        ::mkdir(out.c_str(), 0755);
        writeAll(folder / "sheet.svg", kSheet);
        writeAll(counter, "[TARNISAIOP]\r\nQRCODE=50000000\r\n");
        const std::vector<std::string> run = {
            "run", folder / "sheet.svg", "--out", out, "--counter", counter, "--force"};
        ASSERT_EQ(test::runInChild(run).status, 0);
        const std::map<std::string, std::string> before = contentsOf(out);
        ASSERT_EQ(before.size(), 4u);

        const Interrupted stopped = interruptBeforeCommit(run, signal);
        ASSERT_TRUE(stopped.paused) << stopped.err;
        EXPECT_EQ(stopped.status, 128 + signal) << stopped.err;
        EXPECT_NE(stopped.err.find(std::string("tarnis run: interrupted by ") +
                                   (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                                   ": 4 unfinished files removed\n"),
                  std::string::npos)
            << stopped.err;
        EXPECT_NE(stopped.err.find("tarnis run: job number 50000002 was issued and is now unused"),
                  std::string::npos)
            << stopped.err;
        EXPECT_EQ(contentsOf(out), before) << "a temporary left, or an earlier file changed";
        EXPECT_NE(readAll(counter).find("QRCODE=50000002"), std::string::npos);
    }
}

TEST(Interruption, ImposeLeavesTheEarlierSheetsAndRemovesTheFolderItMade) {
    TemporaryFolder folder;
    const std::string out = folder / "sheets";
    const std::vector<std::string> impose = {
        "impose", kFixtures + "star.png:3", "--sheet", "A5", "--out", out, "--force"};
    // Into a folder of its own making: gone again.
    const Interrupted first = interruptBeforeCommit(impose, SIGINT);
    ASSERT_TRUE(first.paused) << first.err;
    EXPECT_EQ(first.status, 130) << first.err;
    EXPECT_NE(first.err.find("tarnis impose: interrupted by SIGINT: 2 unfinished files removed\n"),
              std::string::npos)
        << first.err;
    EXPECT_EQ(first.err.find("job number"), std::string::npos) << first.err;
    EXPECT_FALSE(test::exists(out));

    // Over an earlier imposition: that one stays as it was.
    ASSERT_EQ(test::runInChild(impose).status, 0);
    const std::map<std::string, std::string> before = contentsOf(out);
    const Interrupted second = interruptBeforeCommit(impose, SIGTERM);
    ASSERT_TRUE(second.paused) << second.err;
    EXPECT_EQ(second.status, 143) << second.err;
    EXPECT_EQ(contentsOf(out), before);
}

}  // namespace
}  // namespace tarnis
