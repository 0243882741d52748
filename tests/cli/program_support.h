// Shared by the tests that run the program's command line: files, and a run in a child process
// whose memory and time are watched (a guard against a run that would take the machine down,
// not a measurement), with limits and another account where a case needs them.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "core/job_reading.h"
#include "svg_test_support.h"

namespace tarnis::test {

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cut pen's strokes in a job text, as the plotter reads it.
inline std::size_t cutStrokes(const std::string& jobText) {
    const std::vector<PlotterStroke> strokes = readJobStrokes(jobText);
    return static_cast<std::size_t>(std::count_if(
        strokes.begin(), strokes.end(), [](const PlotterStroke& s) { return s.pen == 2; }));
}

inline void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The names in a folder, hidden ones (temporary files) included.
inline std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The job numbers that `qr` reports issuing ("s.svg: job number 50000001 (from ...)"), in order.
inline std::vector<std::string> issuedNumbers(const std::string& report) {
    std::vector<std::string> numbers;
    constexpr std::string_view kSaid = ": job number ";
    for (std::size_t at = report.find(kSaid); at != std::string::npos;
         at = report.find(kSaid, at + 1)) {
        const std::size_t start = at + kSaid.size();
        numbers.push_back(
            report.substr(start, report.find_first_not_of("0123456789", start) - start));
    }
    return numbers;
}

// `qr` run `each` times in each of `processes` forked processes at once, every process on a sheet
// of its own in `folder` and with the counter file `counterOf(process)`: every number they
// reported issuing, and whether every process ran all its runs.
struct ConcurrentIssues {
    std::vector<std::string> numbers;
    bool allRan = true;
};
inline ConcurrentIssues issueFromProcesses(const std::string& folder, int processes, int each,
                                           const std::function<std::string(int)>& counterOf) {
    std::vector<pid_t> children;
    ConcurrentIssues issues;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = ::fork();
        if (child < 0) {
            issues.allRan = false;
            break;
        }
        if (child == 0) {
            const std::string sheet = folder + "/s" + std::to_string(p) + ".svg";
            std::ofstream numbers(folder + "/numbers-" + std::to_string(p));
            for (int i = 0; i < each; ++i) {
                writeAll(sheet, svgDocument(layer("Art", "")));
                std::ostringstream out, err;
                if (cli::runCommandLine({"qr", sheet, "--counter", counterOf(p)}, out, err) != 0)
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
        issues.allRan = ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0 && issues.allRan;
    }
    for (int p = 0; p < processes; ++p) {
        for (std::string& number : issuedNumbers(readAll(folder + "/numbers-" + std::to_string(p))))
            issues.numbers.push_back(std::move(number));
    }
    return issues;
}

// The command line run in this process, for a case that needs no guard: its exit status and
// what it printed.
struct ProgramResult {
    int status = 0;
    std::string out, err;
};
inline ProgramResult runProgram(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int status = cli::runCommandLine(arguments, out, err);
    return {status, out.str(), err.str()};
}

struct ChildLimits {
    long memoryMegabytes = 1024;  // growth of the resident memory over the parent's
    int seconds = 120;
    std::optional<rlim_t> fileBytes;  // RLIMIT_FSIZE: a disk that fills up
    std::optional<uid_t> user;        // run as this account (and its group `group`)
    gid_t group = 65534;
    std::function<void()> setup;  // in the child, before the command line
};

struct ChildResult {
    int status = -1;  // the exit status, -1 when the child did not exit by itself
    std::string out, err;
    long peakMegabytes = 0;  // resident memory at its highest, over the parent's at the start
    bool overMemory = false;
    bool overTime = false;
};

inline long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

inline std::string readDescriptor(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// The command line run by a child process; the child is killed when it passes its memory or its
// time, and the result says so.
inline ChildResult runInChild(const std::vector<std::string>& arguments,
                              const ChildLimits& limits = {}) {
    const int outFd = ::memfd_create("out", 0), errFd = ::memfd_create("err", 0);
    const long baseKilobytes = residentKilobytes(::getpid());
    const pid_t child = ::fork();
    if (child == 0) {
        if (limits.setup) limits.setup();
        if (limits.fileBytes) {
            const rlimit size{*limits.fileBytes, *limits.fileBytes};
            ::setrlimit(RLIMIT_FSIZE, &size);
            ::signal(SIGXFSZ, SIG_IGN);  // as the program's main does
        }
        if (limits.user) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(limits.group) != 0 ||
                ::setuid(*limits.user) != 0)
                ::_exit(99);
        }
        std::ostringstream out, err;
        const int status = cli::runCommandLine(arguments, out, err);
        const std::string o = out.str(), e = err.str();
        if (::write(outFd, o.data(), o.size()) < 0 || ::write(errFd, e.data(), e.size()) < 0)
            ::_exit(98);
        ::_exit(status);
    }
    ChildResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        const long grown = residentKilobytes(child) - baseKilobytes;
        if (grown > limits.memoryMegabytes * 1024) result.overMemory = true;
        if (std::chrono::steady_clock::now() > deadline) result.overTime = true;
        if (result.overMemory || result.overTime) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.peakMegabytes = (usage.ru_maxrss - baseKilobytes) / 1024;
    result.out = readDescriptor(outFd);
    result.err = readDescriptor(errFd);
    ::close(outFd);
    ::close(errFd);
    return result;
}

// The account that tests run other accounts' processes as: "nobody", when this process may switch
// to it.
inline constexpr uid_t kOtherUser = 65534;
inline bool canRunAsOtherUser() {
    return ::geteuid() == 0;
}

}  // namespace tarnis::test
