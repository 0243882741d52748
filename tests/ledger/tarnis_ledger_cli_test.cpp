// The program `tarnis` with the job ledger, run as its users run it: several `tarnis qr` at once,
// the server stopped under it, job files recorded by `cut` and `run`, and the operator's verbs.
#include <gmock/gmock.h>
#include <pwd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>

#include "issuer_process.h"

namespace tarnis::ledger {
namespace {

using ::testing::AllOf;
using testing::DoneFile;
using ::testing::HasSubstr;
using testing::interruptIssuers;
using testing::Issuer;
using ::testing::Not;
using testing::PrintedAroundOutage;
using testing::readFile;
using testing::rowNumbers;
using testing::ScratchDatabase;
using testing::ScratchFolder;
using testing::Tally;

// The build must define both macros. Most tests change a copy made by copyOfDemo; where `run` is
// given the demo sheet itself, its results go under --out.
const std::string kTarnis = TARNIS_PROGRAM;
const std::string kDemoSheet = TARNIS_DEMO_SHEET;

// The status starts at -1, so an Outcome that was never filled in cannot pass for a successful
// exit.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// One run of `tarnis`, with TARNIS_LEDGER taken out of the environment unless `ledgerVariable`
// gives it a value.
Outcome tarnis(const std::vector<std::string>& arguments, const std::string& folder,
               const std::optional<std::string>& ledgerVariable = std::nullopt) {
    // The variable is set in the test's own process because the program inherits its environment
    // from there. That has to happen before the Issuer below starts it, and the variable is
    // cleared again afterwards so that processes started later do not see this ledger.
    if (ledgerVariable)
        ::setenv("TARNIS_LEDGER", ledgerVariable->c_str(), 1);
    else
        ::unsetenv("TARNIS_LEDGER");
    // Each run gets an index of its own: 1000, 1001 and so on. The tests that start an Issuer
    // directly pass 0 to 7, so the two ranges do not meet.
    static int runs = 0;
    Issuer process(folder, arguments, 1000 + runs++, kTarnis);
    Outcome run;
    // The wait comes first, so that output and errors are read once the program has ended and are
    // complete.
    run.status = process.wait();
    run.out = process.output();
    run.err = process.errors();
    ::unsetenv("TARNIS_LEDGER");
    return run;
}

std::string copyOfDemo(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // program is given the path. Binary mode keeps the copy byte for byte, which the comparisons
    // with the demo sheet rely on.
    std::ofstream(path, std::ios::binary) << readFile(kDemoSheet);
    return path;
}

// Takes the checksum from the system's own tool, so that the value in the ledger is compared with
// one that `tarnis` did not calculate.
std::string sha256sum(const std::string& path) {
    const std::string command = "sha256sum '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    // The tool prints 64 hex digits and then the file's name. Only the digits are read, and the
    // 65th byte stays zero to end the string. A shorter read fails the expectation.
    char digits[65] = {};
    EXPECT_EQ(std::fread(digits, 1, 64, pipe.get()), 64u);
    return digits;
}

// Returns the numbers in the order printed, with repeats kept. The pattern needs a colon before
// the words and digits after them: ": job number 50000001" gives 50000001, while the refusals "no
// job number issued" and "never issued job number 50000043" give nothing.
std::vector<long long> jobNumbersPrinted(const std::string& output) {
    static const std::regex line(": job number ([0-9]+)");
    std::vector<long long> numbers;
    for (std::sregex_iterator match(output.begin(), output.end(), line), end; match != end; ++match)
        numbers.push_back(std::stoll((*match)[1]));
    return numbers;
}

// Makes the schema through the library and without a counter file, so the first number issued is
// 50000001; several tests below depend on that value.
std::string ledgerFor(const ScratchDatabase& database) {
    Ledger(database.url()).init();
    return database.url();
}

TEST(TarnisLedger, QrProcessesAtOnceIssueDistinctNumbersEachARow) {
    constexpr int kProcesses = 8;
    constexpr int kRunsEach = 10;
    const ScratchDatabase database;
    const std::string url = ledgerFor(database);
    const ScratchFolder scratch;

    std::vector<std::unique_ptr<Issuer>> processes;
    std::vector<std::string> sheets;
    // All processes are started before the first wait, so that their runs overlap. With `sh -c`
    // the words after the script become $0, $1 and $2: the program, the sheet and the URL reach it
    // as arguments and are not parsed as shell code. `|| exit 1` ends the loop at the first
    // refused run, which the exit status then shows.
    for (int i = 0; i < kProcesses; ++i) {
        sheets.push_back(copyOfDemo(scratch.path(), "sheet-" + std::to_string(i) + ".svg"));
        // Each process runs `tarnis qr` on its own copy of the sheet, again and again.
        processes.push_back(std::make_unique<Issuer>(
            scratch.path(),
            std::vector<std::string>{"-c",
                                     "for i in $(seq " + std::to_string(kRunsEach) +
                                         "); do \"$0\" qr \"$1\" --ledger \"$2\" || exit 1; done",
                                     kTarnis, sheets.back(), url},
            i, "/bin/sh"));
    }
    Tally tally;
    Ledger ledger(url);
    for (int i = 0; i < kProcesses; ++i) {
        ASSERT_EQ(processes[i]->wait(), 0) << processes[i]->errors();
        const std::vector<long long> numbers = jobNumbersPrinted(processes[i]->output());
        // This has to stop the test on a wrong count, because numbers.back() below needs at least
        // one number.
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kRunsEach));
        tally.add(numbers);
        // The sheet carries the last number its process printed, and the ledger knows the sheet.
        EXPECT_THAT(readFile(sheets[i]), HasSubstr("二维码:" + std::to_string(numbers.back())));
        const std::optional<JobRow> row = ledger.job(numbers.back());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->sheet, sheets[i]);
        EXPECT_FALSE(row->station.empty());
        // The expected name is looked up from the effective user id, so it does not depend on a
        // variable such as USER being set.
        EXPECT_EQ(row->user, ::getpwuid(::geteuid())->pw_name);
        // `qr` only issues the number. The job file's columns stay empty until `cut` or `run`
        // records a file.
        EXPECT_FALSE(row->jobFile);
    }
    // 8 processes x 10 runs make 80 numbers.
    EXPECT_EQ(tally.printed.size(), static_cast<std::size_t>(kProcesses * kRunsEach));
    tally.expectEachOnceWithItsRow(ledger);
    tally.printFigures("tarnis qr: " + std::to_string(kProcesses) + " processes x " +
                           std::to_string(kRunsEach) + " runs",
                       ledger);
}

