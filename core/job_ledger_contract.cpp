/*
 * Builds the ledger's SQL text from the names its header declares and turns a job number's text
 * into a checked value. Parameters are marked left to right, so the caller binds values in that
 * order.
 */
#include "job_ledger_contract.h"

namespace tarnis {

namespace {

// The n-th parameter's mark, counting from 1.
std::string placeholder(Placeholders placeholders, int n) {
    return placeholders == Placeholders::Question ? "?" : "$" + std::to_string(n);
}

}  // namespace

std::string issueStatement(Placeholders placeholders) {
    return "SELECT " + std::string(kIssueFunction) + "(" + placeholder(placeholders, 1) + ", " +
           placeholder(placeholders, 2) + ", " + placeholder(placeholders, 3) + ")";
}

std::string recordStatement(Placeholders placeholders) {
    std::string sql = "UPDATE " + std::string(kJobTable) + " SET ";
    int n = 0;
    for (const std::string_view column : kRecordedColumns)
        sql += std::string(column) + " = " + placeholder(placeholders, ++n) + ", ";
    // The loop leaves n at 3 for the three recorded columns, so the job number is "$4"; the time
    // column takes no parameter because the server fills it in.
    return sql + std::string(kRecordedAtColumn) +
           " = now() WHERE number = " + placeholder(placeholders, n + 1);
}

std::string recordedColumnList() {
    std::string list;
    for (const std::string_view column : kRecordedColumns) list += std::string(column) + ", ";
    return list + std::string(kRecordedAtColumn);
}

std::optional<long long> jobNumberIn(std::string_view text, LeadingZeros leadingZeros) {
    // Nine digits at most also keep the sum below from overflowing.
    if (text.empty() || text.size() > 9) return std::nullopt;
    if (leadingZeros == LeadingZeros::Refused && text.front() == '0') return std::nullopt;
    long long number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    // Zeros alone, such as "000", get this far when leading zeros are allowed.
    if (number < 1 || number > kLastJobNumber) return std::nullopt;
    return number;
}

}  // namespace tarnis
