// Issues job numbers from the ledger as separate processes of `tarnis qr` would: a new connection
// for every number, each number printed on its own line as soon as it is issued.
//
//   ledger_issue URL STATION COUNT        COUNT numbers; stops at the first failure (exit 1)
//   ledger_issue URL STATION --until FILE  numbers until FILE exists; a failure is printed on
//                                          standard error ("error: ...") and the next one tried
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ledger.h"

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// One number, or the reason there is none; the sheet name tells the rows apart.
bool issueOne(const std::string& url, const std::string& station, int sequence) {
    try {
        tarnis::ledger::Ledger ledger(url);
        const long long number =
            ledger.issue(station, "tester", station + "-sheet-" + std::to_string(sequence));
        std::printf("%lld\n", number);
        std::fflush(stdout);
        return true;
    } catch (const tarnis::ledger::LedgerError& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4) {
        const int count = std::stoi(argv[3]);
        for (int i = 0; i < count; ++i)
            if (!issueOne(argv[1], argv[2], i)) return 1;
        return 0;
    }
    if (argc == 5 && std::string(argv[3]) == "--until") {
        for (int i = 0; !exists(argv[4]); ++i)
            if (!issueOne(argv[1], argv[2], i)) ::usleep(50000);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: ledger_issue URL STATION COUNT | ledger_issue URL STATION --until FILE\n");
    return 2;
}
