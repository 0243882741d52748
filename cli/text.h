// Text as the program shows and records it: names from outside made safe to print, a checksum,
// lower case, and lengths in millimetres.
#pragma once

#include <string>
#include <string_view>

namespace tarnis::cli {

// Text from outside (a file name, a host name, a layer title) as it may be printed on a
// terminal: control characters (C0, DEL, C1) written as \n, \t, \xHH or \u0085, so that no name
// can move the cursor, clear the screen or fake another line.
std::string printable(std::string_view text);

// Text from outside as valid UTF-8: every byte that is not part of a UTF-8 character written as
// \xHH, and a backslash as \\ so that the escapes stay unambiguous.
std::string asValidUtf8(std::string_view text);

// The SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// ASCII letters in lower case; every other byte as it is (units, schemes, size names).
std::string lowerCase(std::string_view text);

// Points (1/72 inch) in millimetres.
constexpr double pointsToMm(double points) {
    return points / 72 * 25.4;
}

// Points as millimetres to a tenth, as messages and reports give sizes and places ("12.5").
std::string mmText(double points);

}  // namespace tarnis::cli
