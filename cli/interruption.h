// Ctrl-C (SIGINT), SIGTERM and a closed terminal (SIGHUP): the program stops at once, removes the
// temporary files it made, leaves every file that was there before as it was, says which job
// numbers it issued that no output carries, and exits with 128 + the signal's number (130, 143,
// 129). A signal the process was started ignoring (Ctrl-C in a shell's background job, SIGHUP under
// nohup) stays ignored.
//
// The signals are blocked in every thread and taken by a thread of its own (sigwait), so the
// cleaning up runs as ordinary code, never in a signal handler. What must not be cut in half (a
// number issued and noted, outputs moved into place together) runs in an UninterruptedSection,
// which the cleaning up waits for.
#pragma once

#include <string>

namespace tarnis::cli {

// Watches for the signals for as long as it lives; made first thing in main(), before any other
// thread exists (a thread made later inherits the blocked signals). `who` names the program in
// the messages ("tarnis run").
class InterruptionWatch {
public:
    explicit InterruptionWatch(std::string who);
    ~InterruptionWatch();
    InterruptionWatch(const InterruptionWatch&) = delete;
    InterruptionWatch& operator=(const InterruptionWatch&) = delete;
};

// While one lives, a signal waits: the cleaning up starts once the last one is gone. Sections
// nest; a process that watches no signals takes them at no cost beyond a lock.
class UninterruptedSection {
public:
    UninterruptedSection();
    ~UninterruptedSection();
    UninterruptedSection(const UninterruptedSection&) = delete;
    UninterruptedSection& operator=(const UninterruptedSection&) = delete;
};

// A temporary file of this process, removed when a signal stops it; forgotten once it is moved
// into place or removed. Both are called inside an UninterruptedSection, so that no temporary
// exists unnoted.
void noteTemporary(const std::string& path);
void forgetTemporary(const std::string& path);

// Makes a folder for the outputs (mkdir, mode 0777 less the umask), noted so that a signal that
// stops the process while it is still empty removes it. False, with errno, when it cannot.
bool makeNotedFolder(const std::string& path);

// A job number once issued, and, once the outputs that carry it are in place, every number noted
// so far as carried. Called in the UninterruptedSection of the issuing and of the final move, so
// that a signal finds each number either unissued, issued and unused, or carried.
void noteIssuedNumber(const std::string& number);
void noteNumbersCarried();

// For the tests that interrupt a verb at a known point: with TARNIS_TEST_PAUSE_BEFORE_COMMIT set in
// the environment, says "paused before moving N files into place" on standard error and waits
// there until a signal ends the process. Does nothing otherwise.
void pauseBeforeCommitForTests(std::size_t files);

}  // namespace tarnis::cli
