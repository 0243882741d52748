// The plug-in with the job ledger as a workstation runs it: MyPlugin.aip in the host simulator
// under Wine, its settings file naming the test run's own PostgreSQL server, Q and S pressed as an
// operator presses them.
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "issuer_process.h"

namespace tarnis::ledger {
namespace {

namespace fs = std::filesystem;
using testing::execute;
using ::testing::HasSubstr;
using testing::Issuer;
using testing::randomToken;
using testing::readFile;
using testing::rowNumbers;
using testing::ScratchDatabase;
using testing::ScratchFolder;
using testing::Tally;

// These paths lie in one Wine prefix that outlives a test, unlike the scratch folder, so tests
// running side by side would overwrite each other's settings file. It is also why the tests remove
// the settings and job files they leave behind.
const fs::path kPrefix = TARNIS_WINE_PREFIX;
const fs::path kPublicDocuments = kPrefix / "drive_c/users/Public/Documents";
const fs::path kSettingsFile = kPublicDocuments / "MyPlugin.ini";
const fs::path kJobFolder = kPublicDocuments / "TarnisCommonPlugin/QR Jobs";
// The same folder as kJobFolder, as a program inside the prefix names it: drive_c is C:. The two
// must change together, since the tests find the file through one and compare the ledger's
// recorded name with the other.
const std::string kJobFolderOnWindows =
    "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\QR Jobs\\";
// The counter holds the last number used, so a Q served from it prints 50000008. A session served
// by the ledger must leave 50000007 standing, which shows whether the counter was touched.
const std::string kCounterOnly = "[TARNISAIOP]\r\nQRCODE=50000007\r\n";

// Wine maps drive Z: to the Unix root, so the path must be absolute: "/tmp/a.json" becomes
// "Z:\tmp\a.json".
std::string windowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string lowerCase(std::string text) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast through unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Takes the checksum from the system's tool, so that the plug-in's own calculation is checked
// against an independent one. The path is put in single quotes because the job folder's name has a
// space.
std::string sha256sum(const fs::path& path) {
    const std::string command = "sha256sum '" + path.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    // Room for 64 hex digits and the terminator. The scan stops at the space before the file name,
    // and any failure leaves an empty string, which cannot equal a real checksum.
    char digest[65] = {};
    if (pipe == nullptr || std::fscanf(pipe, "%64s", digest) != 1) digest[0] = '\0';
    if (pipe != nullptr) ::pclose(pipe);
    return digest;
}

// The steps of one session: start-up, the panel, the presses (S's dialog saves under the name it
// proposes), shut-down.
std::string script(const std::vector<std::string>& presses) {
    std::string steps =
        "[{\"do\": \"startup\"}, {\"do\": \"notify\", \"type\": \"AI Application Started "
        "Notifier\"}, {\"do\": \"menu\", \"item\": \"Tarnis\"}";
    for (const std::string& button : presses) {
        // The answer is placed ahead of the press that opens the dialog. {"Q", "S"} thus gives
        // press Q, answer, press S between the menu step and the shut-down. Button names go into
        // the JSON unescaped, so they must hold no quotes or backslashes.
        if (button == "S") steps += ", {\"do\": \"answer save dialog\", \"with\": \"\"}";
        steps += ", {\"do\": \"press\", \"button\": \"" + button + "\"}";
    }
    return steps +
           ", {\"do\": \"notify\", \"type\": \"AI Application Shutdown Notifier\"}, {\"do\": "
           "\"shutdown\"}]\n";
}

// What a session left: the document, and what the operator was told.
struct Session {
    int status = -1;
    std::string log;
    std::string document;
    std::string messages;

    // The number on the QR layer's title; 0 when the sheet has no QR layer.
    long long printedNumber() const {
        std::smatch match;
        // The quotes are part of the pattern, so the title must be the whole JSON string:
        // "二维码:50000008" in quotes gives 50000008. Only the first match counts.
        static const std::regex title("\"二维码:([0-9]+)\"");
        return std::regex_search(document, match, title) ? std::stoll(match[1]) : 0;
    }
};

class PluginWithLedger : public ::testing::Test {
protected:
    explicit PluginWithLedger(const std::string& serverDir = testing::serverDir())
        : serverDir_(serverDir), database_(serverDir) {
        ::setenv("LC_ALL", "C.UTF-8", 1);
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor. The role has to exist before init, which is handed its name.
        EXPECT_EQ(execute(database_.admin().get(),
                          "CREATE ROLE " + role_ + " LOGIN PASSWORD '" + password_ + "'"),
                  "");
        Ledger(database_.url()).init({{}, role_});
        makePrefix();
        fs::create_directories(kJobFolder);
    }
    ~PluginWithLedger() override {
        // PostgreSQL refuses to drop a role that still owns objects or holds privileges, and DROP
        // OWNED works on the database it is run in. So it runs in the test's database first; the
        // role itself belongs to the whole server and can be dropped from "postgres".
        execute(database_.admin().get(), "DROP OWNED BY " + role_);
        const testing::Connection admin =
            testing::connect(testing::socketUrl(serverDir_, "postgres"));
        execute(admin.get(), "DROP ROLE " + role_);
        fs::remove(kSettingsFile);
    }