// The outage tests stop and start a server of their own, which CTest started and stops at the end.
class TarnisLedgerOutage : public ::testing::Test {
protected:
    // As a member it outlives the locals of the test body, so a ScratchDatabase made on its
    // directory is destroyed while this object still exists.
    testing::OutageServer server_;
};

// The same `qr` command is run before, during and after the stop. Exactly two numbers may come of
// it, each with its row, and the refused run may leave no trace in the sheet.
TEST_F(TarnisLedgerOutage, NothingIssuedOrRecordedWhileDownNoDuplicateAfter) {
    const ScratchDatabase database(server_.dir());
    // The test server trusts its superuser over the socket: the password is never checked, but
    // it must never be shown either.
    const std::string url = ledgerFor(database) + "&password=sesame-k7q";
    const ScratchFolder scratch;
    const std::string sheet = copyOfDemo(scratch.path(), "sheet.svg");
    // The sheet is cut further down. Each sheet that this file passes to `cut` has been through
    // `marks` or was written by `run`.
    ASSERT_EQ(tarnis({"marks", sheet}, scratch.path()).status, 0);

    Tally tally;
    Outcome before = tarnis({"qr", sheet, "--ledger", url}, scratch.path());
    ASSERT_EQ(before.status, 0) << before.err;
    // at(0) throws when no number was printed, which fails the test here instead of reading past
    // an empty vector.
    tally.add(jobNumbersPrinted(before.out).at(0));
    // Taken after the first `qr`, so these bytes already carry a job number. The refused run must
    // leave that number in place.
    const std::string sheetBefore = readFile(sheet);

    server_.stop();
    const Outcome during = tarnis({"qr", sheet, "--ledger", url}, scratch.path());
    EXPECT_EQ(during.status, 1);
    EXPECT_THAT(during.err, AllOf(HasSubstr("tarnis qr: cannot reach the job ledger (database"),
                                  HasSubstr("no job number issued"), Not(HasSubstr("sesame"))));
    // The whole refusal has to fit on one line, however many lines the database library's own
    // message has.
    EXPECT_EQ(std::count(during.err.begin(), during.err.end(), '\n'), 1) << during.err;
    EXPECT_EQ(during.out, "");
    EXPECT_EQ(readFile(sheet), sheetBefore);
    std::printf("[ outage   ] tarnis qr while down: exit %d, %s", during.status,
                during.err.c_str());

    // A job cut while the ledger is down is written, and said not to be recorded.
    const std::string job = scratch.path() + "/job.plt";
    // Cutting uses the number already on the sheet and needs the ledger only to record the result.
    // That is why the job file exists although the exit status is 1.
    const Outcome cutDuring = tarnis({"cut", sheet, "-o", job, "--ledger", url}, scratch.path());
    EXPECT_EQ(cutDuring.status, 1);
    EXPECT_THAT(cutDuring.err,
                AllOf(HasSubstr(job + " is written but not recorded"),
                      HasSubstr("(record it with `tarnis cut " + sheet + " -o " + job + "`)"),
                      Not(HasSubstr("sesame"))));
    EXPECT_FALSE(readFile(job).empty());

    server_.restart();
    const Outcome after = tarnis({"qr", sheet, "--ledger", url}, scratch.path());
    ASSERT_EQ(after.status, 0) << after.err;
    tally.add(jobNumbersPrinted(after.out).at(0));
    EXPECT_EQ(tally.printed.size(), 2u);
    // Made after the restart, so it holds no connection from before the stop. It uses the URL
    // without the password.
    Ledger ledger(database.url());
    tally.expectEachOnceWithItsRow(ledger);
    // Cutting again records the job, now of the sheet's new number.
    const Outcome cutAfter =
        tarnis({"cut", sheet, "-o", job, "--ledger", url, "--force"}, scratch.path());
    // job.plt is still there from the cut during the outage, so this cut passes --force; the cuts
    // to new paths in this file do without it.
    ASSERT_EQ(cutAfter.status, 0) << cutAfter.err;
    // rbegin() gives the later of the two numbers, the one issued after the restart and now on the
    // sheet. Both optionals are checked before they are dereferenced.
    const std::optional<JobRow> row = ledger.job(*tally.printed.rbegin());
    ASSERT_TRUE(row && row->jobSha256);
    EXPECT_EQ(*row->jobSha256, sha256sum(job));
}

