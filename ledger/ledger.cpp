#include "ledger.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "job_counter.h"

namespace tarnis::ledger {

namespace {

// The schema this program makes and works with. A newer one in the database belongs to a newer
// program, whose changes this one cannot know.
constexpr int kSchemaVersion = 2;

// Any fixed key shared by every `init`: they run one at a time.
constexpr const char* kInitLockKey = "7307115226";

// Each step brings the schema from the version before it to its own number; withContract() puts
// in the contract's values.
const char* const kSchemaSteps[kSchemaVersion] = {
    // 1: the numbers, 9 digits at most like the counter file's, and one row per number issued.
    "CREATE SEQUENCE tarnis_job_number AS integer MINVALUE 1 MAXVALUE {last} "
    "  START {first} NO CYCLE;"
    "CREATE TABLE tarnis_jobs ("
    "  number integer PRIMARY KEY CHECK (number BETWEEN 1 AND {last}),"
    "  issued_at timestamptz NOT NULL DEFAULT now(),"
    "  station text NOT NULL,"
    "  issued_by text NOT NULL,"
    "  sheet text NOT NULL,"
    "  job_file text,"
    "  job_size bigint CHECK (job_size >= 0),"
    "  job_sha256 text CHECK (job_sha256 ~ '^[0-9a-f]{64}$'),"
    "  job_recorded_at timestamptz,"
    "  CHECK ((job_file IS NULL) = (job_size IS NULL)"
    "     AND (job_size IS NULL) = (job_sha256 IS NULL)"
    "     AND (job_sha256 IS NULL) = (job_recorded_at IS NULL)));"
    "ALTER SEQUENCE tarnis_job_number OWNED BY tarnis_jobs.number;",
    // 2: numbers are issued only through this function, which draws the next one from the
    // sequence and stamps the row with the server's time; the stations may run it and nothing
    // else that makes a row. It runs with its owner's rights, on the schema path it was made on
    // (with pg_temp last, so that no temporary table can stand in for the ledger's).
    "CREATE FUNCTION tarnis_issue_job(station_name text, user_name text, sheet_name text)"
    "  RETURNS integer LANGUAGE sql SECURITY DEFINER SET search_path FROM CURRENT AS"
    "  'INSERT INTO tarnis_jobs (number, station, issued_by, sheet)"
    "   VALUES (nextval(''tarnis_job_number''), $1, $2, $3) RETURNING number';"
    "REVOKE ALL ON FUNCTION tarnis_issue_job(text, text, text) FROM PUBLIC;",
};

// Every role but the owner loses what would let it make a row or change a number, its issue time,
// station, user or sheet: INSERT and UPDATE on the job table, anything on the sequence. A role
// that could make rows issues through the function instead; one that could record job files
// keeps exactly that. Run by every `init`, so that a ledger made by an older program, with its
// wider grants, is brought down to these. Run through withContract().
constexpr const char* kNarrowGrants = R"sql(
DO $narrow$
DECLARE
  holder record;
  grantee_name text;
BEGIN
  FOR holder IN
    SELECT grantee,
           bool_or(privilege_type = 'INSERT') AS inserted,
           bool_or(privilege_type = 'UPDATE') AS updated
    FROM (
      SELECT a.grantee, a.privilege_type FROM pg_class c, aclexplode(c.relacl) a
        WHERE c.oid = 'tarnis_jobs'::regclass AND a.grantee <> c.relowner
      UNION ALL
      SELECT a.grantee, a.privilege_type FROM pg_attribute t, aclexplode(t.attacl) a
        WHERE t.attrelid = 'tarnis_jobs'::regclass
      UNION ALL
      SELECT a.grantee, 'SEQUENCE' FROM pg_class c, aclexplode(c.relacl) a
        WHERE c.oid = 'tarnis_job_number'::regclass AND a.grantee <> c.relowner
    ) AS held
    GROUP BY grantee
  LOOP
    grantee_name := CASE WHEN holder.grantee = 0 THEN 'PUBLIC'
                 ELSE quote_ident(pg_get_userbyid(holder.grantee)) END;
    EXECUTE 'REVOKE INSERT, UPDATE ON tarnis_jobs FROM ' || grantee_name;
    EXECUTE 'REVOKE ALL ON SEQUENCE tarnis_job_number FROM ' || grantee_name;
    IF holder.inserted AND holder.grantee <> 0 THEN
      EXECUTE 'GRANT EXECUTE ON FUNCTION tarnis_issue_job(text, text, text) TO ' || grantee_name;
    END IF;
    IF holder.updated THEN
      EXECUTE 'GRANT UPDATE ({recorded}) ON tarnis_jobs TO '
              || grantee_name;
    END IF;
  END LOOP;
END
$narrow$)sql";

constexpr const char* kRowColumns =
    "number, to_char(issued_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), station, "
    "issued_by, sheet, job_file, job_size, job_sha256, "
    "to_char(job_recorded_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";

// `sql` with the contract's values put in: {first} and {last}, the first number a new ledger
// issues and the last it can issue; {recorded}, the columns that record a job file.
std::string withContract(std::string sql) {
    const std::pair<std::string, std::string> values[] = {
        {"{first}", std::to_string(kFirstJobCounter + 1)},
        {"{last}", std::to_string(kLastJobNumber)},
        {"{recorded}", recordedColumnList()},
    };
    for (const auto& [name, value] : values)
        for (size_t at = sql.find(name); at != std::string::npos;
             at = sql.find(name, at + value.size()))
            sql.replace(at, name.size(), value);
    return sql;
}

struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

struct ConninfoFreer {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

std::string firstLine(const char* text) {
    std::string line = text == nullptr ? "" : text;
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

std::string describe(const std::string& database, const std::string& host, const std::string& port,
                     const std::string& user) {
    std::string where = "database \"" + (database.empty() ? user : database) + "\" on ";
    if (host.empty())
        where += "the local socket";
    else if (host.front() == '/')
        where += "the socket in " + host;
    else
        where += host;
    if (!port.empty()) where += " port " + port;
    if (!user.empty()) where += " as user \"" + user + "\"";
    return where;
}

std::string describe(PGconn* connection) {
    const auto text = [](const char* value) { return std::string(value == nullptr ? "" : value); };
    return describe(text(PQdb(connection)), text(PQhost(connection)), text(PQport(connection)),
                    text(PQuser(connection)));
}

// Why a connection could not be made, as one sentence. libpq gives no error code here, only the
// server's or its own message; the server's are those of a C-locale server.
LedgerError connectionError(PGconn* connection) {
    const std::string where = describe(connection);
    const std::string why = firstLine(PQerrorMessage(connection));
    if (contains(why, "authentication failed") || contains(why, "no password supplied") ||
        contains(why, "no pg_hba.conf entry") || contains(why, "permission denied"))
        return LedgerError("the job ledger (" + where + ") refused the login: " + why);
    if (contains(why, "does not exist"))
        return LedgerError("the job ledger (" + where + ") cannot be used: " + why);
    return LedgerError("cannot reach the job ledger (" + where + "): " + why);
}

// Why a statement failed, as one sentence; `doing` says what was asked ("issue a job number").
LedgerError statementError(const PGresult* result, PGconn* connection, const std::string& doing) {
    const std::string where = describe(connection);
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const std::string code = state == nullptr ? "" : state;
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const std::string why = firstLine(primary != nullptr ? primary : PQerrorMessage(connection));

    if (PQstatus(connection) != CONNECTION_OK || code.empty() || code.rfind("08", 0) == 0)
        return LedgerError("lost the connection to the job ledger (" + where + ") trying to " +
                           doing + ": " + why);
    if (code == "42P01")
        return LedgerError("the job ledger (" + where +
                           ") has no job table: run `tarnis ledger init`");
    if (code == "42883")
        return LedgerError("the job ledger (" + where +
                           ") has no issuing function: run `tarnis ledger init`");
    if (code == "42501")
        return LedgerError("the job ledger (" + where + ") does not let this user " + doing + ": " +
                           why);
    if (code == "2200H")
        return LedgerError("the job ledger has issued its last job number (" +
                           std::to_string(kLastJobNumber) + "): no number is left to issue");
    if (code == "23505")
        return LedgerError("the job ledger's number sequence is behind its table (" + why +
                           "): run `tarnis ledger init`, which moves it past every number issued");
    if (code.rfind("57P", 0) == 0)
        return LedgerError("the job ledger's server (" + where +
                           ") is shutting down or starting: " + why);
    return LedgerError("the job ledger (" + where + ") refused to " + doing + ": " + why);
}

// The statement's text values, NUL-free: libpq passes C strings, so a NUL would cut a value short
// without a word.
std::vector<const char*> parameterPointers(const std::vector<std::string>& values) {
    std::vector<const char*> pointers;
    for (const std::string& value : values) {
        if (value.find('\0') != std::string::npos)
            throw LedgerError(
                "a value for the job ledger holds a NUL character, which it cannot store");
        pointers.push_back(value.c_str());
    }
    return pointers;
}

// The server's notices and its goodbye on shutdown ("terminating connection due to administrator
// command") would go to standard error through libpq's default; every failure that matters
// reaches the caller as a LedgerError instead.
void ignoreNotice(void*, const char*) {}

// The connection's connect_timeout in seconds as libpq reads it (0: wait as long as it takes, and
// at least 2 seconds otherwise).
int connectTimeoutOf(PGconn* connection) {
    std::unique_ptr<PQconninfoOption, ConninfoFreer> options(PQconninfo(connection));
    for (const PQconninfoOption* option = options.get(); option && option->keyword; ++option) {
        if (std::string(option->keyword) != "connect_timeout" || option->val == nullptr) continue;
        const int seconds = std::atoi(option->val);
        return seconds <= 0 ? 0 : std::max(seconds, 2);
    }
    return 0;
}

// Drives a started connection (or reset) to its end, within its connect_timeout: libpq keeps that
// time only for the connections that it completes itself.
void completeConnection(PGconn* connection) {
    using Clock = std::chrono::steady_clock;
    const int timeout = connectTimeoutOf(connection);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeout);
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (PQstatus(connection) != CONNECTION_BAD && status != PGRES_POLLING_OK &&
           status != PGRES_POLLING_FAILED) {
        pollfd socket{PQsocket(connection),
                      static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        int waitMs = -1;
        if (timeout > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            waitMs = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        const int ready = ::poll(&socket, 1, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0)
            throw LedgerError("cannot reach the job ledger (" + describe(connection) +
                              "): no answer within " + std::to_string(timeout) + " seconds");
        status = PQconnectPoll(connection);
    }
}

Result run(PGconn* connection, const char* sql, const std::vector<std::string>& values,
           const std::string& doing) {
    const std::vector<const char*> pointers = parameterPointers(values);
    Result result(PQexecParams(connection, sql, static_cast<int>(pointers.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw statementError(result.get(), connection, doing);
    return result;
}

// Several statements of constant text, no parameters.
void runScript(PGconn* connection, const char* sql, const std::string& doing) {
    Result result(PQexec(connection, sql));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw statementError(result.get(), connection, doing);
}

std::string valueAt(const PGresult* result, int row, int column) {
    return PQgetvalue(result, row, column);
}

std::optional<std::string> optionalAt(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column)) return std::nullopt;
    return valueAt(result, row, column);
}

JobRow rowAt(const PGresult* result, int row) {
    JobRow job;
    job.number = std::stoll(valueAt(result, row, 0));
    job.issuedAt = valueAt(result, row, 1);
    job.station = valueAt(result, row, 2);
    job.user = valueAt(result, row, 3);
    job.sheet = valueAt(result, row, 4);
    job.jobFile = optionalAt(result, row, 5);
    if (const std::optional<std::string> size = optionalAt(result, row, 6))
        job.jobSize = std::stoll(*size);
    job.jobSha256 = optionalAt(result, row, 7);
    job.jobRecordedAt = optionalAt(result, row, 8);
    return job;
}

void requireJobNumber(long long number) {
    if (number < 1 || number > kLastJobNumber)
        throw LedgerError("no job number " + std::to_string(number) +
                          ": job numbers run from 1 to " + std::to_string(kLastJobNumber));
}

bool isSha256(const std::string& text) {
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string readCounterFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw LedgerError("cannot read the counter file " + path + ": " + std::strerror(errno));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// An open transaction that rolls back unless committed.
class Transaction {
public:
    Transaction(PGconn* connection, const std::string& doing)
        : connection_(connection), doing_(doing) {
        runScript(connection_, "BEGIN", doing_);
    }
    ~Transaction() {
        if (!committed_) Result(PQexec(connection_, "ROLLBACK"));
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit() {
        runScript(connection_, "COMMIT", doing_);
        committed_ = true;
    }

private:
    PGconn* connection_;
    std::string doing_;
    bool committed_ = false;
};

}  // namespace

std::string describeConnection(const std::string& url) {
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, ConninfoFreer> options(PQconninfoParse(url.c_str(), &error));
    // libpq's parse message can quote a piece of the string, which may be the password.
    PQfreemem(error);
    if (!options) return "a connection string that does not parse";
    std::string database, host, port, user, service;
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        const std::string value = option->val == nullptr ? "" : option->val;
        const std::string keyword = option->keyword;
        if (keyword == "dbname") database = value;
        if (keyword == "host" && host.empty()) host = value;
        if (keyword == "hostaddr" && !value.empty()) host = value;
        if (keyword == "port") port = value;
        if (keyword == "user") user = value;
        if (keyword == "service") service = value;
    }
    // The service file's settings are only known once libpq has read it, on connecting.
    if (!service.empty() && database.empty() && host.empty() && user.empty())
        return "the connection service \"" + service + "\"";
    return describe(database, host, port, user);
}

long long firstNumberAfterCounters(const std::vector<std::string>& counterFiles) {
    long long next = kFirstJobCounter + 1;
    for (const std::string& path : counterFiles) {
        const std::string value = counterValueIn(readCounterFile(path));
        const std::optional<long long> counter = parseJobCounter(value);
        if (!counter)
            throw LedgerError("the counter file " + path + " holds no job counter under [" +
                              std::string(kJobCounterSection) + "] " + std::string(kJobCounterKey) +
                              " (a plain decimal number)");
        const std::optional<std::string> after = jobNumberAfter(counter);
        if (!after)
            throw LedgerError(
                "the counter file " + path +
                " has issued the last 9-digit job number: the ledger cannot start after it");
        next = std::max(next, std::stoll(*after));
    }
    return next;
}

Ledger::Ledger(const std::string& url) {
    if (url.find('\0') != std::string::npos)
        throw LedgerError("the job ledger's connection string holds a NUL character");
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, ConninfoFreer> parsed(PQconninfoParse(url.c_str(), &error));
    PQfreemem(error);
    if (!parsed)
        throw LedgerError(
            "the job ledger's connection string is neither a postgresql:// URI nor key=value "
            "settings");
    // Values of the string itself come after these defaults and win over them.
    const char* keywords[] = {"connect_timeout", "fallback_application_name", "client_encoding",
                              "dbname", nullptr};
    const char* values[] = {"10", "tarnis", "UTF8", url.c_str(), nullptr};
    connection_.reset(PQconnectStartParams(keywords, values, 1));
    if (!connection_) throw LedgerError("out of memory connecting to the job ledger");
    // Before the first byte is read: a server that says goodbye right after the login (it is
    // shutting down) would otherwise have it printed on standard error by libpq's default.
    PQsetNoticeProcessor(connection_.get(), ignoreNotice, nullptr);
    completeConnection(connection_.get());
    where_ = describe(connection_.get());
    if (PQstatus(connection_.get()) != CONNECTION_OK) throw connectionError(connection_.get());
}

void Ledger::ensureConnected() {
    if (PQstatus(connection_.get()) == CONNECTION_OK) return;
    if (PQresetStart(connection_.get()) == 1) completeConnection(connection_.get());
    if (PQstatus(connection_.get()) != CONNECTION_OK) throw connectionError(connection_.get());
}

InitResult Ledger::init(const InitOptions& options) {
    const long long afterCounters = firstNumberAfterCounters(options.counterFiles);
    ensureConnected();
    PGconn* connection = connection_.get();
    const std::string doing = "set up its schema";

    Transaction transaction(connection, doing);
    run(connection, "SELECT pg_advisory_xact_lock($1::bigint)", {kInitLockKey}, doing);
    runScript(connection,
              "CREATE TABLE IF NOT EXISTS tarnis_ledger_version (version integer NOT NULL)", doing);
    const Result version =
        run(connection, "SELECT coalesce(max(version), 0) FROM tarnis_ledger_version", {}, doing);
    InitResult result;
    result.previousSchemaVersion = std::stoi(valueAt(version.get(), 0, 0));
    if (result.previousSchemaVersion > kSchemaVersion)
        throw LedgerError("the job ledger's schema is version " +
                          std::to_string(result.previousSchemaVersion) +
                          ", newer than this program's (" + std::to_string(kSchemaVersion) +
                          "): use a newer tarnis");
    // The issuing function keeps the schema path of this session, with pg_temp put last.
    runScript(connection,
              "SELECT set_config('search_path', concat_ws(', ',"
              " nullif(current_setting('search_path'), ''), 'pg_temp'), true)",
              doing);
    for (int step = result.previousSchemaVersion; step < kSchemaVersion; ++step)
        runScript(connection, withContract(kSchemaSteps[step]).c_str(), doing);
    runScript(connection, withContract(kNarrowGrants).c_str(), doing);
    runScript(connection, "DELETE FROM tarnis_ledger_version", doing);
    run(connection, "INSERT INTO tarnis_ledger_version (version) VALUES ($1)",
        {std::to_string(kSchemaVersion)}, doing);
    result.schemaVersion = kSchemaVersion;

    // No number is issued while the sequence moves, so it only ever moves forward.
    runScript(connection, "LOCK TABLE tarnis_jobs IN EXCLUSIVE MODE", doing);
    const Result next = run(connection,
                            "SELECT GREATEST($1::bigint,"
                            " (SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END"
                            "  FROM tarnis_job_number),"
                            " (SELECT coalesce(max(number), 0) + 1 FROM tarnis_jobs))",
                            {std::to_string(afterCounters)}, doing);
    result.nextNumber = std::stoll(valueAt(next.get(), 0, 0));
    if (result.nextNumber > kLastJobNumber)
        throw LedgerError("the job ledger has issued its last job number (" +
                          std::to_string(kLastJobNumber) + "): no number is left to issue");
    run(connection, "SELECT setval('tarnis_job_number', $1::bigint, false)",
        {std::to_string(result.nextNumber)}, doing);

    if (!options.stationRole.empty()) {
        // A role's name cannot be a parameter: it is quoted as an identifier by libpq.
        std::unique_ptr<char, decltype(&PQfreemem)> role(
            PQescapeIdentifier(connection, options.stationRole.c_str(), options.stationRole.size()),
            &PQfreemem);
        if (!role)
            throw LedgerError("the station role's name cannot be quoted: " +
                              firstLine(PQerrorMessage(connection)));
        const std::string to = std::string(" TO ") + role.get() + ";";
        const std::string grants = "GRANT SELECT ON tarnis_jobs, tarnis_ledger_version" + to +
                                   "GRANT EXECUTE ON FUNCTION tarnis_issue_job(text, text, text)" +
                                   to + "GRANT UPDATE (" + recordedColumnList() +
                                   ") ON tarnis_jobs" + to;
        runScript(connection, grants.c_str(), "grant the station role its rights");
    }
    transaction.commit();
    return result;
}

long long Ledger::issue(const std::string& station, const std::string& user,
                        const std::string& sheet) {
    ensureConnected();
    const Result result = run(connection_.get(), issueStatement(Placeholders::Numbered).c_str(),
                              {station, user, sheet}, "issue a job number");
    return std::stoll(valueAt(result.get(), 0, 0));
}

void Ledger::recordJob(long long number, const std::string& fileName, long long size,
                       const std::string& sha256) {
    requireJobNumber(number);
    if (size < 0) throw LedgerError("a job file cannot have a negative size");
    if (!isSha256(sha256))
        throw LedgerError("a job file's SHA-256 is 64 lower-case hexadecimal digits");
    ensureConnected();
    const Result result =
        run(connection_.get(), recordStatement(Placeholders::Numbered).c_str(),
            {fileName, std::to_string(size), sha256, std::to_string(number)}, "record a job file");
    if (std::string(PQcmdTuples(result.get())) != "1")
        throw LedgerError("the job ledger (" + where_ + ") never issued job number " +
                          std::to_string(number) + ": the job file is not recorded");
}

std::vector<JobRow> Ledger::jobs(int limit) {
    if (limit < 1) throw LedgerError("a list of jobs needs a length of at least 1");
    ensureConnected();
    const Result result = run(
        connection_.get(),
        (std::string("SELECT ") + kRowColumns + " FROM tarnis_jobs ORDER BY number DESC LIMIT $1")
            .c_str(),
        {std::to_string(limit)}, "list the jobs");
    std::vector<JobRow> rows;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        rows.push_back(rowAt(result.get(), row));
    return rows;
}

std::optional<JobRow> Ledger::job(long long number) {
    requireJobNumber(number);
    ensureConnected();
    const Result result =
        run(connection_.get(),
            (std::string("SELECT ") + kRowColumns + " FROM tarnis_jobs WHERE number = $1").c_str(),
            {std::to_string(number)}, "look up a job");
    if (PQntuples(result.get()) == 0) return std::nullopt;
    return rowAt(result.get(), 0);
}

}  // namespace tarnis::ledger
