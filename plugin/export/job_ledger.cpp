// Issuing a number and recording a job file: the contract's two statements (job_ledger_contract.h)
// run on a session of their own (odbc_session.h).
#include "job_ledger.h"

#include "job_ledger_contract.h"
#include "odbc_session.h"

namespace tarnis {

LedgerNumber issueLedgerNumber(const std::string& connection, const LedgerIssuer& issuer) {
    const LedgerSession session(connection);
    if (!session.connected()) return {std::nullopt, Said(say::kLedgerUnreachable, {session.why()})};
    LedgerStatement statement(session, issueStatement(Placeholders::Question));
    statement.bindText(issuer.station);
    statement.bindText(issuer.user);
    statement.bindText(issuer.sheet);
    if (!SQL_SUCCEEDED(statement.execute()))
        return {std::nullopt, Said(say::kLedgerRefusedNumber, {statement.why()})};
    const std::optional<long long> number = statement.fetchNumber();
    if (!number) return {std::nullopt, Said(say::kLedgerNoNumber, {statement.why()})};
    if (*number < 1 || *number > kLastJobNumber)
        return {std::nullopt,
                Said(say::kLedgerOddNumber, {Said::verbatim(std::to_string(*number))})};
    return {std::to_string(*number), {}};
}

LedgerRecord recordLedgerJob(const std::string& connection, long long number,
                             const LedgerJobFile& file) {
    const LedgerSession session(connection);
    if (!session.connected())
        return {LedgerRecord::Outcome::Failed, Said(say::kLedgerUnreachable, {session.why()})};
    LedgerStatement statement(session, recordStatement(Placeholders::Question));
    // The recorded columns in the contract's order, then the number.
    statement.bindText(file.path);
    statement.bindNumber(file.size);
    statement.bindText(std::wstring(file.sha256.begin(), file.sha256.end()));
    statement.bindNumber(number);
    // The driver answers "no data" for an update that matched no row.
    const SQLRETURN executed = statement.execute();
    if (executed == SQL_NO_DATA) return {LedgerRecord::Outcome::NeverIssued, {}};
    if (!SQL_SUCCEEDED(executed))
        return {LedgerRecord::Outcome::Failed, Said(say::kLedgerRefusedRecord, {statement.why()})};
    if (statement.rowCount() == 0) return {LedgerRecord::Outcome::NeverIssued, {}};
    return {LedgerRecord::Outcome::Recorded, {}};
}

}  // namespace tarnis
