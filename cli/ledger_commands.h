// The program's side of the shop's job ledger (PostgreSQL): job numbers issued from it instead of
// the counter file, job files recorded in it, and the operator's verbs `jobs` and `ledger init`.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnis::cli {

// The ledger's connection string: --ledger, else $TARNIS_LEDGER (when set and not empty), else
// none (the counter file).
std::optional<std::string> configuredLedger(const std::optional<std::string>& option);

// The next job number from the ledger, recorded with this host, this login and the sheet's
// absolute path, in one statement. Throws UserError with the ledger's reason when none can be
// issued: never a number from anywhere else.
std::string issueFromLedger(const std::string& url, const std::string& sheetPath);

// Records the job file written at `path` (its absolute path, size and SHA-256 hex) for the job
// number of the sheet's QR layer. Throws UserError, saying the file was written but not recorded
// and how to record it (`retry`, a command), when the ledger cannot record it.
void recordJobFile(const std::string& url, const std::string& jobNumber, const std::string& path,
                   std::size_t size, const std::string& sha256, const std::string& retry);

// `tarnis jobs`: the most recent `limit` jobs as a table, or every field of one job (UserError
// when the ledger has no such number).
void listJobs(const std::string& url, const std::optional<long long>& number, int limit,
              std::ostream& out);

// `tarnis ledger init`: makes or updates the schema, starting after every counter file's last
// number, and grants `role` (when not empty) the stations' rights.
void initLedger(const std::string& url, const std::vector<std::string>& counterFiles,
                const std::string& role, std::ostream& out);

}  // namespace tarnis::cli
