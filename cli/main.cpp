// tarnis: the panel's four commands on an SVG sheet, from the command line.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "interruption.h"

namespace {

// "tarnis run" for the messages of an interruption; the program alone for anything but a word.
std::string programAndVerb(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    const bool word = !verb.empty() && verb.size() <= 16 &&
                      verb.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    return word ? "tarnis " + verb : "tarnis";
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit, a write should fail with EFBIG and be reported like a full disk
    // (temporary files removed), not kill the program with half its work on disk.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        // First, before any library starts a thread of its own.
        const tarnis::cli::InterruptionWatch interruptions(programAndVerb(argc, argv));
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        return tarnis::cli::runCommandLine(arguments, std::cout, std::cerr);
    } catch (...) {
        // Only the copy of the arguments can get here: every verb reports its own failures.
        std::fputs("tarnis: out of memory\n", stderr);
        return 1;
    }
}
