// The shop's job ledger as both front ends speak it: the plug-in through ODBC, the command-line
// program through libpq. The numbers it issues, the settings key that names it on a workstation,
// the function that issues a number and the columns that record a job file are said here once;
// each side builds its statements from them with its own placeholders.
//
// Pure: no database call, only the text of the statements and the rules of a job number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "job_counter.h"

namespace tarnis {

// Job numbers run from 1 to kLastJobNumber, 9 digits at most: the successor of the largest counter
// a counter file can hold, so that a ledger and a counter file issue from the same range.
inline constexpr long long kLastJobNumber = kLastJobCounter + 1;

// The key of the workstation's settings file, in the counter's section (kJobCounterSection), that
// names the job ledger: an ODBC connection string, or "DSN=name" for a data source the
// workstation's ODBC administrator keeps.
inline constexpr std::string_view kLedgerKey = "LEDGER";

// The table of issued numbers, one row per number.
inline constexpr std::string_view kJobTable = "tarnis_jobs";

// The function that issues the next number and makes its row; its parameters, all text, are the
// station, its user and the sheet, in this order.
inline constexpr std::string_view kIssueFunction = "tarnis_issue_job";

// The columns that record a job file, in the order the record statement takes their values: the
// file's name, its size in bytes and its SHA-256 (64 lower-case hexadecimal digits).
inline constexpr std::string_view kRecordedColumns[] = {"job_file", "job_size", "job_sha256"};
// Set to the server's time by the record statement itself.
inline constexpr std::string_view kRecordedAtColumn = "job_recorded_at";

// How a statement marks its parameters: ODBC's "?", or libpq's "$1", "$2", ... in order.
enum class Placeholders { Question, Numbered };

// Issues the next number: "SELECT tarnis_issue_job(?, ?, ?)", with the station, the user and the
// sheet; answers one row of one column, the number.
std::string issueStatement(Placeholders placeholders);

// Records a job file on the row of its number: the values of kRecordedColumns in their order, then
// the number. Changes one row, or none for a number the ledger never issued.
std::string recordStatement(Placeholders placeholders);

// Every column the record statement sets, "job_file, job_size, job_sha256, job_recorded_at": what
// a station is granted to update.
std::string recordedColumnList();

// Whether a job number's text may begin with zeros ("0050000001").
enum class LeadingZeros { Refused, Allowed };

// The job number that `text` stands for: 1 to 9 decimal digits worth 1 to kLastJobNumber, nothing
// for anything else (empty, a sign, blanks, letters, 0, more digits, or a leading zero when
// refused).
std::optional<long long> jobNumberIn(std::string_view text, LeadingZeros leadingZeros);

}  // namespace tarnis