    // The prefix is made by its first program; the tests write into it before that.
    void makePrefix() {
        if (fs::exists(kPrefix / ".tarnis-ready")) return;
        // The probe gets no command: it is enough that some program has run in the prefix, so its
        // exit status is not looked at. This run takes a number from runs_, so the first session's
        // index is 0 or 1 depending on whether the prefix was already there.
        Issuer maker(scratch_.path(), {kPrefix.string(), TARNIS_LEDGER_PROBE}, runs_++,
                     TARNIS_WINE_RUN);
        maker.wait();
    }

    // Logs in as the role made for this test, not as the administrator, so the sessions also show
    // that the rights given by init are enough for issuing and recording.
    std::string connectionString() const {
        return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
               testing::serverPort(serverDir_) + ";Database=" + database_.name() + ";Uid=" + role_ +
               ";Pwd=" + password_ + ";";
    }
    void writeSettings(const std::string& text) {
        // Binary mode keeps the CR LF endings byte for byte, as later comparisons of the whole
        // file need. The temporary stream closes at the end of the statement, so the text is on
        // disk before a session starts.
        std::ofstream(kSettingsFile, std::ios::binary) << text;
    }
    std::string withLedger() const {
        return kCounterOnly + "LEDGER=" + connectionString() + "\r\n";
    }

    // Starts a session of hostsim with the plug-in of 2021; `document` is a document JSON file.
    std::unique_ptr<Issuer> startSession(const std::vector<std::string>& presses, int index,
                                         const std::string& document = TARNIS_SAMPLE_DOCUMENT) {
        const std::string folder = scratch_.path() + "/session-" + std::to_string(index);
        fs::create_directories(folder);
        std::ofstream(folder + "/script.json") << script(presses);
        return std::make_unique<Issuer>(
            scratch_.path(),
            std::vector<std::string>{
                kPrefix.string(), TARNIS_HOSTSIM, "--year", "2021", "--plugin",
                windowsPath(TARNIS_PLUGIN_2021), "--document", windowsPath(document), "--script",
                windowsPath(folder + "/script.json"), "--out", windowsPath(folder + "/out")},
            index, TARNIS_WINE_RUN);
    }
    Session finishSession(Issuer& run, int index) {
        const std::string out = scratch_.path() + "/session-" + std::to_string(index) + "/out";
        Session session;
        // Waiting comes first: the output and the files in the out folder are complete only once
        // the process has ended.
        session.status = run.wait();
        session.log = run.output() + run.errors();
        session.document = readFile(out + "/document.json");
        session.messages = readFile(out + "/messages.json");
        return session;
    }
    Session runSession(const std::vector<std::string>& presses,
                       const std::string& document = TARNIS_SAMPLE_DOCUMENT) {
        const int index = runs_++;
        const std::unique_ptr<Issuer> run = startSession(presses, index, document);
        return finishSession(*run, index);
    }
    std::string sessionDocumentFile(int index) const {
        return scratch_.path() + "/session-" + std::to_string(index) + "/out/document.json";
    }

