// The plug-in's ledger calls on their own, as a Windows program: the tests run it under Wine
// against their own PostgreSQL server.
//
//   ledger_probe.exe setting INIFILE                  prints the LEDGER key's kind and value
//   ledger_probe.exe issue CONNECTION SHEET [COUNT]   prints each number issued, to this
//                                                     workstation and its user
//   ledger_probe.exe issue-as CONNECTION STATION USER SHEET [COUNT]
//                                                     the same, to the station and user given
//   ledger_probe.exe record CONNECTION NUMBER FILE    records FILE's size and checksum
//   ledger_probe.exe record-as CONNECTION NUMBER FILE SIZE SHA256
//                                                     records the name, size and checksum given
//
// Exit 0 done; 1 refused, with "error: REASON" (or "never issued") on standard error; 2 a bad
// command line.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "job_file_sha256.h"
#include "job_ledger.h"
#include "ledger_setting.h"
#include "workstation_names.h"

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

int issue(const std::string& connection, const tarnis::LedgerIssuer& issuer, long count) {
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

int record(const std::string& connection, long long number,
           const std::optional<tarnis::LedgerJobFile>& file) {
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

// The optional COUNT at argv[at].
long countAt(int argc, wchar_t** argv, int at) {
    return argc > at ? std::wcstol(argv[at], nullptr, 10) : 1;
}

int run(int argc, wchar_t** argv) {
    const auto is = [&](const wchar_t* command) { return std::wcscmp(argv[1], command) == 0; };
    if (argc == 3 && is(L"setting")) return setting(narrow(argv[2]));
    if ((argc == 4 || argc == 5) && is(L"issue"))
        return issue(narrow(argv[2]),
                     {tarnis::workstationName(), tarnis::workstationUser(), argv[3]},
                     countAt(argc, argv, 4));
    if ((argc == 6 || argc == 7) && is(L"issue-as"))
        return issue(narrow(argv[2]), {argv[3], argv[4], argv[5]}, countAt(argc, argv, 6));
    if (argc == 5 && is(L"record"))
        return record(narrow(argv[2]), std::wcstoll(argv[3], nullptr, 10),
                      tarnis::describeJobFile(argv[4]));
    if (argc == 7 && is(L"record-as"))
        return record(
            narrow(argv[2]), std::wcstoll(argv[3], nullptr, 10),
            tarnis::LedgerJobFile{argv[4], std::wcstoll(argv[5], nullptr, 10), narrow(argv[6])});
    std::fprintf(stderr,
                 "usage: ledger_probe setting INIFILE | issue CONNECTION SHEET [COUNT] | "
                 "issue-as CONNECTION STATION USER SHEET [COUNT] | record CONNECTION NUMBER FILE | "
                 "record-as CONNECTION NUMBER FILE SIZE SHA256\n");
    return 2;
}

}  // namespace

int main() {
    const WideArguments arguments;
    return run(arguments.count(), arguments.values());
}
