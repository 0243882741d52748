// The plug-in's ledger calls (plugin/export/job_ledger.h) as the plug-in makes them: from a
// 64-bit Windows program under Wine through odbc32.dll (Wine's bridge to unixODBC) and the
// PostgreSQL ODBC driver, against the test run's own server; numbers stay distinct with native
// processes issuing at the same time.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "issuer_process.h"

namespace tarnis::ledger {
namespace {

using testing::execute;
using ::testing::HasSubstr;
using testing::Issuer;
using ::testing::Not;
using testing::randomToken;
using testing::ScratchDatabase;
using testing::ScratchFolder;
using testing::Tally;

// Wine's drive Z: is the Unix root.
std::string windowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Wine's console ends the Windows program's lines with "\r\n".
std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::string sha256sum(const std::string& path) {
    const std::string command = "sha256sum '" + path + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char digest[65] = {};
    if (pipe == nullptr || std::fscanf(pipe, "%64s", digest) != 1) digest[0] = '\0';
    if (pipe != nullptr) ::pclose(pipe);
    return digest;
}

// A database with the ledger's schema, and a station role of its own that logs in with a password
// and has only the station's rights.
class PluginLedgerCalls : public ::testing::Test {
protected:
    explicit PluginLedgerCalls(const std::string& serverDir = testing::serverDir())
        : serverDir_(serverDir), database_(serverDir) {
        // Wine turns the UTF-8 command line into UTF-16 by the locale's character set.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        EXPECT_EQ(execute(database_.admin().get(),
                          "CREATE ROLE " + role_ + " LOGIN PASSWORD '" + password_ + "'"),
                  "");
        Ledger(database_.url()).init({{}, role_});
    }
    ~PluginLedgerCalls() override {
        execute(database_.admin().get(), "DROP OWNED BY " + role_);
        const testing::Connection admin =
            testing::connect(testing::socketUrl(serverDir_, "postgres"));
        execute(admin.get(), "DROP ROLE " + role_);
    }

    // The password in braces, as a shop that has a ";" in it writes it.
    std::string connectionString(const std::string& password, const std::string& port = "") const {
        return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
               (port.empty() ? testing::serverPort(serverDir_) : port) +
               ";Database=" + database_.name() + ";Uid=" + role_ + ";Pwd={" + password + "};";
    }

    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    std::unique_ptr<Issuer> startProbe(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {TARNIS_WINE_PREFIX, TARNIS_LEDGER_PROBE});
        return std::make_unique<Issuer>(scratch_.path(), arguments, runs_++, TARNIS_WINE_RUN);
    }
    Run runProbe(std::vector<std::string> arguments) {
        const std::unique_ptr<Issuer> probe = startProbe(std::move(arguments));
        const int status = probe->wait();
        return {status, withoutCarriageReturns(probe->output()),
                withoutCarriageReturns(probe->errors())};
    }
    // The one number that the probe's `issue` or `issue-as` printed; 0 when it issued none.
    long long issueOne(std::vector<std::string> arguments) {
        const Run issued = runProbe(std::move(arguments));
        EXPECT_EQ(issued.status, 0) << issued.err;
        const long long number = issued.status == 0 ? std::stoll(issued.out) : 0;
        EXPECT_EQ(issued.out, std::to_string(number) + "\n");
        return number;
    }

    std::string serverDir_;
    ScratchDatabase database_;
    std::string role_ = "station_" + randomToken(10);
    std::string password_ = randomToken();
    ScratchFolder scratch_;
    int runs_ = 0;
};

TEST_F(PluginLedgerCalls, SettingsKeyReadWholeOrRefused) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::string longValue = "Driver={PostgreSQL Unicode};Server=" + std::string(5000, 'x');
    const std::vector<Case> cases = {
        {"no key", "[TARNISAIOP]\r\nQRCODE=50000007\r\n", "none \n"},
        {"empty value", "[TARNISAIOP]\r\nQRCODE=50000007\r\nLEDGER=\r\n", "none \n"},
        {"other section", "[OTHER]\r\nLEDGER=DSN=tarnis\r\n", "none \n"},
        {"data source", "[TARNISAIOP]\r\nQRCODE=50000007\r\nLEDGER=DSN=tarnis\r\n",
         "connection DSN=tarnis\n"},
        {"driver string",
         "[tarnisaiop]\r\nledger = Driver={PostgreSQL "
         "Unicode};Server=db;Database=tarnis_ledger;\r\n",
         "connection Driver={PostgreSQL Unicode};Server=db;Database=tarnis_ledger;\n"},
        {"too long to read whole", "[TARNISAIOP]\r\nLEDGER=" + longValue + "\r\n", "unreadable \n"},
    };
    for (const Case& c : cases) {
        const std::string file = scratch_.path() + "/MyPlugin.ini";
        std::ofstream(file, std::ios::binary) << c.text;
        const Run run = runProbe({"setting", windowsPath(file)});
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, c.expected) << c.name;
    }
}