TEST_F(TarnisLedgerOutage, QrProcessesThroughAnOutage) {
    constexpr int kProcesses = 4;
    const ScratchDatabase database(server_.dir());
    const std::string url = ledgerFor(database);
    const ScratchFolder scratch;
    const DoneFile done(scratch.path() +
                        "/done");  // destroyed first: the loops end before the wait
    // Each process runs `tarnis qr` on its own sheet until told to stop; a refused run prints
    // whether the sheet was left as it was, and the message.
    const std::string loop =
        "while [ ! -e \"$3\" ]; do cp \"$1\" \"$1.before\";"
        " \"$0\" qr \"$1\" --ledger \"$2\" 2>\"$1.err\" && continue;"
        " if cmp -s \"$1\" \"$1.before\"; then kept=kept; else kept=changed; fi;"
        " echo \"refused $kept $(cat \"$1.err\")\"; done";
    // Each round saves the sheet as ".before" and sends the program's errors to ".err". A success
    // goes straight to the next round. A refusal is echoed to standard output, so numbers and
    // refusals arrive in one stream. Refused runs do not end the loop, and its exit status is
    // still 0 once the file named by $3 exists.
    std::vector<std::unique_ptr<Issuer>> processes;
    for (int i = 0; i < kProcesses; ++i)
        processes.push_back(std::make_unique<Issuer>(
            scratch.path(),
            std::vector<std::string>{
                "-c", loop, kTarnis,
                copyOfDemo(scratch.path(), "sheet-" + std::to_string(i) + ".svg"), url,
                done.path()},
            i, "/bin/sh"));
    // Counts the numbers printed so far by each process. It is called while the loops are still
    // running, so it reads output that is still growing.
    const auto printedBy = [&] {
        std::vector<std::size_t> counts;
        for (const auto& process : processes)
            counts.push_back(jobNumbersPrinted(process->output()).size());
        return counts;
    };
    const PrintedAroundOutage printed = interruptIssuers(server_, printedBy, 3);
    // The loops end only when this file exists, so it must be made before the waits below, which
    // would otherwise never return.
    done.touch();

    Tally tally;
    std::size_t refusals = 0;
    for (const auto& process : processes) {
        EXPECT_EQ(process->wait(), 0) << process->errors();
        const std::string output = process->output();
        tally.add(jobNumbersPrinted(output));
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            // The other lines are what `qr` itself printed. A refusal contributes no number to the
            // tally, because its text has no digits after "job number".
            if (line.rfind("refused ", 0) != 0) continue;
            ++refusals;
            EXPECT_THAT(line, AllOf(HasSubstr("refused kept tarnis qr: "),
                                    HasSubstr("no job number issued")));
        }
    }
    // The two snapshots hold one count per process. Equal vectors mean that no process gained a
    // number between the stop and the restart.
    EXPECT_EQ(printed.atStop, printed.beforeRestart)
        << "numbers were printed while the server was down";
    // Without a single refusal the runs would have missed the outage, and the checks in the loop
    // above would have passed without testing anything.
    EXPECT_GT(refusals, 0u);
    Ledger ledger(url);
    tally.expectEachOnceWithItsRow(ledger);
    tally.printFigures("outage: tarnis qr, " + std::to_string(kProcesses) +
                           " processes through a 2.5 s outage, " + std::to_string(refusals) +
                           " runs refused while down (each sheet kept)",
                       ledger);
}

