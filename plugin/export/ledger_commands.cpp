// Q's and S's side of the job ledger: which source issues the number, and what the operator is
// told when the ledger does not answer.
#include "ledger_commands.h"

#include <windows.h>

#include <optional>

#include "counter_file.h"
#include "job_ledger.h"
#include "job_ledger_contract.h"
#include "ledger_setting.h"
#include "workstation_names.h"

namespace tarnis {

namespace {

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

    // The job name is the number as the counter or the ledger wrote it: no zeros in front.
    const std::optional<long long> number = jobNumberIn(jobName, LeadingZeros::Refused);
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
