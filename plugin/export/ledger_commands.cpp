// Q's and S's side of the job ledger: which source issues the number, and what the operator is
// told when the ledger does not answer.
#include "ledger_commands.h"

#include <windows.h>

#include <optional>

#include "job_ledger.h"
#include "job_numbering.h"

namespace tarnis {

namespace {

constexpr const char* kNoNumberIssued = "No job number was issued: ";
constexpr const char* kNotRecorded =
    "The cutting job was written, but the job ledger did not record it: ";
constexpr long long kLargestJobNumber = 999999999;

std::string settingTooLong() {
    return std::string("the LEDGER setting in ") + kCounterFile + " is too long to be read whole.";
}

// The job file's name as Windows holds it: the save dialog answers in the code page.
std::wstring wideFromCodePage(const std::string& text) {
    if (text.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            length);
    return wide;
}

// The job number a job name stands for: a plain decimal of 1 to 9 digits.
std::optional<long long> jobNumberOf(const std::string& jobName) {
    if (jobName.empty() || jobName.size() > 9 || jobName.front() == '0') return std::nullopt;
    long long number = 0;
    for (const char c : jobName) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > kLargestJobNumber) return std::nullopt;
    return number;
}

}  // namespace

std::string issueJobNumber() {
    const LedgerSetting setting = readLedgerSetting(kCounterFile);
    switch (setting.kind) {
        case LedgerSetting::Kind::None: {
            const std::optional<std::string> number = nextJobNumber();
            if (!number)
                throw CommandStopped(std::string(kNoNumberIssued) + "the job counter in " +
                                     kCounterFile + " could not be read or advanced.");
            return *number;
        }
        case LedgerSetting::Kind::Unreadable:
            throw CommandStopped(kNoNumberIssued + settingTooLong());
        case LedgerSetting::Kind::Connection:
            break;
    }
    const LedgerNumber issued = issueLedgerNumber(
        setting.connection, {workstationName(), workstationUser(), std::wstring()});
    if (!issued.number) throw CommandStopped(kNoNumberIssued + issued.why + ".");
    return *issued.number;
}

Notice recordJobFile(const std::string& path, const std::string& jobName) {
    const LedgerSetting setting = readLedgerSetting(kCounterFile);
    if (setting.kind == LedgerSetting::Kind::None) return std::nullopt;
    if (setting.kind == LedgerSetting::Kind::Unreadable) return kNotRecorded + settingTooLong();

    const std::optional<long long> number = jobNumberOf(jobName);
    if (!number)
        return "The cutting job was written, but the job ledger cannot record it: \"" + jobName +
               "\" on the QR layer is not a job number.";
    const std::optional<LedgerJobFile> file = describeJobFile(wideFromCodePage(path));
    if (!file) return kNotRecorded + std::string("the written file could not be read back.");
    const LedgerRecord recorded = recordLedgerJob(setting.connection, *number, *file);
    switch (recorded.outcome) {
        case LedgerRecord::Outcome::Recorded:
            return std::nullopt;
        case LedgerRecord::Outcome::NeverIssued:
            return "The cutting job was written, but job number " + jobName +
                   " was not issued by the job ledger, which has no row to record it on.";
        case LedgerRecord::Outcome::Failed:
            break;
    }
    return kNotRecorded + recorded.why + ".";
}

}  // namespace tarnis