// A row with the file's name, size and checksum for every job file written, and the same bytes
// as a job whose number came from a counter file.
TEST(TarnisLedger, CutAndRunRecordEveryJobFileWithItsChecksum) {
    const ScratchDatabase database;
    const ScratchFolder scratch;
    const std::string counter = scratch.path() + "/MyPlugin.ini";
    // The counter holds the last number used. `ledger init` starts the ledger after it, at
    // 50000042, and leaves the file as it is, so the later `run --counter` also arrives at
    // 50000042. Only with equal numbers can the two results be compared byte for byte.
    std::ofstream(counter) << "[TARNISAIOP]\nQRCODE=50000041\n";
    const Outcome init = tarnis(
        {"ledger", "init", "--ledger", database.url(), "--counter", counter}, scratch.path());
    ASSERT_EQ(init.status, 0) << init.err;
    const std::string url = database.url();
    Ledger ledger(url);

    // `run` from the ledger and from the counter file: the same number, the same bytes.
    for (const char* folder : {"/ledger", "/counter"})
        ASSERT_EQ(std::system(("mkdir " + scratch.path() + folder).c_str()), 0);
    const Outcome fromLedger = tarnis(
        {"run", kDemoSheet, "--out", scratch.path() + "/ledger", "--ledger", url}, scratch.path());
    ASSERT_EQ(fromLedger.status, 0) << fromLedger.err;
    const Outcome fromCounter =
        tarnis({"run", kDemoSheet, "--out", scratch.path() + "/counter", "--counter", counter},
               scratch.path());
    ASSERT_EQ(fromCounter.status, 0) << fromCounter.err;
    // (The PDF carries the time it was made, so it is not compared.)
    for (const char* name : {"/50000042.plt", "/sticker-sheet.svg"})
        EXPECT_TRUE(readFile(scratch.path() + "/ledger" + name) ==
                    readFile(scratch.path() + "/counter" + name))
            << name;

    // This is the sheet that `run` wrote, with 50000042 already on it. Cutting it takes no new
    // number and records onto the same row.
    const std::string sheet = scratch.path() + "/ledger/sticker-sheet.svg";
    const std::string cutJob = scratch.path() + "/cut-again.plt";
    const Outcome cut = tarnis({"cut", sheet, "-o", cutJob, "--ledger", url}, scratch.path());
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_THAT(cut.out, HasSubstr("recorded in the job ledger as job 50000042"));

    const std::string runJob = scratch.path() + "/ledger/50000042.plt";
    EXPECT_EQ(readFile(runJob), readFile(cutJob));
    const std::optional<JobRow> row = ledger.job(50000042);
    ASSERT_TRUE(row && row->jobFile && row->jobSize && row->jobSha256);
    // The later job file replaces the earlier one in the row.
    EXPECT_EQ(*row->jobFile, cutJob);
    EXPECT_EQ(*row->jobSize, static_cast<long long>(readFile(cutJob).size()));
    EXPECT_EQ(*row->jobSha256, sha256sum(cutJob));
    // Still one row: `cut` updated the row that `run` had made, and the run with the counter file
    // added none.
    EXPECT_EQ(rowNumbers(ledger), std::set<long long>{50000042});

    // A sheet without a QR layer has nothing to record; one whose number the ledger never issued
    // keeps its job file and says why it is not recorded.
    const std::string unnumbered = copyOfDemo(scratch.path(), "unnumbered.svg");
    ASSERT_EQ(tarnis({"marks", unnumbered}, scratch.path()).status, 0);
    const Outcome plain = tarnis(
        {"cut", unnumbered, "-o", scratch.path() + "/plain.plt", "--ledger", url}, scratch.path());
    // Having no number is not an error, even with a ledger named: the cut succeeds and does not
    // mention recording.
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_THAT(plain.out, Not(HasSubstr("recorded")));
    const std::string foreign = scratch.path() + "/counter/sticker-sheet.svg";
    const std::string foreignJob = scratch.path() + "/foreign.plt";
    // The counter stands at 50000042 after `run`, so this `qr` puts 50000043 on the sheet. The
    // ledger has issued only 50000042, so it has no row for the new number.
    ASSERT_EQ(tarnis({"qr", foreign, "--counter", counter}, scratch.path()).status, 0);
    const Outcome notIssued =
        tarnis({"cut", foreign, "-o", foreignJob, "--ledger", url}, scratch.path());
    EXPECT_EQ(notIssued.status, 1);
    EXPECT_THAT(notIssued.err, AllOf(HasSubstr("is written but not recorded"),
                                     HasSubstr("never issued job number 50000043")));
    EXPECT_FALSE(readFile(foreignJob).empty());
    // The failed recording must not have created a row for 50000043.
    EXPECT_EQ(rowNumbers(ledger), std::set<long long>{50000042});
}

