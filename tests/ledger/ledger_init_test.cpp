// `init`: the schema made once and kept, the numbers started past every counter file given and
// never moved back, and what a ledger without a schema, or with a newer one, tells its user.
#include <gmock/gmock.h>

#include <thread>

#include "ledger.h"
#include "ledger_test_support.h"

namespace tarnis::ledger {
namespace {

using ::testing::HasSubstr;
using testing::randomToken;
using testing::scalar;
using testing::ScratchDatabase;
using testing::TemporaryFile;

TEST(LedgerInit, RunTwiceKeepsSchemaRowsAndSequence) {
    const ScratchDatabase database;
    Ledger ledger(database.url());

    const InitResult first = ledger.init();
    EXPECT_EQ(first.previousSchemaVersion, 0);
    EXPECT_EQ(first.schemaVersion, 2);
    EXPECT_EQ(first.nextNumber, 50000001);
    EXPECT_EQ(ledger.issue("station-a", "ann", "sheet.svg"), 50000001);

    const InitResult second = ledger.init();
    EXPECT_EQ(second.previousSchemaVersion, 2);
    EXPECT_EQ(second.nextNumber, 50000002);
    EXPECT_EQ(ledger.issue("station-a", "ann", "sheet.svg"), 50000002);
    EXPECT_EQ(ledger.jobs(10).size(), 2u);
    const testing::Connection admin = database.admin();
    EXPECT_EQ(scalar(admin.get(), "SELECT count(*) FROM tarnis_ledger_version"), "1");
}

TEST(LedgerInit, SeveralAtOnceMakeOneSchema) {
    const ScratchDatabase database;
    std::vector<std::thread> threads;
    std::vector<std::string> failures(4);
    for (std::string& failure : failures)
        threads.emplace_back([&database, &failure] {
            try {
                Ledger(database.url()).init();
            } catch (const LedgerError& error) {
                failure = error.what();
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    const testing::Connection admin = database.admin();
    EXPECT_EQ(scalar(admin.get(), "SELECT version FROM tarnis_ledger_version"), "2");
}

struct CounterCase {
    const char* name;
    std::vector<std::string> files;  // their texts
    long long nextNumber;
};

class LedgerInitAfterCounters : public ::testing::TestWithParam<CounterCase> {};

TEST_P(LedgerInitAfterCounters, StartsAfterTheHighestNumberIssued) {
    std::vector<std::unique_ptr<TemporaryFile>> files;
    InitOptions options;
    for (const std::string& text : GetParam().files) {
        files.push_back(std::make_unique<TemporaryFile>(text));
        options.counterFiles.push_back(files.back()->path());
    }
    const ScratchDatabase database;
    Ledger ledger(database.url());
    EXPECT_EQ(ledger.init(options).nextNumber, GetParam().nextNumber);
    EXPECT_EQ(ledger.issue("s", "u", "sheet"), GetParam().nextNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LedgerInitAfterCounters,
    ::testing::Values(
        CounterCase{"none", {}, 50000001},
        CounterCase{"plugin_file", {"[TARNISAIOP]\r\nQRCODE=50000123\r\n"}, 50000124},
        CounterCase{"highest_of_several",
                    {"[TARNISAIOP]\nQRCODE=50000123\n", "[TARNISAIOP]\nQRCODE=50000456\n",
                     "[TARNISAIOP]\nQRCODE=50000200\n"},
                    50000457},
        CounterCase{"profile_spelling",
                    {"[Other]\nQRCODE=7\n[tarnisaiop]\n qrcode = \"50000300\" \n"},
                    50000301},
        CounterCase{"below_the_first_number", {"[TARNISAIOP]\nQRCODE=12\n"}, 50000001},
        CounterCase{"last_but_one", {"[TARNISAIOP]\nQRCODE=999999998\n"}, 999999999}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCounterCase {
    const char* name;
    const char* text;  // nullptr: the file does not exist
    const char* message;
};

class LedgerInitRefusesCounter : public ::testing::TestWithParam<RefusedCounterCase> {};

TEST_P(LedgerInitRefusesCounter, AndLeavesTheDatabaseAlone) {
    std::unique_ptr<TemporaryFile> file;
    InitOptions options{{"/nonexistent/MyPlugin.ini"}, {}};
    if (GetParam().text != nullptr) {
        file = std::make_unique<TemporaryFile>(GetParam().text);
        options.counterFiles = {file->path()};
    }
    const ScratchDatabase database;
    Ledger ledger(database.url());
    try {
        ledger.init(options);
        FAIL() << "init accepted the counter file";
    } catch (const LedgerError& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().message));
    }
    const testing::Connection admin = database.admin();
    EXPECT_EQ(scalar(admin.get(), "SELECT count(*) FROM pg_class WHERE relname LIKE 'tarnis%'"),
              "0");
}

INSTANTIATE_TEST_SUITE_P(
    Files, LedgerInitRefusesCounter,
    ::testing::Values(
        RefusedCounterCase{"missing", nullptr,
                           "cannot read the counter file /nonexistent/MyPlugin.ini"},
        RefusedCounterCase{"no_key", "[TARNISAIOP]\n", "holds no job counter"},
        RefusedCounterCase{"empty_value", "[TARNISAIOP]\nQRCODE=\n", "holds no job counter"},
        RefusedCounterCase{"not_a_number", "[TARNISAIOP]\nQRCODE=5e7\n", "holds no job counter"},
        RefusedCounterCase{"negative", "[TARNISAIOP]\nQRCODE=-1\n", "holds no job counter"},
        RefusedCounterCase{"last_number_issued", "[TARNISAIOP]\nQRCODE=999999999\n",
                           "has issued the last 9-digit job number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LedgerInit, NeverMovesTheNumbersBack) {
    const ScratchDatabase database;
    Ledger ledger(database.url());
    const TemporaryFile high("[TARNISAIOP]\nQRCODE=50000500\n");
    const TemporaryFile low("[TARNISAIOP]\nQRCODE=50000100\n");
    ledger.init({{high.path()}, {}});
    EXPECT_EQ(ledger.issue("s", "u", "a"), 50000501);
    EXPECT_EQ(ledger.init({{low.path()}, {}}).nextNumber, 50000502);
    EXPECT_EQ(ledger.issue("s", "u", "b"), 50000502);
}

TEST(LedgerInit, RepairsASequenceBehindItsTable) {
    const ScratchDatabase database;
    Ledger ledger(database.url());
    ledger.init();
    for (int i = 0; i < 3; ++i) ledger.issue("s", "u", "sheet");
    // As a restore of an older dump would leave it.
    const testing::Connection admin = database.admin();
    scalar(admin.get(), "SELECT setval('tarnis_job_number', 50000001, false)");

    try {
        ledger.issue("s", "u", "sheet");
        FAIL() << "a number already in the table was issued again";
    } catch (const LedgerError& error) {
        EXPECT_THAT(error.what(), HasSubstr("run `tarnis ledger init`"));
    }
    EXPECT_EQ(ledger.init().nextNumber, 50000004);
    EXPECT_EQ(ledger.issue("s", "u", "sheet"), 50000004);
}

TEST(LedgerInit, IssuesUpToTheLastNineDigitNumberAndNoFurther) {
    const ScratchDatabase database;
    Ledger ledger(database.url());
    const TemporaryFile counter("[TARNISAIOP]\nQRCODE=999999997\n");
    ledger.init({{counter.path()}, {}});
    EXPECT_EQ(ledger.issue("s", "u", "a"), 999999998);
    EXPECT_EQ(ledger.issue("s", "u", "b"), 999999999);
    EXPECT_THROW(
        {
            try {
                ledger.issue("s", "u", "c");
            } catch (const LedgerError& error) {
                EXPECT_THAT(error.what(), HasSubstr("issued its last job number (999999999)"));
                throw;
            }
        },
        LedgerError);
    EXPECT_THROW(ledger.init(), LedgerError);
    EXPECT_EQ(ledger.jobs(10).size(), 2u);
}

TEST(LedgerInit, RefusesASchemaNewerThanItKnows) {
    const ScratchDatabase database;
    Ledger ledger(database.url());
    ledger.init();
    const testing::Connection admin = database.admin();
    scalar(admin.get(), "UPDATE tarnis_ledger_version SET version = 7 RETURNING version");
    try {
        ledger.init();
        FAIL() << "init took a newer schema for its own";
    } catch (const LedgerError& error) {
        EXPECT_THAT(error.what(), HasSubstr("schema is version 7, newer than this program's (2)"));
    }
    EXPECT_EQ(scalar(admin.get(), "SELECT version FROM tarnis_ledger_version"), "7");
}

TEST(LedgerInit, TakesTheStationRoleAsANameAndIsAllOrNothing) {
    const ScratchDatabase database;
    Ledger ledger(database.url());
    try {
        ledger.init({{}, "x\"; DROP TABLE tarnis_jobs; --"});
        FAIL() << "granted to a role that does not exist";
    } catch (const LedgerError& error) {
        EXPECT_THAT(error.what(),
                    HasSubstr("role \"x\"; DROP TABLE tarnis_jobs; --\" does not exist"));
    }
    // The failed grant took the schema made before it along.
    EXPECT_THROW(ledger.jobs(1), LedgerError);
    EXPECT_EQ(ledger.init().previousSchemaVersion, 0);
}

TEST(LedgerInit, WithoutItEveryCallSaysToRunIt) {
    const ScratchDatabase database;
    Ledger ledger(database.url());
    const auto saysRunInit =
        [](const auto& call, const char* missing = "has no job table: run `tarnis ledger init`") {
            try {
                call();
                ADD_FAILURE() << "a ledger without tables answered";
            } catch (const LedgerError& error) {
                EXPECT_THAT(error.what(), HasSubstr(missing));
            }
        };
    saysRunInit([&] { ledger.issue("s", "u", "sheet"); },
                "has no issuing function: run `tarnis ledger init`");
    saysRunInit([&] { ledger.recordJob(50000001, "50000001.plt", 10, std::string(64, 'a')); });
    saysRunInit([&] { ledger.jobs(5); });
    saysRunInit([&] { ledger.job(50000001); });
}

}  // namespace
}  // namespace tarnis::ledger
