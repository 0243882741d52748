// The server going away under the ledger's users: nothing is issued while it is down, each user
// is told why in one line, and after it is back no number is issued twice.
#include <gmock/gmock.h>

#include "issuer_process.h"

namespace tarnis::ledger {
namespace {

using testing::DoneFile;
using ::testing::HasSubstr;
using testing::interruptIssuers;
using testing::Issuer;
using ::testing::Not;
using testing::PrintedAroundOutage;
using testing::ScratchDatabase;
using testing::ScratchFolder;
using testing::Tally;

// The outage tests stop and start a server of their own, which CTest started and stops at the end.
class LedgerOutage : public ::testing::Test {
protected:
    testing::OutageServer server_;
};

TEST_F(LedgerOutage, NothingIssuedWhileDownAndNoDuplicateAfter) {
    const ScratchDatabase database(server_.dir());
    Ledger ledger(database.url());
    ledger.init();
    Tally tally;
    for (int i = 0; i < 3; ++i) tally.add(ledger.issue("s", "u", "before"));

    server_.stop();
    const auto refused = [](const auto& call, const char* message) {
        try {
            call();
            ADD_FAILURE() << "issued with the server down";
        } catch (const LedgerError& error) {
            EXPECT_THAT(error.what(), HasSubstr(message));
            EXPECT_THAT(error.what(), Not(HasSubstr("\n")));
        }
    };
    // The open connection finds the server gone; a new one cannot reach it.
    refused([&] { ledger.issue("s", "u", "during"); },
            "lost the connection to the job ledger (database");
    refused([&] { ledger.issue("s", "u", "during"); }, "cannot reach the job ledger (database");
    refused([&] { Ledger(database.url()).issue("s", "u", "during"); },
            "cannot reach the job ledger (database");

    server_.restart();
    // The same object connects again by itself.
    for (int i = 0; i < 3; ++i) tally.add(ledger.issue("s", "u", "after"));
    EXPECT_EQ(tally.printed.size(), 6u);
    tally.expectEachOnceWithItsRow(ledger);
    for (const JobRow& row : ledger.jobs(10)) EXPECT_NE(row.sheet, "during");
}

TEST_F(LedgerOutage, ProcessesIssuingThroughAnOutage) {
    constexpr int kProcesses = 4;
    const ScratchDatabase database(server_.dir());
    Ledger(database.url()).init();
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();

    std::vector<std::unique_ptr<Issuer>> issuers;
    const DoneFile done(folder +
                        "/done");  // destroyed first: the issuers stop before they are waited for
    for (int i = 0; i < kProcesses; ++i)
        issuers.push_back(std::make_unique<Issuer>(
            folder,
            std::vector<std::string>{database.url(), "station-" + std::to_string(i), "--until",
                                     done.path()},
            i));
    const auto printedBy = [&] {
        std::vector<std::size_t> counts;
        for (const auto& issuer : issuers) counts.push_back(issuer->numbers().size());
        return counts;
    };
    const PrintedAroundOutage printed = interruptIssuers(server_, printedBy, 5);
    done.touch();

    Tally tally;
    std::size_t failures = 0;
    for (const auto& issuer : issuers) {
        EXPECT_EQ(issuer->wait(), 0);
        tally.add(issuer->numbers());
        const std::string errors = issuer->errors();
        std::istringstream lines(errors);
        for (std::string line; std::getline(lines, line);) {
            ++failures;
            EXPECT_THAT(line,
                        ::testing::AnyOf(HasSubstr("error: cannot reach the job ledger (database"),
                                         HasSubstr("error: lost the connection to the job ledger"),
                                         HasSubstr("error: the job ledger's server")));
        }
    }
    EXPECT_EQ(printed.atStop, printed.beforeRestart)
        << "numbers were printed while the server was down";
    EXPECT_GT(failures, 0u);
    Ledger ledger(database.url());
    tally.expectEachOnceWithItsRow(ledger);
    std::size_t down = 0;
    for (std::size_t count : printed.atStop) down += count;
    tally.printFigures("outage: " + std::to_string(kProcesses) + " processes, " +
                           std::to_string(down) + " numbers before the stop, " +
                           std::to_string(failures) + " failures while down",
                       ledger);
}

}  // namespace
}  // namespace tarnis::ledger
