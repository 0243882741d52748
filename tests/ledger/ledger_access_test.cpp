// Reaching the ledger: the roles of ledger/roles.sql with the least rights that work, and what a
// user is told when the server, the login or the database is not there; never the password.
#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "ledger.h"
#include "ledger_test_support.h"

namespace tarnis::ledger {
namespace {

using testing::execute;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::randomToken;
using testing::ScratchDatabase;
using testing::serverDir;
using testing::socketUrl;

std::string loopbackUrl(const std::string& database, const std::string& user,
                        const std::string& password) {
    return "postgresql://" + user + ":" + password +
           "@127.0.0.1:" + testing::serverPort(serverDir()) + "/" + database;
}

// The shop's set-up: the roles script run by the superuser, init by the owner with the stations'
// grant.
class LedgerRoles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string command = std::string(TARNIS_PSQL) + " -X -q -v ON_ERROR_STOP=1 -d '" +
                                    socketUrl(serverDir(), "postgres") + "' -f " +
                                    TARNIS_ROLES_SQL + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Run twice, as a shop may: nothing changes, nothing fails.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const testing::Connection admin = testing::connect(socketUrl(serverDir(), "postgres"));
        ownerPassword_ = randomToken();
        stationPassword_ = randomToken();
        ASSERT_EQ(execute(admin.get(), "ALTER ROLE tarnis_owner PASSWORD '" + ownerPassword_ + "'"),
                  "");
        ASSERT_EQ(
            execute(admin.get(), "ALTER ROLE tarnis_station PASSWORD '" + stationPassword_ + "'"),
            "");
        Ledger owner(ownerUrl());
        owner.init({{}, "tarnis_stations"});
        owner.init({{}, "tarnis_stations"});
    }

    static std::string ownerUrl() {
        return socketUrl(serverDir(), "tarnis_ledger", "tarnis_owner", ownerPassword_);
    }
    static std::string stationUrl() {
        return loopbackUrl("tarnis_ledger", "tarnis_station", stationPassword_);
    }

    static std::string ownerPassword_;
    static std::string stationPassword_;
};

std::string LedgerRoles::ownerPassword_;
std::string LedgerRoles::stationPassword_;

TEST_F(LedgerRoles, StationIssuesRecordsAndReads) {
    Ledger station(stationUrl());
    const long long number = station.issue("designer-1", "ann", "sheet.svg");
    station.recordJob(number, "job.plt", 42, std::string(64, 'f'));
    const std::optional<JobRow> row = station.job(number);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->jobSize, 42);
    EXPECT_FALSE(station.jobs(5).empty());
}

TEST_F(LedgerRoles, StationCannotRunInit) {
    Ledger station(stationUrl());
    EXPECT_THROW(station.init(), LedgerError);
}

// What a station must never do: change the schema, take rows away, plant a number the sequence
// has not issued, draw from the sequence or move it, change a row's number, issue time, station,
// user or sheet.
const char* const kForbidden[] = {
    "DROP TABLE tarnis_jobs",
    "ALTER TABLE tarnis_jobs ADD COLUMN note text",
    "ALTER TABLE tarnis_jobs DROP CONSTRAINT tarnis_jobs_pkey",
    "DELETE FROM tarnis_jobs",
    "TRUNCATE tarnis_jobs",
    "UPDATE tarnis_jobs SET sheet = 'other.svg'",
    "UPDATE tarnis_jobs SET number = number + 1",
    "UPDATE tarnis_jobs SET issued_at = now() - interval '1 year'",
    "UPDATE tarnis_jobs SET station = 'elsewhere'",
    "UPDATE tarnis_jobs SET issued_by = 'someone'",
    "INSERT INTO tarnis_jobs (number, issued_at, station, issued_by, sheet)"
    " VALUES (1, now(), 's', 'u', 'x')",
    "INSERT INTO tarnis_jobs (number, station, issued_by, sheet)"
    " VALUES (999999990, 's', 'u', 'x')",
    "INSERT INTO tarnis_jobs (number, station, issued_by, sheet)"
    " VALUES (nextval('tarnis_job_number'), 's', 'u', 'x')",
    "INSERT INTO tarnis_jobs (station, issued_by, sheet) VALUES ('s', 'u', 'x')",
    "INSERT INTO tarnis_jobs SELECT * FROM tarnis_jobs",
    "SELECT nextval('tarnis_job_number')",
    "SELECT setval('tarnis_job_number', 1)",
    "ALTER SEQUENCE tarnis_job_number RESTART",
    "DROP SEQUENCE tarnis_job_number",
    "ALTER FUNCTION tarnis_issue_job(text, text, text) SECURITY INVOKER",
    "DROP FUNCTION tarnis_issue_job(text, text, text)",
    "UPDATE tarnis_ledger_version SET version = 9",
    "CREATE TABLE elsewhere (x integer)",
    "CREATE DATABASE elsewhere",
    "CREATE ROLE intruder",
};

