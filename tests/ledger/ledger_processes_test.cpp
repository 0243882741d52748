// Many processes issuing from one ledger at once: every number printed is distinct, every one of
// them is a row, and no row is a number nobody got.
#include <gmock/gmock.h>

#include "issuer_process.h"

namespace tarnis::ledger {
namespace {

using testing::Issuer;
using testing::ScratchDatabase;
using testing::ScratchFolder;
using testing::Tally;

TEST(LedgerProcesses, EightProcessesIssueDistinctNumbers) {
    constexpr int kProcesses = 8;
    constexpr int kNumbersEach = 50;
    const ScratchDatabase database;
    Ledger ledger(database.url());
    ledger.init();
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();

    std::vector<std::unique_ptr<Issuer>> issuers;
    for (int i = 0; i < kProcesses; ++i)
        issuers.push_back(std::make_unique<Issuer>(
            folder,
            std::vector<std::string>{database.url(), "station-" + std::to_string(i),
                                     std::to_string(kNumbersEach)},
            i));
    Tally tally;
    for (const auto& issuer : issuers) {
        EXPECT_EQ(issuer->wait(), 0) << issuer->errors();
        const std::vector<long long> numbers = issuer->numbers();
        EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kNumbersEach));
        // Each process sees its own numbers rise.
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
        tally.add(numbers);
    }
    EXPECT_EQ(tally.printed.size(), static_cast<std::size_t>(kProcesses * kNumbersEach));
    tally.expectEachOnceWithItsRow(ledger);
    // Nothing skipped: one sequence, no failed statement in between.
    ASSERT_FALSE(tally.printed.empty());
    EXPECT_EQ(*tally.printed.begin(), 50000001);
    EXPECT_EQ(*tally.printed.rbegin(), 50000000 + kProcesses * kNumbersEach);
    tally.printFigures(
        std::to_string(kProcesses) + " processes x " + std::to_string(kNumbersEach) + " numbers",
        ledger);
}

}  // namespace
}  // namespace tarnis::ledger