    std::string serverDir_;
    ScratchDatabase database_;
    std::string role_ = "station_" + randomToken(10);
    std::string password_ = randomToken();
    ScratchFolder scratch_;
    int runs_ = 0;
};

TEST_F(PluginWithLedger, StationsAndServersIssueAtOnce) {
    writeSettings(withLedger());
    constexpr int kStations = 4;
    constexpr int kPressesEach = 3;
    constexpr int kNativeNumbers = 20;
    // Each station presses Q in sessions one after another, each printing the number it drew;
    // three server processes issue meanwhile.
    std::vector<std::unique_ptr<Issuer>> servers;
    for (int i = 0; i < 3; ++i)
        servers.push_back(std::make_unique<Issuer>(
            scratch_.path(),
            std::vector<std::string>{database_.url(), "server-" + std::to_string(i),
                                     std::to_string(kNativeNumbers)},
            1000 + i));
    Tally tally;
    for (int press = 0; press < kPressesEach; ++press) {
        std::vector<std::pair<int, std::unique_ptr<Issuer>>> stations;
        for (int s = 0; s < kStations; ++s) {
            const int index = runs_++;
            stations.emplace_back(index, startSession({"Q"}, index));
        }
        // A round ends only when its four sessions have, so at most four run at once and each
        // station's presses stay in sequence.
        for (auto& [index, run] : stations) {
            const Session session = finishSession(*run, index);
            EXPECT_EQ(session.status, 0) << session.log;
            EXPECT_EQ(session.messages, "[]\n");
            EXPECT_NE(session.printedNumber(), 0) << session.log;
            tally.add(session.printedNumber());
        }
    }
    for (const auto& server : servers) {
        EXPECT_EQ(server->wait(), 0) << server->errors();
        tally.add(server->numbers());
    }
    // 4 stations x 3 presses + 3 servers x 20 numbers = 72.
    EXPECT_EQ(tally.printed.size(),
              static_cast<size_t>(kStations * kPressesEach + 3 * kNativeNumbers));
    Ledger ledger(database_.url());
    tally.expectEachOnceWithItsRow(ledger);
    // The counter file is not the ledger's fall-back, nor touched by it.
    EXPECT_EQ(readFile(kSettingsFile), withLedger());
    tally.printFigures(std::to_string(kStations * kPressesEach) + " hostsim sessions (" +
                           std::to_string(kStations) + " at once) and 3 native x " +
                           std::to_string(kNativeNumbers),
                       ledger);
}

TEST_F(PluginWithLedger, SRecordsTheJobFileItWrote) {
    writeSettings(withLedger());
    // Read before runSession, which takes this value as the session's index and then advances it;
    // the session's document is found by it later.
    const int index = runs_;
    const Session session = runSession({"M", "Q", "S"});
    ASSERT_EQ(session.status, 0) << session.log;
    EXPECT_EQ(session.messages, "[]\n");
    const long long number = session.printedNumber();
    ASSERT_NE(number, 0);

    const fs::path job = kJobFolder / (std::to_string(number) + ".plt");
    ASSERT_TRUE(fs::exists(job));
    Ledger ledger(database_.url());
    const std::optional<JobRow> row = ledger.job(number);
    // The row is dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(row);
    // Windows names are compared without regard to case (Wine's dialog answers "C:\\users").
    EXPECT_EQ(lowerCase(row->jobFile.value_or("")),
              lowerCase(kJobFolderOnWindows + std::to_string(number) + ".plt"));
    EXPECT_EQ(row->jobSize, static_cast<long long>(fs::file_size(job)));
    EXPECT_EQ(row->jobSha256, sha256sum(job));
    EXPECT_NE(row->station, "");
    EXPECT_NE(row->user, "");

    // The same sheet with a number the ledger never issued (a counter file's): the job file is
    // written, and the operator is told that the ledger has no row for it.
    std::string foreign = readFile(sessionDocumentFile(index));
    const std::string title = "\"二维码:" + std::to_string(number) + "\"";
    // Without a match, replace would throw on the position npos.
    ASSERT_NE(foreign.find(title), std::string::npos);
    // Only the title changes, so the sheet stays as the first session left it apart from its
    // number.
    foreign.replace(foreign.find(title), title.size(), "\"二维码:50000099\"");
    const std::string foreignFile = scratch_.path() + "/foreign.json";
    std::ofstream(foreignFile, std::ios::binary) << foreign;
    const Session unknown = runSession({"S"}, foreignFile);
    EXPECT_EQ(unknown.status, 0) << unknown.log;
    EXPECT_THAT(unknown.messages,
                HasSubstr("job number 50000099 was not issued by the job ledger"));
    EXPECT_TRUE(fs::exists(kJobFolder / "50000099.plt"));
    EXPECT_FALSE(ledger.job(50000099));
    fs::remove(kJobFolder / "50000099.plt");
    fs::remove(job);
}

TEST_F(PluginWithLedger, WithoutTheKeyTheCounterFileIssues) {
    struct Case {
        const char* name;
        std::string settings;
        long long printed;
        std::string settingsAfter;
        const char* message;
    };
    // The value is 5004 characters long, "DSN=" and 5000 more.
    const std::string tooLong = "LEDGER=DSN=" + std::string(5000, 'x') + "\r\n";
    // An empty message stands for "[]", nothing told. The expected path has doubled backslashes in
    // the text itself, because messages.json escapes them. In the last case nothing may be printed
    // or counted: a setting that cannot be read whole must not be taken for a missing one.
    const std::vector<Case> cases = {
        {"no key", kCounterOnly, 50000008, "[TARNISAIOP]\r\nQRCODE=50000008\r\n", ""},
        {"empty key", kCounterOnly + "LEDGER=\r\n", 50000008,
         "[TARNISAIOP]\r\nQRCODE=50000008\r\nLEDGER=\r\n", ""},
        {"key too long to read", kCounterOnly + tooLong, 0, kCounterOnly + tooLong,
         "No job number was issued: the LEDGER setting in C:\\\\Users\\\\Public\\\\Documents\\\\"
         "MyPlugin.ini is too long to be read whole."},
    };
    for (const Case& c : cases) {
        // Puts the counter back to 50000007 for each case, so the cases do not depend on their
        // order.
        writeSettings(c.settings);
        const Session session = runSession({"Q"});
        EXPECT_EQ(session.status, 0) << c.name << ": " << session.log;
        EXPECT_EQ(session.printedNumber(), c.printed) << c.name;
        EXPECT_EQ(readFile(kSettingsFile), c.settingsAfter) << c.name;
        if (*c.message == '\0')
            EXPECT_EQ(session.messages, "[]\n") << c.name;
        else
            EXPECT_THAT(session.messages, HasSubstr(c.message)) << c.name;
    }
    EXPECT_TRUE(Ledger(database_.url()).jobs(10).empty());
}

// The server that the outage tests stop under the workstation and start again.
class PluginWithLedgerOutage : public PluginWithLedger {
protected:
    PluginWithLedgerOutage() : PluginWithLedger(testing::outageServerDir()) {}
    testing::OutageServer server_;
};

TEST_F(PluginWithLedgerOutage, NothingIssuedWhileDownNoDuplicateAfter) {
    writeSettings(withLedger());
    const int beforeIndex = runs_;
    const Session before = runSession({"M", "Q"});
    ASSERT_EQ(before.status, 0) << before.log;
    ASSERT_NE(before.printedNumber(), 0);

    server_.stop();
    const Session during = runSession({"Q"});
    EXPECT_EQ(during.status, 0) << during.log;
    // A fall-back to the counter file would have printed 50000008 here.
    EXPECT_EQ(during.printedNumber(), 0);
    EXPECT_THAT(
        during.messages,
        HasSubstr("No job number was issued: the job ledger could not be reached ([08001]"));
    // The password is part of the connection string, which an error text could easily carry along
    // to the operator.
    EXPECT_THAT(during.messages, ::testing::Not(HasSubstr(password_)));
    std::printf("[ outage   ] Q while the server is down told the operator: %s",
                during.messages.c_str());
    // S while the ledger is down: the job file is kept, the operator told it was not recorded.
    const Session saved = runSession({"S"}, sessionDocumentFile(beforeIndex));
    const fs::path job = kJobFolder / (std::to_string(before.printedNumber()) + ".plt");
    EXPECT_TRUE(fs::exists(job));
    EXPECT_THAT(saved.messages,
                HasSubstr("The cutting job was written, but the job ledger did not record it: the "
                          "job ledger could not be reached ([08001]"));
    EXPECT_EQ(readFile(kSettingsFile), withLedger());

    server_.restart();
    const Session after = runSession({"Q"});
    EXPECT_EQ(after.status, 0) << after.log;
    EXPECT_EQ(after.messages, "[]\n");
    ASSERT_NE(after.printedNumber(), 0);
    EXPECT_NE(after.printedNumber(), before.printedNumber());
    Ledger ledger(database_.url());
    // Exactly two rows: the press during the outage left none behind. The numbers need only
    // differ, not follow one another.
    EXPECT_EQ(rowNumbers(ledger),
              (std::set<long long>{before.printedNumber(), after.printedNumber()}));
    // The row from before the outage exists, but has no job size: the failed recording was not
    // made up for after the restart.
    EXPECT_FALSE(ledger.job(before.printedNumber())->jobSize);
    fs::remove(job);
}

}  // namespace
}  // namespace tarnis::ledger