class LedgerStationRefused : public LedgerRoles,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(LedgerStationRefused, LacksThePrivilege) {
    Ledger(stationUrl()).issue("designer-1", "ann", "sheet.svg");
    const testing::Connection station = testing::connect(stationUrl());
    EXPECT_EQ(execute(station.get(), GetParam()), "42501");
}

INSTANTIATE_TEST_SUITE_P(Statements, LedgerStationRefused, ::testing::ValuesIn(kForbidden),
                         [](const auto& info) {
                             return "statement_" + std::to_string(info.index);
                         });

// A ledger made by the first schema gave the stations INSERT on the number and the sequence: a
// station could plant any number. `init` takes that away, keeps the stations issuing (through the
// function now) and recording, and grants nothing anew that was not asked for.
TEST_F(LedgerRoles, InitTakesTheFirstSchemasWiderRightsAway) {
    const testing::Connection admin = testing::connect(socketUrl(serverDir(), "tarnis_ledger"));
    ASSERT_EQ(execute(admin.get(),
                      "REVOKE EXECUTE ON FUNCTION tarnis_issue_job(text, text, text)"
                      " FROM tarnis_stations;"
                      "DROP FUNCTION tarnis_issue_job(text, text, text);"
                      "UPDATE tarnis_ledger_version SET version = 1;"
                      "GRANT INSERT (number, station, issued_by, sheet) ON tarnis_jobs"
                      " TO tarnis_stations;"
                      "GRANT USAGE ON SEQUENCE tarnis_job_number TO tarnis_stations;"),
              "");
    const std::string planted = std::to_string(
        std::stoll(testing::scalar(admin.get(), "SELECT last_value FROM tarnis_job_number")) + 7);
    const std::string plant =
        "INSERT INTO tarnis_jobs (number, station, issued_by, sheet) VALUES (" + planted +
        ", 's', 'u', 'x')";
    {
        // The hole as the first schema left it.
        const testing::Connection station = testing::connect(stationUrl());
        EXPECT_EQ(execute(station.get(), plant), "");
        EXPECT_EQ(execute(admin.get(), "DELETE FROM tarnis_jobs WHERE number = " + planted), "");
    }

    Ledger owner(ownerUrl());
    const InitResult upgraded = owner.init();
    EXPECT_EQ(upgraded.previousSchemaVersion, 1);
    EXPECT_EQ(upgraded.schemaVersion, 2);

    Ledger station(stationUrl());
    const long long number = station.issue("designer-1", "ann", "sheet.svg");
    station.recordJob(number, "job.plt", 42, std::string(64, 'e'));
    EXPECT_THROW(station.recordJob(number + 1000, "job.plt", 42, std::string(64, 'e')),
                 LedgerError);
    const std::optional<JobRow> row = station.job(number);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->station, "designer-1");
    EXPECT_EQ(row->jobSize, 42);

    const testing::Connection raw = testing::connect(stationUrl());
    EXPECT_EQ(execute(raw.get(), plant), "42501");
    for (const char* statement : kForbidden) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(execute(raw.get(), statement), "42501");
    }
    // No row the station planted, none it could change.
    EXPECT_EQ(testing::scalar(admin.get(), "SELECT count(*) FROM tarnis_jobs WHERE number = " +
                                               planted + " OR station <> 'designer-1'"),
              "0");
}

TEST_F(LedgerRoles, OthersCannotConnect) {
    const testing::Connection admin = testing::connect(socketUrl(serverDir(), "postgres"));
    const std::string password = randomToken();
    const std::string role = "outsider_" + randomToken(8);
    ASSERT_EQ(execute(admin.get(), "CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'"),
              "");
    try {
        Ledger outsider(loopbackUrl("tarnis_ledger", role, password));
        ADD_FAILURE() << "a role outside the ledger's connected";
    } catch (const LedgerError& error) {
        EXPECT_THAT(error.what(), HasSubstr("permission denied for database"));
    }
    execute(admin.get(), "DROP ROLE " + role);
}

struct UnreachableCase {
    const char* name;
    std::string (*url)(const std::string& password);
    const char* message;
};

class LedgerUnreachable : public ::testing::TestWithParam<UnreachableCase> {};

