// What the ledger's tests share: the test server that CTest started (tests/ledger/pg-server.sh),
// a database of their own for each test, plain libpq for what a test does behind the ledger's
// back, and the tally of the numbers that issuers printed against the ledger's rows.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ledger.h"

namespace tarnis::ledger::testing {

// The folders of the servers that CTest starts with pg-server.sh before these tests and stops after
// them: one shared by the tests, one that the outage tests stop and start again.
inline std::string serverDir() {
    return TARNIS_LEDGER_TEST_SERVER;
}
inline std::string outageServerDir() {
    return TARNIS_LEDGER_OUTAGE_SERVER;
}

// The server that the outage tests stop under the ledger's users and start again; held as a
// member of a test's fixture, it starts the server again when the test ends with it stopped, so
// that a failed test does not leave the next one without its server.
class OutageServer {
public:
    OutageServer() = default;
    ~OutageServer() {
        if (stopped_) command("restart");
    }
    OutageServer(const OutageServer&) = delete;
    OutageServer& operator=(const OutageServer&) = delete;

    const std::string& dir() const { return dir_; }
    void stop() {
        stopped_ = true;
        command("stop");
    }
    void restart() {
        command("restart");
        stopped_ = false;
    }

private:
    void command(const std::string& action) const {
        const std::string line = std::string(TARNIS_PG_SERVER) + " " + action + " " + dir_;
        EXPECT_EQ(std::system(line.c_str()), 0) << line;
    }

    std::string dir_ = outageServerDir();
    bool stopped_ = false;
};

inline std::string serverPort(const std::string& dir) {
    std::ifstream file(dir + "/port");
    std::string port;
    file >> port;
    return port;
}

// A connection URI for the test server over its socket.
inline std::string socketUrl(const std::string& dir, const std::string& database,
                             const std::string& user = "tarnis_test",
                             const std::string& password = "") {
    std::string url = "postgresql:///" + database + "?host=" + dir +
                      "/pg/socket&port=" + serverPort(dir) + "&user=" + user;
    if (!password.empty()) url += "&password=" + password;
    return url;
}

struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

inline Connection connect(const std::string& url) {
    Connection connection(PQconnectdb(url.c_str()));
    EXPECT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
    return connection;
}

// Runs constant SQL; the SQLSTATE of its failure, or "" when it succeeded.
inline std::string execute(PGconn* connection, const std::string& sql) {
    Result result(PQexec(connection, sql.c_str()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return {};
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    return state == nullptr ? "no SQLSTATE" : state;
}

inline std::string scalar(PGconn* connection, const std::string& sql) {
    Result result(PQexec(connection, sql.c_str()));
    EXPECT_EQ(PQresultStatus(result.get()), PGRES_TUPLES_OK) << PQerrorMessage(connection);
    if (PQntuples(result.get()) != 1) return {};
    return PQgetvalue(result.get(), 0, 0);
}

// A random name or password of letters and digits, safe inside SQL and URIs as it is.
inline std::string randomToken(std::size_t length = 24) {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::string token;
    for (std::size_t i = 0; i < length; ++i)
        token += digits[static_cast<unsigned char>(random.get()) % (sizeof digits - 1)];
    return token;
}

// A database of the test's own on the test server, dropped at the end whatever happened.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const std::string& dir = serverDir())
        : dir_(dir), name_("ledger_" + randomToken(12)) {
        const Connection admin = connect(socketUrl(dir_, "postgres"));
        EXPECT_EQ(execute(admin.get(), "CREATE DATABASE " + name_), "");
    }
    ~ScratchDatabase() {
        const Connection admin = connect(socketUrl(dir_, "postgres"));
        execute(admin.get(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& name() const { return name_; }
    // The superuser's URI for this database.
    std::string url() const { return socketUrl(dir_, name_); }
    Connection admin() const { return connect(url()); }

private:
    std::string dir_;
    std::string name_;
};

inline std::set<long long> rowNumbers(Ledger& ledger) {
    std::set<long long> numbers;
    for (const JobRow& row : ledger.jobs(100000)) numbers.insert(row.number);
    return numbers;
}

// The numbers that issuers printed, held against the ledger that issued them.
struct Tally {
    std::multiset<long long> printed;

    void add(const std::vector<long long>& numbers) {
        printed.insert(numbers.begin(), numbers.end());
    }
    void add(long long number) { printed.insert(number); }
    std::set<long long> distinct() const { return {printed.begin(), printed.end()}; }

    // No number printed twice, a row for every number printed and no row that nobody printed.
    void expectEachOnceWithItsRow(Ledger& ledger) const {
        const std::set<long long> numbers = distinct();
        EXPECT_EQ(numbers.size(), printed.size())
            << "duplicates: " << printed.size() - numbers.size();
        EXPECT_EQ(rowNumbers(ledger), numbers);
    }

    // "[ figures  ] WHAT: n printed, n distinct, n duplicates, n rows" on standard output.
    void printFigures(const std::string& what, Ledger& ledger) const {
        const std::size_t distinctCount = distinct().size();
        std::printf("[ figures  ] %s: %zu printed, %zu distinct, %zu duplicates, %zu rows\n",
                    what.c_str(), printed.size(), distinctCount, printed.size() - distinctCount,
                    rowNumbers(ledger).size());
    }
};

// A file that is removed at the end of the test.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& text) {
        char name[] = "/tmp/tarnis-ledger-XXXXXX";
        const int fd = ::mkstemp(name);
        EXPECT_GE(fd, 0);
        ::close(fd);
        path_ = name;
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TemporaryFile() { std::remove(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace tarnis::ledger::testing