TEST(TarnisLedger, JobsListsRecentJobsAndShowsOneEscaped) {
    const ScratchDatabase database;
    const std::string url = ledgerFor(database);
    const ScratchFolder scratch;
    // A sheet's name may hold a line break and a terminal's escape sequence.
    const std::string tricky = copyOfDemo(scratch.path(), "two\nlines\x1b[2J.svg");
    const std::string plain = copyOfDemo(scratch.path(), "plain.svg");
    ASSERT_EQ(tarnis({"marks", plain}, scratch.path()).status, 0);
    // The order of the `qr` runs fixes the numbers used below: 50000001 for the tricky name,
    // 50000002 for the plain one and 50000003 for the Latin-1 one.
    ASSERT_EQ(tarnis({"qr", tricky, "--ledger", url}, scratch.path()).status, 0);
    ASSERT_EQ(tarnis({"qr", plain, "--ledger", url}, scratch.path()).status, 0);
    ASSERT_EQ(
        tarnis({"cut", plain, "-o", scratch.path() + "/job.plt", "--ledger", url}, scratch.path())
            .status,
        0);
    // A file name need not be UTF-8; the ledger's text is: the other bytes are escaped.
    const std::string latin1 = copyOfDemo(scratch.path(), "caf\xe9.svg");
    ASSERT_EQ(tarnis({"qr", latin1, "--ledger", url}, scratch.path()).status, 0);

    const Outcome list = tarnis({"jobs", "--ledger", url}, scratch.path());
    ASSERT_EQ(list.status, 0) << list.err;
    // One heading and three jobs make four lines. A line break printed raw from the tricky name
    // would make a fifth.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 4) << list.out;
    EXPECT_THAT(list.out, AllOf(HasSubstr("NUMBER"), HasSubstr("50000002"), HasSubstr("job.plt"),
                                HasSubstr("two\\nlines\\x1b[2J.svg"), HasSubstr("caf\\xe9.svg"),
                                Not(HasSubstr("\x1b"))));
    EXPECT_LT(list.out.find("50000002"), list.out.find("50000001"));  // newest first
    const Outcome one = tarnis({"jobs", "--limit", "1", "--ledger", url}, scratch.path());
    // The heading is not counted in the limit: one job gives two lines.
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 2) << one.out;

    const Outcome job = tarnis({"jobs", "50000002", "--ledger", url}, scratch.path());
    ASSERT_EQ(job.status, 0) << job.err;
    const std::string file = scratch.path() + "/job.plt";
    // Values the test can work out are compared in full. The times are matched only by the first
    // two digits of the year, and the station and user only by their labels.
    for (const std::string& field :
         {std::string("number:       50000002"), "sheet:        " + plain, "job file:     " + file,
          "size:         " + std::to_string(readFile(file).size()) + " bytes",
          "sha256:       " + sha256sum(file), std::string("station:"), std::string("user:"),
          std::string("issued:       20"), std::string("recorded:     20")})
        EXPECT_THAT(job.out, HasSubstr(field));
    // This sheet was numbered but never cut, so its row has no job file.
    const Outcome unwritten = tarnis({"jobs", "50000001", "--ledger", url}, scratch.path());
    EXPECT_THAT(unwritten.out, AllOf(HasSubstr("job file:     none recorded"),
                                     HasSubstr("two\\nlines\\x1b[2J.svg"), Not(HasSubstr("\x1b"))));

    const Outcome unknown = tarnis({"jobs", "50000099", "--ledger", url}, scratch.path());
    EXPECT_EQ(unknown.status, 1);
    EXPECT_THAT(unknown.err, HasSubstr("has no job number 50000099"));
}

