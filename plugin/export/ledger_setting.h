// Where a workstation's settings file names the shop's job ledger (job_ledger_contract.h).
#pragma once

#include <string>

namespace tarnis {

// What the settings file says about the ledger.
struct LedgerSetting {
    enum class Kind {
        None,        // no key, or an empty value: the counter file issues the numbers
        Connection,  // `connection` names the ledger
        Unreadable,  // a value too long to be read whole: neither the ledger nor the counter
    };
    Kind kind = Kind::None;
    std::string connection;
};

// The ledger's key in `settingsFile`, in the counter's section.
LedgerSetting readLedgerSetting(const char* settingsFile);

}  // namespace tarnis
