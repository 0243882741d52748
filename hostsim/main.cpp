// hostsim.exe: runs the plug-in module in the host simulator.
//
//   hostsim.exe --hold <module>
//   hostsim.exe [--year 2021] --plugin <MyPlugin.aip> [--document <doc.json>]
//               [--script <script.json>] [--out <dir>]
#include <cstring>
#include <iostream>
#include <string>

#include "script.h"

namespace {

int usage() {
    std::cerr << "usage: hostsim --hold <module>\n"
                 "       hostsim [--year 2017..2021] --plugin <module> [--document <json>]\n"
                 "               [--script <json>] [--out <dir>]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // argc counts the program name, so --hold takes exactly one module; with any other count a
    // leading --hold ends in usage().
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        return hostsim::holdModule(argv[2], std::cerr);
    }
    hostsim::RunOptions options;
    // Options come in name and value pairs. For `hostsim --plugin a.aip --year`, argc is 4: i = 1
    // takes the plug-in, then i = 3 has no value after it and usage() returns 2 before anything
    // runs. A repeated option overwrites its earlier value.
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--year") {
            options.year = std::atoi(value.c_str());
        } else if (option == "--plugin") {
            options.plugin = value;
        } else if (option == "--document") {
            options.document = value;
        } else if (option == "--script") {
            options.script = value;
        } else if (option == "--out") {
            options.outDir = value;
        } else {
            return usage();
        }
    }
    // Options not given keep the defaults of RunOptions.
    return hostsim::runScript(options, std::cout);
}