TEST_P(LedgerUnreachable, SaysWhyInOneLineWithoutThePassword) {
    const testing::Connection admin = testing::connect(socketUrl(serverDir(), "postgres"));
    const std::string password = "Secret-" + randomToken(10);
    const std::string role = "tester_" + randomToken(8);
    ASSERT_EQ(execute(admin.get(), "CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'"),
              "");
    const ScratchDatabase database;
    std::string url = GetParam().url(password);
    const std::string marker = "ROLE";
    url.replace(url.find(marker), marker.size(), role);
    if (url.find("DB") != std::string::npos) url.replace(url.find("DB"), 2, database.name());
    try {
        Ledger ledger(url);
        ADD_FAILURE() << "connected to " << url;
    } catch (const LedgerError& error) {
        const std::string message = error.what();
        EXPECT_THAT(message, HasSubstr(GetParam().message));
        EXPECT_THAT(message, Not(HasSubstr(password)));
        EXPECT_THAT(message, Not(HasSubstr("\n")));
    }
    execute(admin.get(), "DROP ROLE " + role);
}

std::string wrongPassword(const std::string& password) {
    return "postgresql://ROLE:wrong" + password + "@127.0.0.1:" + testing::serverPort(serverDir()) +
           "/DB";
}
std::string missingDatabase(const std::string& password) {
    return "postgresql://ROLE:" + password + "@127.0.0.1:" + testing::serverPort(serverDir()) +
           "/no_such_db";
}
std::string nothingListening(const std::string& password) {
    return "host=127.0.0.1 port=1 dbname=DB user=ROLE password='" + password + "'";
}
std::string noSocket(const std::string& password) {
    return "postgresql:///DB?host=/nonexistent&user=ROLE&password=" + password;
}
std::string notAConnectionString(const std::string& password) {
    return "ROLE at DB with " + password;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, LedgerUnreachable,
    ::testing::Values(UnreachableCase{"wrong_password", wrongPassword,
                                      "refused the login: connection to server at"},
                      UnreachableCase{"missing_database", missingDatabase,
                                      "database \"no_such_db\" does not exist"},
                      UnreachableCase{"nothing_listening", nothingListening,
                                      "cannot reach the job ledger (database"},
                      UnreachableCase{"no_socket", noSocket,
                                      "cannot reach the job ledger (database"},
                      UnreachableCase{"not_a_connection_string", notAConnectionString,
                                      "neither a postgresql:// URI nor key=value settings"}),
    [](const auto& info) { return std::string(info.param.name); });

// A server that takes the connection and never answers must not hang the command.
TEST(LedgerConnection, GivesUpOnASilentServerAfterItsTimeout) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url =
        "postgresql://nobody:pw@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
        "/ledger?connect_timeout=2";
    try {
        Ledger ledger(url);
        ADD_FAILURE() << "connected to a socket that never answers";
    } catch (const LedgerError& error) {
        EXPECT_THAT(
            error.what(),
            HasSubstr("cannot reach the job ledger (database \"ledger\" on 127.0.0.1 port"));
        EXPECT_THAT(error.what(), HasSubstr("no answer within 2 seconds"));
    }
    ::close(listener);
}

struct DescribedCase {
    const char* name;
    const char* url;
    const char* description;
};

class LedgerDescribesConnection : public ::testing::TestWithParam<DescribedCase> {};

TEST_P(LedgerDescribesConnection, WithoutThePassword) {
    const std::string description = describeConnection(GetParam().url);
    EXPECT_EQ(description, GetParam().description);
    EXPECT_THAT(description, Not(HasSubstr("hunter2")));
}

INSTANTIATE_TEST_SUITE_P(
    Urls, LedgerDescribesConnection,
    ::testing::Values(
        DescribedCase{"uri_userinfo", "postgresql://ann:hunter2@db.shop.lan:5433/tarnis_ledger",
                      "database \"tarnis_ledger\" on db.shop.lan port 5433 as user \"ann\""},
        DescribedCase{"uri_query",
                      "postgresql://db.shop.lan/tarnis_ledger?user=ann&password=hunter2",
                      "database \"tarnis_ledger\" on db.shop.lan as user \"ann\""},
        DescribedCase{"key_value_quoted",
                      "host=db.shop.lan dbname=tarnis_ledger user=ann password='hunter2 x'",
                      "database \"tarnis_ledger\" on db.shop.lan as user \"ann\""},
        DescribedCase{"socket", "postgresql:///tarnis_ledger?host=/run/postgresql&password=hunter2",
                      "database \"tarnis_ledger\" on the socket in /run/postgresql"},
        DescribedCase{"not_parsing", "host=db password=hunter2 oops",
                      "a connection string that does not parse"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnis::ledger
