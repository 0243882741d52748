// The plug-in's ledger calls on their own, as a Windows program: the tests run it under Wine
// against their own PostgreSQL server.
//
//   ledger_probe.exe setting INIFILE                  prints the LEDGER key's kind and value
//   ledger_probe.exe issue CONNECTION SHEET [COUNT]   prints each number issued
//   ledger_probe.exe record CONNECTION NUMBER FILE    records FILE's size and checksum
//
// Exit 0 done; 1 refused, with "error: REASON" (or "never issued") on standard error; 2 a bad
// command line.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "job_ledger.h"

namespace {

std::string narrow(const wchar_t* text) {
    std::string result;
    for (; *text != L'\0'; ++text) result += static_cast<char>(*text < 128 ? *text : '?');
    return result;
}

class WideArguments {
public:
    WideArguments() : argv_(CommandLineToArgvW(GetCommandLineW(), &argc_)) {}
    ~WideArguments() { LocalFree(argv_); }
    WideArguments(const WideArguments&) = delete;
    WideArguments& operator=(const WideArguments&) = delete;

    int count() const { return argv_ == nullptr ? 0 : argc_; }
    wchar_t** values() const { return argv_; }

private:
    int argc_ = 0;
    wchar_t** argv_;
};

int setting(const std::string& file) {
    const tarnis::LedgerSetting read = tarnis::readLedgerSetting(file.c_str());
    static const char* const kinds[] = {"none", "connection", "unreadable"};
    std::printf("%s %s\n", kinds[static_cast<int>(read.kind)], read.connection.c_str());
    return 0;
}

int issue(const std::string& connection, const wchar_t* sheet, long count) {
    const tarnis::LedgerIssuer issuer{tarnis::workstationName(), tarnis::workstationUser(), sheet};
    for (long i = 0; i < count; ++i) {
        const tarnis::LedgerNumber issued = tarnis::issueLedgerNumber(connection, issuer);
        if (!issued.number) {
            std::fprintf(stderr, "error: %s\n", issued.why.english().c_str());
            return 1;
        }
        std::printf("%s\n", issued.number->c_str());
        std::fflush(stdout);
    }
    return 0;
}

int record(const std::string& connection, long long number, const wchar_t* path) {
    const std::optional<tarnis::LedgerJobFile> file = tarnis::describeJobFile(path);
    if (!file) {
        std::fprintf(stderr, "error: the job file cannot be read\n");
        return 1;
    }
    const tarnis::LedgerRecord recorded = tarnis::recordLedgerJob(connection, number, *file);
    switch (recorded.outcome) {
        case tarnis::LedgerRecord::Outcome::Recorded:
            std::printf("recorded %lld %s\n", file->size, file->sha256.c_str());
            return 0;
        case tarnis::LedgerRecord::Outcome::NeverIssued:
            std::fprintf(stderr, "never issued\n");
            return 1;
        case tarnis::LedgerRecord::Outcome::Failed:
            break;
    }
    std::fprintf(stderr, "error: %s\n", recorded.why.english().c_str());
    return 1;
}

int run(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"setting") == 0) return setting(narrow(argv[2]));
    if ((argc == 4 || argc == 5) && std::wcscmp(argv[1], L"issue") == 0)
        return issue(narrow(argv[2]), argv[3], argc == 5 ? std::wcstol(argv[4], nullptr, 10) : 1);
    if (argc == 5 && std::wcscmp(argv[1], L"record") == 0)
        return record(narrow(argv[2]), std::wcstoll(argv[3], nullptr, 10), argv[4]);
    std::fprintf(stderr,
                 "usage: ledger_probe setting INIFILE | issue CONNECTION SHEET [COUNT] | "
                 "record CONNECTION NUMBER FILE\n");
    return 2;
}

}  // namespace

int main() {
    const WideArguments arguments;
    return run(arguments.count(), arguments.values());
}