TEST(TarnisLedger, LedgerInitTwiceStartsAfterTheCountersAndNeverMovesBack) {
    const ScratchDatabase database;
    const ScratchFolder scratch;
    const std::string a = scratch.path() + "/a.ini", b = scratch.path() + "/b.ini";
    // The highest counter decides, not the last one given: from 50000120 and 50000007 the next
    // number is 50000121.
    std::ofstream(a) << "[TARNISAIOP]\nQRCODE=50000120\n";
    std::ofstream(b) << "[TARNISAIOP]\nQRCODE=50000007\n";
    const std::vector<std::string> init = {"ledger",    "init", "--ledger",  database.url(),
                                           "--counter", a,      "--counter", b};
    const Outcome first = tarnis(init, scratch.path());
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.out, AllOf(HasSubstr("schema version 2 (made now)"),
                                 HasSubstr("next job number 50000121")));
    const std::string sheet = copyOfDemo(scratch.path(), "sheet.svg");
    ASSERT_EQ(tarnis({"qr", sheet, "--ledger", database.url()}, scratch.path()).status, 0);
    // The counter files still say 50000120, but `qr` has meanwhile taken 50000121. Starting from
    // the counters again would issue that number twice, so the second init has to report 50000122.
    const Outcome second = tarnis(init, scratch.path());
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(second.out, AllOf(HasSubstr("schema version 2 (already up to date)"),
                                  HasSubstr("next job number 50000122")));
}

TEST(TarnisLedger, LedgerFromTheEnvironment) {
    const ScratchDatabase database;
    const std::string url = ledgerFor(database);
    const ScratchFolder scratch;
    const std::string sheet = copyOfDemo(scratch.path(), "sheet.svg");
    const Outcome qr = tarnis({"qr", sheet}, scratch.path(), url);
    ASSERT_EQ(qr.status, 0) << qr.err;
    EXPECT_THAT(qr.out, HasSubstr("job number 50000001"));
    Ledger ledger(url);
    EXPECT_EQ(rowNumbers(ledger), std::set<long long>{50000001});
    EXPECT_THAT(tarnis({"jobs"}, scratch.path(), url).out, HasSubstr(sheet));
    // --ledger wins over the environment.
    EXPECT_EQ(tarnis({"jobs", "--ledger", url}, scratch.path(), "service=nonesuch").status, 0);
}

