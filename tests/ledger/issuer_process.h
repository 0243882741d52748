// Runs of the issuing program (ledger_issue) as separate processes, and what they printed.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ledger.h"
#include "ledger_test_support.h"

extern char** environ;

namespace tarnis::ledger::testing {

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::vector<long long> numbersIn(const std::string& path) {
    std::vector<long long> numbers;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) numbers.push_back(std::stoll(line));
    return numbers;
}

// One run of an issuing program (by default ledger_issue), its output and errors in files of its
// own.
class Issuer {
public:
    Issuer(const std::string& folder, std::vector<std::string> arguments, int index,
           const std::string& program = TARNIS_LEDGER_ISSUE)
        : out_(folder + "/issuer-" + std::to_string(index) + ".out"),
          err_(folder + "/issuer-" + std::to_string(index) + ".err") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Issuer() {
        if (pid_ > 0) wait();
    }
    Issuer(const Issuer&) = delete;
    Issuer& operator=(const Issuer&) = delete;

    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::vector<long long> numbers() const { return numbersIn(out_); }
    std::string output() const { return readFile(out_); }
    std::string errors() const { return readFile(err_); }

private:
    std::string out_;
    std::string err_;
    pid_t pid_ = 0;
};

// A folder for the processes' output, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        char name[] = "/tmp/tarnis-ledger-run-XXXXXX";
        path_ = ::mkdtemp(name);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Tells the issuers running --until to finish, also when the test fails half-way.
class DoneFile {
public:
    explicit DoneFile(std::string path) : path_(std::move(path)) {}
    ~DoneFile() { touch(); }
    DoneFile(const DoneFile&) = delete;
    DoneFile& operator=(const DoneFile&) = delete;

    const std::string& path() const { return path_; }
    void touch() const { std::ofstream(path_) << "done"; }

private:
    std::string path_;
};

// Waits for a condition that the processes bring about; gives up after a minute.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// What each issuer had printed when the server stopped, and two seconds later, just before it
// started again: the same counts, when nobody printed a number while it was down.
struct PrintedAroundOutage {
    std::vector<std::size_t> atStop;
    std::vector<std::size_t> beforeRestart;
};

// An outage under running issuers: once each has printed `more` numbers the server stops; it
// starts again after two and a half seconds, and each must then print `more` numbers again.
// `printedBy` counts the numbers each issuer has printed so far.
inline PrintedAroundOutage interruptIssuers(
    OutageServer& server, const std::function<std::vector<std::size_t>()>& printedBy,
    std::size_t more) {
    const auto eachPrintedMore = [&](const std::vector<std::size_t>& before) {
        return eventually([&] {
            const std::vector<std::size_t> now = printedBy();
            for (std::size_t i = 0; i < now.size(); ++i)
                if (now[i] < before[i] + more) return false;
            return true;
        });
    };
    EXPECT_TRUE(eachPrintedMore(std::vector<std::size_t>(printedBy().size(), 0)));
    server.stop();
    PrintedAroundOutage printed;
    // A number answered just before the stop may still be on its way to the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    printed.atStop = printedBy();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    printed.beforeRestart = printedBy();
    server.restart();
    EXPECT_TRUE(eachPrintedMore(printed.beforeRestart));
    return printed;
}

}  // namespace tarnis::ledger::testing
