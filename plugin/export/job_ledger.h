// The shop's job ledger as a workstation reaches it: a PostgreSQL database behind the ODBC driver
// that the settings file names. Every number of the shop comes from its one sequence, so that two
// workstations never print the same QR number; each number's row later records the job file.
//
// Nothing here talks to the host: the calls take plain values and answer plain values, and none
// throws but for lack of memory.
#pragma once

#include <optional>
#include <string>

#include "sentences.h"

namespace tarnis {

// The settings file's key, beside the counter's, that names the job ledger: an ODBC connection
// string, or "DSN=name" for a data source the workstation's ODBC administrator keeps.
inline constexpr const char* kLedgerKey = "LEDGER";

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

// The ledger's key in `settingsFile`, section [TARNISAIOP].
LedgerSetting readLedgerSetting(const char* settingsFile);

// A number the ledger issued, or why it issued none.
struct LedgerNumber {
    std::optional<std::string> number;  // plain decimal, 1 to 999999999, as the counter writes it
    Said why;                           // when there is no number: the reason, for a sentence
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

// The job file as the ledger records it.
struct LedgerJobFile {
    std::wstring path;
    long long size = 0;
    std::string sha256;  // 64 lowercase hexadecimal digits
};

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

// The size and SHA-256 of the file at `path`, read whole; nothing when it cannot be read.
std::optional<LedgerJobFile> describeJobFile(const std::wstring& path);

// The workstation's name and the user's, as Windows gives them; empty when it gives none.
std::wstring workstationName();
std::wstring workstationUser();

// `text` with every password that `connection` holds replaced, so that no message shows one.
std::string withoutPasswords(std::string text, const std::string& connection);

}  // namespace tarnis