// libpq's connection service file is the ledger's settings file: no settings of our own.
TEST(TarnisLedger, LedgerFromTheServiceFile) {
    const ScratchDatabase database;
    // The URL is not kept: the call is here for the schema, and the program must find the database
    // through the service file alone.
    ledgerFor(database);
    const ScratchFolder scratch;
    const std::string services = scratch.path() + "/pg_service.conf";
    // The section name is what "service=shop" refers to. PGSERVICEFILE, set below, tells libpq
    // where the file is, and it has to stay set until the last run of this test.
    std::ofstream(services) << "[shop]\nhost=" << testing::serverDir()
                            << "/pg/socket\nport=" << testing::serverPort(testing::serverDir())
                            << "\ndbname=" << database.name() << "\nuser=tarnis_test\n";
    ::setenv("PGSERVICEFILE", services.c_str(), 1);
    const std::string sheet = copyOfDemo(scratch.path(), "sheet.svg");
    const Outcome qr = tarnis({"qr", sheet}, scratch.path(), "service=shop");
    ASSERT_EQ(qr.status, 0) << qr.err;
    EXPECT_THAT(qr.out, HasSubstr("job number 50000001"));
    const Outcome init = tarnis({"ledger", "init", "--ledger", "service=shop"}, scratch.path());
    // The command line names only the service, so the database and socket in this message must
    // have come from the file.
    EXPECT_THAT(init.out,
                AllOf(HasSubstr("(database \"" + database.name() + "\" on the socket in "),
                      HasSubstr("next job number 50000002")));
    // The file is found but has no such section. That is a failure at run time with status 1, not
    // a bad command line with status 2.
    const Outcome missing = tarnis({"jobs", "--ledger", "service=elsewhere"}, scratch.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("service \"elsewhere\" not found"));
    ::unsetenv("PGSERVICEFILE");
}

// Command lines that would mix the ledger's numbers with a counter's, or ask nothing sensible.
TEST(TarnisLedger, CommandLinesRefused) {
    const ScratchFolder scratch;
    const std::string sheet = copyOfDemo(scratch.path(), "sheet.svg");
    // The test never creates this file. If a refused command had taken a number from it or written
    // one, it would no longer read as empty at the end.
    const std::string counter = scratch.path() + "/c.ini";
    // Nothing answers at this address. A command that tried to connect before checking its
    // arguments would fail with another message, so the expected refusals show that the check
    // comes first.
    const std::string url = "postgresql:///nowhere?host=/nonexistent";
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> environment;
        std::string message;
    };
    // An empty second field leaves TARNIS_LEDGER unset. Only the third case sets it, to show that
    // a counter on the command line is refused, not quietly preferred, when the environment names
    // a ledger.
    const Case cases[] = {
        {{"qr", sheet, "--ledger", url, "--counter", counter}, {}, "exclude each other"},
        {{"run", sheet, "--out", scratch.path(), "--counter", counter, "--ledger", url},
         {},
         "exclude each other"},
        {{"qr", sheet, "--counter", counter}, url, "while TARNIS_LEDGER names a job ledger"},
        {{"jobs"}, {}, "no job ledger"},
        {{"ledger", "init"}, {}, "no job ledger"},
        {{"jobs", "12x", "--ledger", url}, {}, "a job number is a whole number"},
        {{"jobs", "--limit", "0", "--ledger", url}, {}, "--limit is a whole number"},
        {{"ledger", "drop", "--ledger", url}, {}, "unknown ledger command"},
        {{"qr", sheet, "--ledger", ""}, {}, "value is empty"},
    };
    for (const Case& c : cases) {
        const Outcome run = tarnis(c.arguments, scratch.path(), c.environment);
        // Status 2 marks a command line that was refused, as opposed to the 1 of a ledger that
        // failed or refused.
        EXPECT_EQ(run.status, 2) << c.arguments[0] << " " << c.message << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
    // Nothing was issued anywhere: neither counter file nor sheet was touched.
    EXPECT_EQ(readFile(counter), "");
    // A number written by one of the refused `qr` or `run` commands would make the copy differ
    // from the demo sheet.
    EXPECT_EQ(readFile(sheet), readFile(kDemoSheet));
}

}  // namespace
}  // namespace tarnis::ledger
