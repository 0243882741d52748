// Q's and S's side of the job ledger: which source issues the number, and what the operator is
// told when the ledger does not answer.
#include "ledger_commands.h"

#include <windows.h>

#include <optional>

#include "job_ledger.h"
#include "job_numbering.h"

namespace tarnis {

namespace {

constexpr long long kLargestJobNumber = 999999999;

Said settingTooLong() {
    return Said(say::kLedgerSettingTooLong, {Said::verbatim(kCounterFile)});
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
                throw CommandStopped(Said(say::kNoNumber, {Said(say::kCounterNotAdvanced,
                                                                {Said::verbatim(kCounterFile)})}));
            return *number;
        }
        case LedgerSetting::Kind::Unreadable:
            throw CommandStopped(Said(say::kNoNumber, {settingTooLong()}));
        case LedgerSetting::Kind::Connection:
            break;
    }
    const LedgerNumber issued = issueLedgerNumber(
        setting.connection, {workstationName(), workstationUser(), std::wstring()});
    if (!issued.number) throw CommandStopped(Said(say::kNoNumberBecause, {issued.why}));
    return *issued.number;
}

Notice recordJobFile(const std::string& path, const std::string& jobName) {
    const LedgerSetting setting = readLedgerSetting(kCounterFile);
    if (setting.kind == LedgerSetting::Kind::None) return std::nullopt;
    if (setting.kind == LedgerSetting::Kind::Unreadable)
        return Said(say::kNotRecorded, {settingTooLong()});

    const std::optional<long long> number = jobNumberOf(jobName);
    if (!number) return Said(say::kNotAJobNumber, {Said::verbatim(jobName)});
    const std::optional<LedgerJobFile> file = describeJobFile(wideFromCodePage(path));
    if (!file) return Said(say::kNotRecorded, {say::kFileNotReadBack});
    const LedgerRecord recorded = recordLedgerJob(setting.connection, *number, *file);
    switch (recorded.outcome) {
        case LedgerRecord::Outcome::Recorded:
            return std::nullopt;
        case LedgerRecord::Outcome::NeverIssued:
            return Said(say::kNeverIssued, {Said::verbatim(jobName)});
        case LedgerRecord::Outcome::Failed:
            break;
    }
    return Said(say::kNotRecordedBecause, {recorded.why});
}

}  // namespace tarnis
