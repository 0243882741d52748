// The shared job ledger: job numbers from one PostgreSQL sequence, so that every station and
// every process of a shop issues distinct numbers, and a row per number that says which sheet,
// station and user it went to and, once the job file is written, its name, size and SHA-256.
//
// Every value travels as a statement parameter; no text from outside is ever part of the SQL.
// The password of a connection string is never part of a message.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "job_ledger_contract.h"

namespace tarnis::ledger {

// A failure the operator can act on, as one sentence: the server cannot be reached, the login
// was refused, the schema is missing ("run `tarnis ledger init`"), a value is refused.
class LedgerError : public std::runtime_error {
public:
    explicit LedgerError(const std::string& message) : std::runtime_error(message) {}
};

// One issued number and what is known about it.
struct JobRow {
    long long number = 0;
    std::string issuedAt;  // UTC, "2026-12-16T16:31:54Z"
    std::string station;
    std::string user;
    std::string sheet;
    // Set once the job file was written.
    std::optional<std::string> jobFile;
    std::optional<long long> jobSize;
    std::optional<std::string> jobSha256;  // 64 lower-case hexadecimal digits
    std::optional<std::string> jobRecordedAt;
};

// What `init` found and left.
struct InitResult {
    int schemaVersion = 0;
    int previousSchemaVersion = 0;  // 0: the schema was made now
    long long nextNumber = 0;       // the number the next `issue` returns, with no other issuer
};

struct InitOptions {
    // Counter files of the plug-in's format ("[TARNISAIOP] QRCODE=..."): the ledger starts after
    // the highest number any of them has issued. Each must exist and hold a counter.
    std::vector<std::string> counterFiles;
    // A role (usually a group of the stations' login roles) given exactly the rights that issuing
    // and recording need, and no more; empty: none is granted.
    std::string stationRole;
};

// Where a connection string points, without its password: `database "d" on host:port as user "u"`.
std::string describeConnection(const std::string& url);

// The number after the highest one the counter files have issued (50000001 for an empty list).
// Throws LedgerError for a file that cannot be read, holds no counter, or has issued the last
// 9-digit number.
long long firstNumberAfterCounters(const std::vector<std::string>& counterFiles);

class Ledger {
public:
    // Connects with a libpq connection URI ("postgresql://user@host:port/db") or key=value string.
    // Throws LedgerError when the server cannot be reached or refuses the login.
    explicit Ledger(const std::string& url);

    // Creates the schema, or brings an older one up to date; safe to run again and from several
    // places at once. Moves the sequence forward, never back: past the counter files' highest
    // number and past every number in the table.
    InitResult init(const InitOptions& options = {});

    // The next job number, recorded with the station, user and sheet it was issued to, in one
    // statement: once it returns, the number is spent.
    long long issue(const std::string& station, const std::string& user, const std::string& sheet);

    // Records the job file written for an issued number; a later call replaces it (the job was
    // written again).
    void recordJob(long long number, const std::string& fileName, long long size,
                   const std::string& sha256);

    // The most recent rows, highest number first.
    std::vector<JobRow> jobs(int limit);
    std::optional<JobRow> job(long long number);

    // Where this ledger is, without the password: `database "d" on host port p as user "u"`.
    const std::string& where() const { return where_; }

private:
    struct ConnectionCloser {
        void operator()(PGconn* connection) const { PQfinish(connection); }
    };

    void ensureConnected();

    std::string where_;
    std::unique_ptr<PGconn, ConnectionCloser> connection_;
};

}  // namespace tarnis::ledger
