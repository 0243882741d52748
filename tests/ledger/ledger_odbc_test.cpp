// The ledger from a Windows workstation: a 64-bit Windows program under Wine reaches it through
// odbc32.dll, Wine's bridge to unixODBC and the PostgreSQL ODBC driver, with the statements the
// native library makes; numbers stay distinct with native processes issuing at the same time.
#include <gmock/gmock.h>

#include <cstdlib>

#include "issuer_process.h"

namespace tarnis::ledger {
namespace {

using testing::execute;
using ::testing::HasSubstr;
using testing::Issuer;
using ::testing::Not;
using testing::randomToken;
using testing::rowNumbers;
using testing::ScratchDatabase;
using testing::ScratchFolder;

const std::string kSha256(64, 'c');

// A database with the ledger's schema, and a station role of its own that logs in with a password.
class LedgerThroughOdbc : public ::testing::Test {
protected:
    explicit LedgerThroughOdbc(const std::string& serverDir = testing::serverDir())
        : serverDir_(serverDir), database_(serverDir) {
        // Wine turns the UTF-8 command line into UTF-16 by the locale's character set.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        const testing::Connection admin = database_.admin();
        EXPECT_EQ(
            execute(admin.get(), "CREATE ROLE " + role_ + " LOGIN PASSWORD '" + password_ + "'"),
            "");
        Ledger(database_.url()).init({{}, role_});
    }
    ~LedgerThroughOdbc() override {
        // The role's rights are the database's; the role itself is the server's.
        execute(database_.admin().get(), "DROP OWNED BY " + role_);
        const testing::Connection admin =
            testing::connect(testing::socketUrl(serverDir_, "postgres"));
        execute(admin.get(), "DROP ROLE " + role_);
    }

    std::string connectionString(const std::string& password, const std::string& port = "") const {
        return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
               (port.empty() ? testing::serverPort(serverDir_) : port) +
               ";Database=" + database_.name() + ";Uid=" + role_ + ";Pwd=" + password + ";";
    }

    // Runs the Windows program to the end; its exit status, standard output and error.
    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    Run runOdbc(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {TARNIS_WINE_PREFIX, TARNIS_ODBC_ISSUE});
        Issuer issuer(scratch_.path(), arguments, runs_++, TARNIS_WINE_RUN);
        const int status = issuer.wait();
        return {status, issuer.output(), issuer.errors()};
    }

    std::string serverDir_;
    ScratchDatabase database_;
    std::string role_ = "station_" + randomToken(10);
    std::string password_ = randomToken();
    ScratchFolder scratch_;
    int runs_ = 0;
};

TEST_F(LedgerThroughOdbc, IssuesAndRecordsVerbatim) {
    const std::string sheet = "二维码:50000001 压痕层 x'); DROP TABLE tarnis_jobs; --";
    const Run issued =
        runOdbc({connectionString(password_), "issue", "designer-pc", "李 O'Neil", sheet});
    ASSERT_EQ(issued.status, 0) << issued.err;
    const long long number = std::stoll(issued.out);

    Ledger ledger(database_.url());
    std::optional<JobRow> row = ledger.job(number);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->sheet, sheet);
    EXPECT_EQ(row->user, "李 O'Neil");
    EXPECT_EQ(row->station, "designer-pc");

    const std::string file = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\QR Jobs\\" +
                             std::to_string(number) + ".plt";
    const Run recorded = runOdbc(
        {connectionString(password_), "record", std::to_string(number), file, "3482911", kSha256});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    row = ledger.job(number);
    EXPECT_EQ(row->jobFile, file);
    EXPECT_EQ(row->jobSize, 3482911);
    EXPECT_EQ(row->jobSha256, kSha256);

    const Run unknown =
        runOdbc({connectionString(password_), "record", "50000099", "x.plt", "1", kSha256});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_THAT(unknown.err, HasSubstr("job number 50000099 was never issued"));
}

