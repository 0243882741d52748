#include "interruption.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace tarnis::cli {

namespace {

// What a signal finds to clean up and to tell. Guarded by the section lock, which the watcher
// takes and, once it has, never gives back: the process ends in its hands.
struct Leftovers {
    std::recursive_mutex section;
    std::string who = "tarnis";
    std::vector<std::string> temporaries;
    std::vector<std::string> folders;
    std::vector<std::string> unusedNumbers;
};

// The watch ends before main() returns, so no signal meets this being destroyed.
Leftovers& leftovers() {
    static Leftovers state;
    return state;
}

// The signals to take, but for one this process was started ignoring (a shell's background job
// ignores Ctrl-C, nohup the closed terminal): that one it keeps ignoring, as programs do.
sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaddset(&set, signal);
    }
    return set;
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "SIGHUP";
    }
}

void say(const std::string& text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

[[noreturn]] void stopFor(int signal) {
    Leftovers& state = leftovers();
    state.section.lock();
    std::size_t removed = 0;
    for (const std::string& path : state.temporaries) removed += ::unlink(path.c_str()) == 0;
    for (auto folder = state.folders.rbegin(); folder != state.folders.rend(); ++folder)
        ::rmdir(folder->c_str());
    std::string text = state.who + ": interrupted by " + signalName(signal);
    if (removed > 0)
        text += ": " + std::to_string(removed) +
                (removed == 1 ? " unfinished file removed" : " unfinished files removed");
    text += "\n";
    for (const std::string& number : state.unusedNumbers)
        text += state.who + ": job number " + number + " was issued and is now unused\n";
    say(text);
    ::_exit(128 + signal);
}

// The watcher's thread: a signal, or the pipe closed to end the watch.
struct Watcher {
    int signals = -1;
    int stop[2] = {-1, -1};
    sigset_t previousMask{};
    std::thread thread;
};

std::unique_ptr<Watcher>& watcher() {
    static std::unique_ptr<Watcher> running;
    return running;
}

void watch(int signals, int stop) {
    pollfd fds[2] = {{signals, POLLIN, 0}, {stop, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        signalfd_siginfo info{};
        if (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            stopFor(static_cast<int>(info.ssi_signo));
    }
}

}  // namespace

InterruptionWatch::InterruptionWatch(std::string who) {
    leftovers().who = std::move(who);
    auto state = std::make_unique<Watcher>();
    const sigset_t set = watchedSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, &state->previousMask);
    state->signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    if (state->signals < 0 || ::pipe2(state->stop, O_CLOEXEC) != 0) {
        // Without its watcher the program stops as it always did, at once, by the signal.
        if (state->signals >= 0) ::close(state->signals);
        ::pthread_sigmask(SIG_SETMASK, &state->previousMask, nullptr);
        return;
    }
    state->thread = std::thread(watch, state->signals, state->stop[0]);
    watcher() = std::move(state);
}

InterruptionWatch::~InterruptionWatch() {
    const std::unique_ptr<Watcher> state = std::move(watcher());
    if (!state) return;
    // The pipe's end closed wakes the watcher, which then returns.
    ::close(state->stop[1]);
    state->thread.join();
    ::close(state->signals);
    ::close(state->stop[0]);
    // The signals stay blocked: the work is done, and the exit status says so whatever signal
    // comes in the moment that is left.
}

UninterruptedSection::UninterruptedSection() {
    leftovers().section.lock();
}

UninterruptedSection::~UninterruptedSection() {
    leftovers().section.unlock();
}

void noteTemporary(const std::string& path) {
    const UninterruptedSection section;
    leftovers().temporaries.push_back(path);
}

void forgetTemporary(const std::string& path) {
    const UninterruptedSection section;
    std::vector<std::string>& temporaries = leftovers().temporaries;
    temporaries.erase(std::remove(temporaries.begin(), temporaries.end(), path), temporaries.end());
}

bool makeNotedFolder(const std::string& path) {
    const UninterruptedSection section;
    if (::mkdir(path.c_str(), 0777) != 0) return false;
    leftovers().folders.push_back(path);
    return true;
}

void noteIssuedNumber(const std::string& number) {
    const UninterruptedSection section;
    leftovers().unusedNumbers.push_back(number);
}

void noteNumbersCarried() {
    const UninterruptedSection section;
    leftovers().unusedNumbers.clear();
}

void pauseBeforeCommitForTests(std::size_t files) {
    if (std::getenv("TARNIS_TEST_PAUSE_BEFORE_COMMIT") == nullptr) return;
    say("tarnis: paused before moving " + std::to_string(files) +
        " files into place (TARNIS_TEST_PAUSE_BEFORE_COMMIT)\n");
    for (;;) ::pause();
}

}  // namespace tarnis::cli
