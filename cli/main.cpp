// tarnis: the panel's four commands on an SVG sheet, from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return tarnis::cli::runCommandLine(arguments, std::cout, std::cerr);
}
