// The job number that a job name or a sheet's QR layer stands for, as both front ends read it
// before recording a job file in the ledger.
#include <gtest/gtest.h>

#include "job_ledger_contract.h"

namespace tarnis {
namespace {

TEST(JobLedgerContract, JobNumberFromText) {
    struct Case {
        const char* text;
        std::optional<long long> refusingZeros;  // the plug-in's job name
        std::optional<long long> allowingZeros;  // the program's QR layer
    } cases[] = {
        {"50000001", 50000001, 50000001},
        {"1", 1, 1},
        {"999999999", 999999999, 999999999},  // the last job number
        {"050000001", std::nullopt, 50000001},
        {"007", std::nullopt, 7},
        {"0", std::nullopt, std::nullopt},
        {"000000000", std::nullopt, std::nullopt},
        {"1000000000", std::nullopt, std::nullopt},  // 10 digits
        {"0999999999", std::nullopt, std::nullopt},  // 10 characters, whatever their worth
        {"", std::nullopt, std::nullopt},
        {"-5", std::nullopt, std::nullopt},
        {"+5", std::nullopt, std::nullopt},
        {" 5", std::nullopt, std::nullopt},
        {"5 ", std::nullopt, std::nullopt},
        {"12x", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jobNumberIn(c.text, LeadingZeros::Refused), c.refusingZeros);
        EXPECT_EQ(jobNumberIn(c.text, LeadingZeros::Allowed), c.allowingZeros);
    }
}

}  // namespace
}  // namespace tarnis
