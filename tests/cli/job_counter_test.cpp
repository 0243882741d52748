// The job counter's rules and its settings file, as the plug-in's profile calls treat them.
#include <gtest/gtest.h>

#include "job_counter.h"

namespace tarnis {
namespace {

// The stored text runs through the parser and the successor step together, so a refusal by either
// shows as no number. The value is counted as a number, not edited as text: "00000042" gives "43",
// without its leading zeros. Signs, inner blanks, letters and a successor of ten digits all end
// the count instead of wrapping or starting again.
TEST(JobCounter, NextNumberFromTheStoredValue) {
    struct Case {
        const char* stored;
        std::optional<std::string> issued;
    } cases[] = {
        {"", std::nullopt},  // an empty value: a count cut short, not a fresh machine
        {"50000000", "50000001"},
        {"50000123", "50000124"},
        {"0", "1"},
        {"00000042", "43"},
        {"999999998", "999999999"},   // the last 9-digit number
        {"999999999", std::nullopt},  // its successor has 10 digits
        {"99999999999999999999999", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"5 0", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(jobNumberAfter(parseJobCounter(c.stored)), c.issued);
    }
}

// Section and key match in either case, and blanks around the value and a pair of quotes are
// dropped. The reader does not judge the value: "abc" comes back as it stands, and a missing key
// gives the same empty text as an empty file.
TEST(JobCounterFile, ValueIsReadAsTheProfileReadReturnsIt) {
    struct Case {
        const char* file;
        const char* value;
    } cases[] = {
        {"", ""},
        {"[TARNISAIOP]\r\nQRCODE=50000007\r\n", "50000007"},
        {"[TARNISAIOP]\nQRCODE=50000007", "50000007"},
        {"[tarnisaiop]\r\nqrcode = 50000007 \r\n", "50000007"},
        {"[TARNISAIOP]\r\nQRCODE=\"50000007\"\r\n", "50000007"},
        {"[Other]\r\nQRCODE=1\r\n[TARNISAIOP]\r\nQRCODE=2\r\n", "2"},
        {"[TARNISAIOP]\r\nOTHER=1\r\n", ""},
        {"[TARNISAIOP]\r\n;QRCODE=3\r\nQRCODE=4\r\n", "4"},
        {"QRCODE=5\r\n", ""},  // outside any section
        {"[TARNISAIOP]\r\nQRCODE=abc\r\n", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(counterValueIn(c.file), c.value);
    }
}

// Line endings follow the file: one that uses bare \n gets \n, an empty one gets \r\n. A missing
// key goes after the section's last entry, before the blank line that parts it from [B].
TEST(JobCounterFile, WriteReplacesOnlyTheCounterLine) {
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "[TARNISAIOP]\r\nQRCODE=50000001\r\n"},
        {"[TARNISAIOP]\r\nQRCODE=50000000\r\n", "[TARNISAIOP]\r\nQRCODE=50000001\r\n"},
        {"[TARNISAIOP]\nQRCODE=7\n", "[TARNISAIOP]\nQRCODE=50000001\n"},
        {"[A]\nx=1\n\n[TARNISAIOP]\nqrcode = 7\n\n[B]\ny=2\n",
         "[A]\nx=1\n\n[TARNISAIOP]\nQRCODE=50000001\n\n[B]\ny=2\n"},
        {"[TARNISAIOP]\r\nOTHER=1\r\n\r\n[B]\r\n",
         "[TARNISAIOP]\r\nOTHER=1\r\nQRCODE=50000001\r\n\r\n[B]\r\n"},
        {"[TARNISAIOP]\r\nOTHER=1", "[TARNISAIOP]\r\nOTHER=1\r\nQRCODE=50000001\r\n"},
        {"[B]\ny=2", "[B]\ny=2\n[TARNISAIOP]\nQRCODE=50000001\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const std::string after = withCounterValue(c.before, "50000001");
        EXPECT_EQ(after, c.after);
        // Reading the result back ties writer and reader together, so neither can change its
        // format alone.
        EXPECT_EQ(counterValueIn(after), "50000001");
    }
}

}  // namespace
}  // namespace tarnis
