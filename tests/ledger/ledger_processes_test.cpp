// Many processes issuing from one ledger at once: every number printed is distinct, every one of
// them is a row, and no row is a number nobody got.
#include <gmock/gmock.h>

#include "issuer_process.h"

namespace tarnis::ledger {
namespace {

using testing::Issuer;
using testing::rowNumbers;
using testing::ScratchDatabase;
using testing::ScratchFolder;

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
    std::multiset<long long> printed;
    for (const auto& issuer : issuers) {
        EXPECT_EQ(issuer->wait(), 0) << issuer->errors();
        const std::vector<long long> numbers = issuer->numbers();
        EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kNumbersEach));
        // Each process sees its own numbers rise.
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
        printed.insert(numbers.begin(), numbers.end());
    }
    const std::set<long long> distinct(printed.begin(), printed.end());
    EXPECT_EQ(printed.size(), static_cast<std::size_t>(kProcesses * kNumbersEach));
    EXPECT_EQ(distinct.size(), printed.size())
        << "duplicates: " << printed.size() - distinct.size();
    EXPECT_EQ(rowNumbers(ledger), distinct);
    // Nothing skipped: one sequence, no failed statement in between.
    EXPECT_EQ(*distinct.begin(), 50000001);
    EXPECT_EQ(*distinct.rbegin(), 50000000 + kProcesses * kNumbersEach);
    std::printf(
        "[ figures  ] %d processes x %d numbers: %zu printed, %zu distinct, %zu duplicates, %zu "
        "rows\n",
        kProcesses, kNumbersEach, printed.size(), distinct.size(), printed.size() - distinct.size(),
        rowNumbers(ledger).size());
}

}  // namespace
}  // namespace tarnis::ledger
