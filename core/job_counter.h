// The job counter's rules and its settings file, "[TARNISAIOP] QRCODE=<last number issued>".
//
// Pure: text in, text out. Reading and writing the file, and holding it locked between the two,
// is the caller's (the plug-in through the Windows profile calls, the command-line program
// through a locked file).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnis {

inline constexpr std::string_view kJobCounterSection = "TARNISAIOP";
inline constexpr std::string_view kJobCounterKey = "QRCODE";

// The stored value of a machine without a counter file: the first number issued is one more.
inline constexpr long long kFirstJobCounter = 50000000;
// The largest stored value whose successor still fits the 9 digits of a job number.
inline constexpr long long kLastJobCounter = 999999998;

// The counter that a stored value means: the number for a plain decimal, nothing for anything else
// (empty, a sign, a space inside, letters, or more digits than any job number has). Only a counter
// file that does not exist starts the count at kFirstJobCounter: a file whose value is missing or
// empty was cut short or written by someone else, and its count is unknown.
std::optional<long long> parseJobCounter(std::string_view value);

// The job number that follows a stored counter, in decimal; nothing when there is none to issue
// (a bad counter, or one past kLastJobCounter).
std::optional<std::string> jobNumberAfter(std::optional<long long> counter);

// The value under [TARNISAIOP] QRCODE in the text of a Windows initialisation file, as the profile
// read returns it: section and key matched without regard to case, the value trimmed of blanks and
// of one pair of enclosing quotes. Empty when the section or the key is missing.
std::string counterValueIn(std::string_view iniText);

// The file's text with [TARNISAIOP] QRCODE set to `number`, as the profile write leaves it: the
// key's line replaced, or the key added at the end of its section, or the section added at the end
// of the file; every other line kept as it was. New lines end as the file's first line does,
// "\r\n" in a new file.
std::string withCounterValue(std::string_view iniText, std::string_view number);

}  // namespace tarnis