// The station and user are this workstation's, or those given; the sheet as the host holds it.
TEST_F(PluginLedgerCalls, IssuesToTheStationUserAndSheetVerbatim) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> station;  // nothing: this workstation's, whatever it is
        std::optional<std::string> user;
    };
    const std::string sheet = "二维码:50000001 压痕层 x'); DROP TABLE tarnis_jobs; --";
    const std::vector<Case> cases = {
        {{"issue", connectionString(password_), sheet}, std::nullopt, std::nullopt},
        {{"issue-as", connectionString(password_), "designer-pc", "李 O'Neil", sheet},
         "designer-pc",
         "李 O'Neil"},
    };
    Ledger ledger(database_.url());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const long long number = issueOne(c.arguments);
        ASSERT_NE(number, 0);
        const std::optional<JobRow> row = ledger.job(number);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->sheet, sheet);
        if (c.station)
            EXPECT_EQ(row->station, *c.station);
        else
            EXPECT_NE(row->station, "");
        if (c.user)
            EXPECT_EQ(row->user, *c.user);
        else
            EXPECT_NE(row->user, "");
        EXPECT_FALSE(row->jobSize);
    }
}

// The job file's name, size and checksum, read from the file itself or as given; a later record
// replaces an earlier one. A number the ledger never issued (a counter file's) has no row.
TEST_F(PluginLedgerCalls, RecordsTheJobFileOnItsNumbersRow) {
    const long long number = issueOne({"issue", connectionString(password_), "sheet"});
    ASSERT_NE(number, 0);
    // A job file larger than one block of the checksum's reads.
    const std::string file = scratch_.path() + "/" + std::to_string(number) + ".plt";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 20000; ++i) out << "PU" << i << "," << 2 * i << ";PD" << i << ",0;\n";
    }
    const long long fileSize = static_cast<long long>(std::filesystem::file_size(file));
    const std::string fileSha256 = sha256sum(file);
    const std::string givenFile = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\QR Jobs\\" +
                                  std::to_string(number) + ".plt";
    const std::string givenSha256(64, 'c');

    struct Case {
        std::string command;
        std::vector<std::string> file;  // the arguments after the number
        std::string recorded;           // the file's name, as the row holds it
        long long size;
        std::string sha256;
    };
    const std::vector<Case> cases = {
        {"record", {windowsPath(file)}, windowsPath(file), fileSize, fileSha256},
        {"record-as", {givenFile, "3482911", givenSha256}, givenFile, 3482911, givenSha256},
    };
    Ledger ledger(database_.url());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto arguments = [&](const std::string& jobNumber) {
            std::vector<std::string> all = {c.command, connectionString(password_), jobNumber};
            all.insert(all.end(), c.file.begin(), c.file.end());
            return all;
        };
        const Run recorded = runProbe(arguments(std::to_string(number)));
        ASSERT_EQ(recorded.status, 0) << recorded.err;
        EXPECT_EQ(recorded.out, "recorded " + std::to_string(c.size) + " " + c.sha256 + "\n");
        const std::optional<JobRow> row = ledger.job(number);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->jobFile, c.recorded);
        EXPECT_EQ(row->jobSize, c.size);
        EXPECT_EQ(row->jobSha256, c.sha256);

        const Run unknown = runProbe(arguments("50000099"));
        EXPECT_EQ(unknown.status, 1);
        EXPECT_EQ(unknown.err, "never issued\n");
        EXPECT_FALSE(ledger.job(50000099));
    }
}

