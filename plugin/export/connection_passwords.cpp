/*
 * Scans a connection string from one "=" to the next, collects the values whose key is PWD or
 * Password in any letter case, and overwrites each occurrence of those values in a message with
 * "***".
 */
#include "connection_passwords.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace tarnis {

namespace {

bool equalsIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    // The casts matter: tolower is undefined for a negative char, which a non-ASCII byte can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    // A non-blank character exists here, so the second search cannot fail: " PWD " gives begin 1,
    // last 3, length 3.
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

// The values of the password attributes in an ODBC connection string: "PWD=value;" or
// "Password={value with ; inside}" (a "}}" in braces stands for "}").
std::vector<std::string> passwordsIn(const std::string& connection) {
    std::vector<std::string> passwords;
    size_t at = 0;
    while (at < connection.size()) {
        const size_t equals = connection.find('=', at);
        if (equals == std::string::npos) break;
        const std::string key = trimmed(connection.substr(at, equals - at));
        size_t valueBegin = connection.find_first_not_of(" \t", equals + 1);
        // substr throws for a start past the end; the string's size yields an empty value instead.
        if (valueBegin == std::string::npos) valueBegin = connection.size();
        std::string value;
        if (valueBegin < connection.size() && connection[valueBegin] == '{') {
            size_t i = valueBegin + 1;
            for (; i < connection.size(); ++i) {
                if (connection[i] != '}')
                    value += connection[i];
                else if (i + 1 < connection.size() && connection[i + 1] == '}')
                    value += '}', ++i;
                else
                    break;
            }
            // Searching from the closing brace skips semicolons inside the value: {a;b}}c} is read
            // as a;b}c.
            at = connection.find(';', i);
        } else {
            const size_t end = connection.find(';', valueBegin);
            value = trimmed(connection.substr(
                valueBegin, end == std::string::npos ? std::string::npos : end - valueBegin));
            at = end;
        }
        if (equalsIgnoringCase(key, "PWD") || equalsIgnoringCase(key, "Password"))
            passwords.push_back(value);
        // After the last attribute there is no semicolon; incrementing npos would wrap to 0 and
        // restart the scan endlessly.
        if (at == std::string::npos) break;
        ++at;
    }
    return passwords;
}

}  // namespace

std::string withoutPasswords(std::string text, const std::string& connection) {
    for (const std::string& password : passwordsIn(connection)) {
        // An empty string matches at every position, so the replacing loop would never end.
        if (password.empty()) continue;
        // Resuming behind the three asterisks keeps a password such as "*" from matching its own
        // replacement forever.
        for (size_t at = text.find(password); at != std::string::npos;
             at = text.find(password, at + 3))
            text.replace(at, password.size(), "***");
    }
    return text;
}

}  // namespace tarnis
