// What the ledger's tests share: the test server that CTest started (tests/ledger/pg-server.sh),
// a database of their own for each test, and plain libpq for what a test does behind the
// ledger's back.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace tarnis::ledger::testing {

// The folders of the servers that CTest starts with pg-server.sh before these tests and stops after
// them: one shared by the tests, one that the outage tests stop and start again.
inline std::string serverDir() {
    return TARNIS_LEDGER_TEST_SERVER;
}
inline std::string outageServerDir() {
    return TARNIS_LEDGER_OUTAGE_SERVER;
}

// Tests that stop the outage server and start it again; a failed test must not leave the next one
// without its server.
class OutageServerTest : public ::testing::Test {
protected:
    void serverCommand(const std::string& action) {
        const std::string command = std::string(TARNIS_PG_SERVER) + " " + action + " " + dir_;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void TearDown() override {
        if (stopped_) serverCommand("restart");
    }
    void stop() {
        serverCommand("stop");
        stopped_ = true;
    }
    void restart() {
        serverCommand("restart");
        stopped_ = false;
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