TEST_F(PluginLedgerCalls, WorkstationsAndServersIssueAtOnce) {
    constexpr int kEach = 3;
    constexpr int kWindowsNumbers = 10;
    constexpr int kNativeNumbers = 30;
    std::vector<std::unique_ptr<Issuer>> issuers;
    for (int i = 0; i < kEach; ++i) {
        issuers.push_back(
            startProbe({"issue", connectionString(password_), "sheet " + std::to_string(i),
                        std::to_string(kWindowsNumbers)}));
        issuers.push_back(std::make_unique<Issuer>(
            scratch_.path(),
            std::vector<std::string>{database_.url(), "native-" + std::to_string(i),
                                     std::to_string(kNativeNumbers)},
            200 + i));
    }
    Tally tally;
    for (const auto& issuer : issuers) {
        EXPECT_EQ(issuer->wait(), 0) << issuer->errors();
        tally.add(issuer->numbers());
    }
    EXPECT_EQ(tally.printed.size(),
              static_cast<std::size_t>(kEach * (kWindowsNumbers + kNativeNumbers)));
    Ledger ledger(database_.url());
    tally.expectEachOnceWithItsRow(ledger);
    tally.printFigures(std::to_string(kEach) + " Windows processes x " +
                           std::to_string(kWindowsNumbers) +
                           " numbers through ODBC under Wine and " + std::to_string(kEach) +
                           " native x " + std::to_string(kNativeNumbers),
                       ledger);
}

TEST_F(PluginLedgerCalls, RefusalsSayWhyWithoutThePassword) {
    struct Case {
        std::string connection;
        std::string hidden;
        const char* message;
    };
    // A wrong password that the driver's message could echo, ";" inside; and one written without
    // braces.
    const std::string wrong = "Wrong;" + randomToken(8);
    const std::string wrongPlain = "Wrong" + randomToken(8);
    const std::vector<Case> cases = {
        {connectionString(wrong), wrong, "password authentication failed for user"},
        {"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + testing::serverPort(serverDir_) +
             ";Database=" + database_.name() + ";Uid=" + role_ + ";Pwd=" + wrongPlain + ";",
         wrongPlain, "password authentication failed for user"},
        {connectionString(password_, "1"), password_, "Connection refused"},
        {"Driver={No Such Driver};Server=127.0.0.1;PWD=" + password_ + ";", password_,
         "Can't open lib 'No Such Driver'"},
        // The server names the database it does not have: here the password's own text.
        {"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + testing::serverPort(serverDir_) +
             ";Database=" + password_ + ";Uid=" + role_ + ";Password=" + password_ + ";",
         password_, "database \"***\" does not exist"},
    };
    for (const Case& refused : cases) {
        const Run run = runProbe({"issue", refused.connection, "sheet"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr("error: the job ledger could not be reached (["));
        EXPECT_THAT(run.err, HasSubstr(refused.message));
        EXPECT_THAT(run.err, Not(HasSubstr(refused.hidden)));
    }
    EXPECT_TRUE(Ledger(database_.url()).jobs(10).empty());
}

// The server that the outage tests stop under the workstation and start again.
class PluginLedgerCallsOutage : public PluginLedgerCalls {
protected:
    PluginLedgerCallsOutage() : PluginLedgerCalls(testing::outageServerDir()) {}
    testing::OutageServer server_;
};

TEST_F(PluginLedgerCallsOutage, NothingIssuedWhileDownNoDuplicateAfter) {
    const Run before = runProbe({"issue", connectionString(password_), "before", "2"});
    ASSERT_EQ(before.status, 0) << before.err;
    server_.stop();
    const Run during = runProbe({"issue", connectionString(password_), "during"});
    EXPECT_EQ(during.status, 1);
    EXPECT_EQ(during.out, "");
    EXPECT_THAT(during.err, HasSubstr("error: the job ledger could not be reached ([08001]"));
    server_.restart();
    const Run after = runProbe({"issue", connectionString(password_), "after", "2"});
    ASSERT_EQ(after.status, 0) << after.err;

    Tally tally;
    for (const std::string& out : {before.out, after.out}) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) tally.add(std::stoll(line));
    }
    EXPECT_EQ(tally.printed.size(), 4u);
    Ledger ledger(database_.url());
    tally.expectEachOnceWithItsRow(ledger);
}

}  // namespace
}  // namespace tarnis::ledger