TEST_F(LedgerThroughOdbc, WindowsAndNativeProcessesAtOnce) {
    constexpr int kEach = 3;
    constexpr int kWindowsNumbers = 10;
    constexpr int kNativeNumbers = 30;
    std::vector<std::unique_ptr<Issuer>> issuers;
    for (int i = 0; i < kEach; ++i) {
        issuers.push_back(std::make_unique<Issuer>(
            scratch_.path(),
            std::vector<std::string>{
                TARNIS_WINE_PREFIX, TARNIS_ODBC_ISSUE, connectionString(password_), "issue",
                "windows-" + std::to_string(i), "user", "sheet", std::to_string(kWindowsNumbers)},
            100 + i, TARNIS_WINE_RUN));
        issuers.push_back(std::make_unique<Issuer>(
            scratch_.path(),
            std::vector<std::string>{database_.url(), "native-" + std::to_string(i),
                                     std::to_string(kNativeNumbers)},
            200 + i));
    }
    std::multiset<long long> printed;
    for (const auto& issuer : issuers) {
        EXPECT_EQ(issuer->wait(), 0) << issuer->errors();
        const std::vector<long long> numbers = issuer->numbers();
        printed.insert(numbers.begin(), numbers.end());
    }
    const std::set<long long> distinct(printed.begin(), printed.end());
    EXPECT_EQ(printed.size(), static_cast<std::size_t>(kEach * (kWindowsNumbers + kNativeNumbers)));
    EXPECT_EQ(distinct.size(), printed.size());
    Ledger ledger(database_.url());
    EXPECT_EQ(rowNumbers(ledger), distinct);
    std::printf(
        "[ figures  ] %d Windows processes x %d numbers through ODBC under Wine and %d native x "
        "%d: "
        "%zu printed, %zu distinct, %zu duplicates, %zu rows\n",
        kEach, kWindowsNumbers, kEach, kNativeNumbers, printed.size(), distinct.size(),
        printed.size() - distinct.size(), rowNumbers(ledger).size());
}

TEST_F(LedgerThroughOdbc, RefusedLoginsSayWhyAndIssueNothing) {
    struct Case {
        std::string connection;
        const char* message;
    };
    const std::string wrong = "Wrong" + randomToken(8);
    const std::vector<Case> cases = {
        {connectionString(wrong), "password authentication failed for user"},
        {connectionString(password_, "1"), "Connection refused"},
        {"Driver={No Such Driver};Server=127.0.0.1;Uid=" + role_ + ";Pwd=" + wrong + ";",
         "Can't open lib"},
    };
    for (const Case& refused : cases) {
        const Run run = runOdbc({refused.connection, "issue", "s", "u", "sheet"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr("error: connect to the job ledger: "));
        EXPECT_THAT(run.err, HasSubstr(refused.message));
        EXPECT_THAT(run.err, Not(HasSubstr(wrong)));
    }
    EXPECT_TRUE(Ledger(database_.url()).jobs(10).empty());
}

// The server of the outage tests, stopped under the workstation and started again.
class LedgerThroughOdbcOutage : public LedgerThroughOdbc {
protected:
    LedgerThroughOdbcOutage() : LedgerThroughOdbc(testing::outageServerDir()) {}
    void server(const std::string& action) {
        const std::string command = std::string(TARNIS_PG_SERVER) + " " + action + " " + serverDir_;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        stopped_ = action == "stop";
    }
    void TearDown() override {
        if (stopped_) server("restart");
    }
    bool stopped_ = false;
};

TEST_F(LedgerThroughOdbcOutage, NothingIssuedWhileDownNoDuplicateAfter) {
    const Run before = runOdbc({connectionString(password_), "issue", "s", "u", "before", "2"});
    ASSERT_EQ(before.status, 0) << before.err;
    server("stop");
    const Run during = runOdbc({connectionString(password_), "issue", "s", "u", "during"});
    EXPECT_EQ(during.status, 1);
    EXPECT_EQ(during.out, "");
    EXPECT_THAT(during.err, HasSubstr("error: connect to the job ledger: [08001]"));
    server("restart");
    const Run after = runOdbc({connectionString(password_), "issue", "s", "u", "after", "2"});
    ASSERT_EQ(after.status, 0) << after.err;

    std::set<long long> issued;
    for (const std::string& out : {before.out, after.out}) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) issued.insert(std::stoll(line));
    }
    EXPECT_EQ(issued.size(), 4u);
    Ledger ledger(database_.url());
    EXPECT_EQ(rowNumbers(ledger), issued);
}

}  // namespace
}  // namespace tarnis::ledger
