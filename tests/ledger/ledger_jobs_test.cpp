// Issuing, recording a job file and reading rows back: what goes in comes out as it was, however
// hostile, and what cannot be stored is refused with a reason, storing nothing.
#include <gmock/gmock.h>

#include "ledger.h"
#include "ledger_test_support.h"

namespace tarnis::ledger {
namespace {

using ::testing::HasSubstr;
using testing::scalar;
using testing::ScratchDatabase;

const std::string kSha256 = "366eb76f0a8e4c1f2b3d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1c2d3e4f5a6b";

class LedgerJobs : public ::testing::Test {
protected:
    void SetUp() override { ledger_.init(); }

    ScratchDatabase database_;
    Ledger ledger_{database_.url()};
};

TEST_F(LedgerJobs, RowHoldsWhatWasIssuedThenTheJobFile) {
    const long long number = ledger_.issue("designer-2", "ann", "sticker-sheet.svg");
    std::optional<JobRow> row = ledger_.job(number);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->number, number);
    EXPECT_EQ(row->station, "designer-2");
    EXPECT_EQ(row->user, "ann");
    EXPECT_EQ(row->sheet, "sticker-sheet.svg");
    EXPECT_THAT(row->issuedAt,
                ::testing::MatchesRegex("20[0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9:]+Z"));
    EXPECT_FALSE(row->jobFile);
    EXPECT_FALSE(row->jobSize);
    EXPECT_FALSE(row->jobSha256);

    ledger_.recordJob(number, "/srv/jobs/50000001.plt", 3482911, kSha256);
    row = ledger_.job(number);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->jobFile, "/srv/jobs/50000001.plt");
    EXPECT_EQ(row->jobSize, 3482911);
    EXPECT_EQ(row->jobSha256, kSha256);
    EXPECT_TRUE(row->jobRecordedAt);

    // The job written again: the row holds the newer file.
    const std::string otherSha(64, '0');
    ledger_.recordJob(number, "again.plt", 0, otherSha);
    row = ledger_.job(number);
    EXPECT_EQ(row->jobFile, "again.plt");
    EXPECT_EQ(row->jobSize, 0);
    EXPECT_EQ(row->jobSha256, otherSha);
}

TEST_F(LedgerJobs, ListsTheMostRecentFirst) {
    for (int i = 0; i < 5; ++i) ledger_.issue("s", "u", "sheet-" + std::to_string(i));
    const std::vector<JobRow> rows = ledger_.jobs(3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, 50000005);
    EXPECT_EQ(rows[1].number, 50000004);
    EXPECT_EQ(rows[2].number, 50000003);
    EXPECT_EQ(rows[2].sheet, "sheet-2");
    EXPECT_EQ(ledger_.jobs(100).size(), 5u);
    EXPECT_FALSE(ledger_.job(50000006));
}

class LedgerStoresVerbatim : public LedgerJobs,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(LedgerStoresVerbatim, SheetStationUserAndJobFile) {
    const std::string text = GetParam();
    const long long number = ledger_.issue(text, text, text);
    ledger_.recordJob(number, text, 1, kSha256);
    const std::optional<JobRow> row = ledger_.job(number);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->sheet, text);
    EXPECT_EQ(row->station, text);
    EXPECT_EQ(row->user, text);
    EXPECT_EQ(row->jobFile, text);
    // Still one table, one row, nothing else run.
    const testing::Connection admin = database_.admin();
    EXPECT_EQ(scalar(admin.get(), "SELECT count(*) FROM tarnis_jobs"), "1");
}

INSTANTIATE_TEST_SUITE_P(Hostile, LedgerStoresVerbatim,
                         ::testing::Values("it's a sheet.svg", "x'); DROP TABLE tarnis_jobs; --",
                                           "'; DROP TABLE tarnis_jobs; --",
                                           "\"quoted\" \\ back\\slash", "$1 $$ $tag$ %s %n",
                                           "line\nbreak\ttab\r", "二维码:50000001 压痕层.svg", ""),
                         [](const auto& info) { return "text_" + std::to_string(info.index); });

struct RefusedValue {
    const char* name;
    std::string sheet;
    const char* message;
};

class LedgerRefusesValue : public LedgerJobs, public ::testing::WithParamInterface<RefusedValue> {};

TEST_P(LedgerRefusesValue, AndIssuesNothing) {
    try {
        ledger_.issue("station", "user", GetParam().sheet);
        FAIL() << "the value was accepted";
    } catch (const LedgerError& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().message));
    }
    EXPECT_TRUE(ledger_.jobs(10).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, LedgerRefusesValue,
    ::testing::Values(RefusedValue{"nul", std::string("a\0b", 3), "holds a NUL character"},
                      RefusedValue{"not_utf8", "sheet-\xff\xfe.svg", "invalid byte sequence"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedRecord {
    const char* name;
    long long number;  // 0: the number just issued
    long long size;
    std::string sha256;
    const char* message;
};

class LedgerRefusesRecord : public LedgerJobs,
                            public ::testing::WithParamInterface<RefusedRecord> {};

TEST_P(LedgerRefusesRecord, AndLeavesTheRowAlone) {
    const long long issued = ledger_.issue("s", "u", "sheet");
    const RefusedRecord& record = GetParam();
    try {
        ledger_.recordJob(record.number == 0 ? issued : record.number, "job.plt", record.size,
                          record.sha256);
        FAIL() << "the job was recorded";
    } catch (const LedgerError& error) {
        EXPECT_THAT(error.what(), HasSubstr(record.message));
    }
    EXPECT_FALSE(ledger_.job(issued)->jobFile);
}

INSTANTIATE_TEST_SUITE_P(
    Records, LedgerRefusesRecord,
    ::testing::Values(RefusedRecord{"never_issued", 50000002, 10, kSha256,
                                    "never issued job number 50000002"},
                      RefusedRecord{"past_nine_digits", 1000000000, 10, kSha256,
                                    "job numbers run from 1 to 999999999"},
                      RefusedRecord{"negative_number", -1, 10, kSha256, "no job number -1"},
                      RefusedRecord{"negative_size", 0, -1, kSha256, "negative size"},
                      RefusedRecord{"short_checksum", 0, 10, kSha256.substr(1),
                                    "64 lower-case hexadecimal digits"},
                      RefusedRecord{"upper_case_checksum", 0, 10, std::string(64, 'A'),
                                    "64 lower-case hexadecimal digits"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnis::ledger
