/*
 * Connects the command line to the job ledger. Apart from configuredLedger, which only picks the
 * connection string, each public function opens a Ledger of its own for the one call and turns a
 * LedgerError into a UserError, so callers meet one kind of failure. A sheet passes through twice:
 * issueFromLedger hands out its number, and recordJobFile later ties the finished file to that
 * number, given back as text. Nothing is kept here between the two calls.
 */
#include "ledger_commands.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "job_ledger_contract.h"
#include "ledger.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

using ledger::JobRow;
using ledger::Ledger;
using ledger::LedgerError;

// The buffer starts zeroed and gethostname is offered one byte less than it holds, so the name
// ends in a zero byte even when cut short. A failed call or an empty name still gives text to
// record.
std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown host";
    return asValidUtf8(name);
}

// The account is that of the effective user id, whatever $USER says. An id without a passwd entry
// is recorded by number, such as "uid 1234".
std::string loginName() {
    const uid_t uid = ::geteuid();
    const passwd* entry = ::getpwuid(uid);
    if (entry == nullptr || entry->pw_name == nullptr) return "uid " + std::to_string(uid);
    return asValidUtf8(entry->pw_name);
}

// Dots are resolved in the text alone, so symbolic links stay in the path: from /home/a,
// "../b/s.svg" becomes /home/b/s.svg. If the absolute path cannot be worked out, the path is kept
// as given.
std::string absolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return asValidUtf8(error ? path : absolute.lexically_normal().string());
}

// Characters a terminal shows in as many columns (close enough for names in a table).
std::size_t columns(const std::string& text) {
    // Counts the bytes that do not continue a UTF-8 character (10xxxxxx): "é" is C3 A9, two bytes
    // but one column.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Text wider than the column is returned whole. The comparison comes before the subtraction
// because an unsigned difference below zero would wrap to a huge count.
std::string padded(const std::string& text, std::size_t width) {
    const std::size_t used = columns(text);
    return text + std::string(width > used ? width - used : 0, ' ');
}

// Works in two passes, since no line can be padded until the widest cell of its column is known.
void printTable(const std::vector<JobRow>& rows, std::ostream& out) {
    struct Line {
        std::string number, issued, station, user, job, sheet;
    };
    // The headings are an ordinary first line, so they count towards the widths and are printed
    // even when there are no rows.
    std::vector<Line> lines = {{"NUMBER", "ISSUED (UTC)", "STATION", "USER", "JOB FILE", "SHEET"}};
    for (const JobRow& row : rows)
        lines.push_back({std::to_string(row.number), row.issuedAt, printable(row.station),
                         printable(row.user),
                         row.jobFile ? std::filesystem::path(*row.jobFile).filename().string()
                                     : std::string("-"),
                         printable(row.sheet)});
    // Five widths for six columns: the sheet comes last and nothing after it needs lining up.
    std::size_t widths[5] = {};
    // The job name is made printable before it is measured, so the width fits the text that is
    // printed.
    for (Line& line : lines) {
        line.job = printable(line.job);
        const std::string* cells[] = {&line.number, &line.issued, &line.station, &line.user,
                                      &line.job};
        for (std::size_t i = 0; i < 5; ++i) widths[i] = std::max(widths[i], columns(*cells[i]));
    }
    for (const Line& line : lines)
        out << padded(line.number, widths[0]) << "  " << padded(line.issued, widths[1]) << "  "
            << padded(line.station, widths[2]) << "  " << padded(line.user, widths[3]) << "  "
            << padded(line.job, widths[4]) << "  " << line.sheet << "\n";
}

void printJob(const JobRow& row, std::ostream& out) {
    out << "number:       " << row.number << "\n"
        << "issued:       " << row.issuedAt << "\n"
        << "station:      " << printable(row.station) << "\n"
        << "user:         " << printable(row.user) << "\n"
        << "sheet:        " << printable(row.sheet) << "\n";
    // A number can be issued without a job file recorded for it; the remaining fields describe
    // that file, so they are left out.
    if (!row.jobFile) {
        out << "job file:     none recorded\n";
        return;
    }
    out << "job file:     " << printable(*row.jobFile) << "\n"
        << "size:         " << row.jobSize.value_or(0) << " bytes\n"
        << "sha256:       " << row.jobSha256.value_or("") << "\n"
        << "recorded:     " << row.jobRecordedAt.value_or("") << "\n";
}

}  // namespace

// An option that is given wins even when its text is empty, whereas an empty environment variable
// counts as unset.
std::optional<std::string> configuredLedger(const std::optional<std::string>& option) {
    if (option) return option;
    const char* environment = std::getenv("TARNIS_LEDGER");
    if (environment != nullptr && *environment != '\0') return std::string(environment);
    return std::nullopt;
}

// Opening the ledger and issuing share one try block, so a failure of either ends in the same
// message and no number is returned.
std::string issueFromLedger(const std::string& url, const std::string& sheetPath) {
    try {
        return std::to_string(Ledger(url).issue(hostName(), loginName(), absolutePath(sheetPath)));
    } catch (const LedgerError& error) {
        throw UserError(std::string(error.what()) + ": no job number issued");
    }
}

void recordJobFile(const std::string& url, const std::string& jobNumber, const std::string& path,
                   std::size_t size, const std::string& sha256, const std::string& retry) {
    const std::string notRecorded = path + " is written but not recorded in the job ledger: ";
    // The number of the sheet's QR layer; zeros in front of it are read past.
    const std::optional<long long> number = jobNumberIn(jobNumber, LeadingZeros::Allowed);
    // Checked before the ledger is opened. This message offers no retry command, since repeating
    // it with the same number would fail again.
    if (!number)
        throw UserError(notRecorded + "the sheet's job number \"" + printable(jobNumber) +
                        "\" is no number the ledger issues");
    try {
        Ledger(url).recordJob(*number, absolutePath(path), static_cast<long long>(size), sha256);
    } catch (const LedgerError& error) {
        throw UserError(notRecorded + error.what() + " (record it with `" + retry + "`)");
    }
}

void listJobs(const std::string& url, const std::optional<long long>& number, int limit,
              std::ostream& out) {
    try {
        Ledger ledger(url);
        if (!number) {
            printTable(ledger.jobs(limit), out);
            return;
        }
        const std::optional<JobRow> row = ledger.job(*number);
        if (!row)
            throw UserError("the job ledger (" + ledger.where() + ") has no job number " +
                            std::to_string(*number));
        printJob(*row, out);
    } catch (const LedgerError& error) {
        throw UserError(error.what());
    }
}

void initLedger(const std::string& url, const std::vector<std::string>& counterFiles,
                const std::string& role, std::ostream& out) {
    try {
        Ledger ledger(url);
        const ledger::InitResult result = ledger.init({counterFiles, role});
        out << "job ledger (" << ledger.where() << "): schema version " << result.schemaVersion;
        // With a current version of 3, a previous 0 prints "made now", 2 prints "brought up from
        // version 2" and 3 prints "already up to date".
        if (result.previousSchemaVersion == 0)
            out << " (made now)";
        else if (result.previousSchemaVersion != result.schemaVersion)
            out << " (brought up from version " << result.previousSchemaVersion << ")";
        else
            out << " (already up to date)";
        out << ", next job number " << result.nextNumber << "\n";
        // Reached only once init has returned, so the grant is not announced after a failure.
        if (!role.empty())
            out << "rights to issue and record granted to " << printable(role) << "\n";
    } catch (const LedgerError& error) {
        throw UserError(error.what());
    }
}

}  // namespace tarnis::cli
