// tarnis: the panel's four commands on an SVG sheet, from the command line.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
    // Past a file-size limit, a write should fail with EFBIG and be reported like a full disk
    // (temporary files removed), not kill the program with half its work on disk.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        return tarnis::cli::runCommandLine(arguments, std::cout, std::cerr);
    } catch (...) {
        // Only the copy of the arguments can get here: every verb reports its own failures.
        std::fputs("tarnis: out of memory\n", stderr);
        return 1;
    }
}
