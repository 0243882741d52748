// The shop's job ledger as a workstation reaches it: a PostgreSQL database behind the ODBC driver
// that the settings file names (ledger_setting.h). Every number of the shop comes from its one
// sequence, so that two workstations never print the same QR number; each number's row later
// records the job file (job_file_sha256.h).
//
// Nothing here talks to the host: the calls take plain values and answer plain values, and none
// throws but for lack of memory.
#pragma once

#include <optional>
#include <string>

#include "job_file_sha256.h"
#include "sentences.h"

namespace tarnis {

// A number the ledger issued, or why it issued none.
struct LedgerNumber {
    // Plain decimal, 1 to kLastJobNumber, as the counter writes it.
    std::optional<std::string> number;
    Said why;  // when there is no number: the reason, for a sentence
};

// Who asks for a number: the workstation, its user and the sheet (empty when not known). Stored
// verbatim, whatever characters they hold.
struct LedgerIssuer {
    std::wstring station;
    std::wstring user;
    std::wstring sheet;
};

// Issues the next number of the shop in one statement on a connection of its own. A ledger that
// does not answer is given up after a few seconds: the operator waits for it.
LedgerNumber issueLedgerNumber(const std::string& connection, const LedgerIssuer& issuer);

// What recording a job file came to.
struct LedgerRecord {
    enum class Outcome { Recorded, NeverIssued, Failed };
    Outcome outcome = Outcome::Failed;
    Said why;  // for Failed: the reason, for a sentence
};

// Sets the job file's name, size and checksum on the row of `number`. NeverIssued when the ledger
// has no such row (the number came from a counter file, or another ledger).
LedgerRecord recordLedgerJob(const std::string& connection, long long number,
                             const LedgerJobFile& file);

}  // namespace tarnis
