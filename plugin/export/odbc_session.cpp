// The job ledger through ODBC: odbc32.dll, the PostgreSQL ODBC driver, and the statements the
// ledger's schema grants a station (insert a number, set a job file's columns).
#include "odbc_session.h"

#include <cctype>
#include <vector>

#include "connection_passwords.h"

namespace tarnis {

namespace {

// The operator waits for the answer on the host's window thread: a ledger that does not answer
// is given up after this many seconds, connecting and again running the statement.
constexpr SQLULEN kLedgerTimeoutSeconds = 10;

// A driver's message is told in the operator's sentence; a longer one is cut.
constexpr size_t kLongestDiagnostic = 400;

// A new handle of `Type` made from `parent`; an empty owner when none could be made.
template <SQLSMALLINT Type>
OdbcHandle<Type> allocate(SQLHANDLE parent) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(Type, parent, &handle))) handle = SQL_NULL_HANDLE;
    return OdbcHandle<Type>(handle);
}

// The driver's first diagnostic on `handle`, of `type`, as "[SQLSTATE] message", on one line;
// empty when it gives none.
std::string diagnosticOf(SQLSMALLINT type, SQLHANDLE handle) {
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (handle == SQL_NULL_HANDLE ||
        !SQL_SUCCEEDED(
            SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length)))
        return {};
    std::string text = "[" + std::string(reinterpret_cast<const char*>(state)) + "] ";
    bool blank = false;
    for (const unsigned char c : std::string(reinterpret_cast<const char*>(message))) {
        const bool isBlank = std::isspace(c) != 0;
        if (!isBlank)
            text += static_cast<char>(c);
        else if (!blank)
            text += ' ';
        blank = isBlank;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    if (text.size() > kLongestDiagnostic) text = text.substr(0, kLongestDiagnostic) + "...";
    return text;
}

// A diagnostic as a reason for the operator, without the passwords of `connection`.
Said reasonFrom(const std::string& diagnostic, const std::string& connection) {
    if (diagnostic.empty()) return say::kNoOdbcReason;
    return Said::verbatim(withoutPasswords(diagnostic, connection));
}

}  // namespace

LedgerSession::LedgerSession(const std::string& connection)
    : connectionString_(connection), environment_(allocate<SQL_HANDLE_ENV>(SQL_NULL_HANDLE)) {
    if (!environment_) return;
    SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    connection_ = allocate<SQL_HANDLE_DBC>(environment_.get());
    if (!connection_) {
        why_ = diagnosticOf(SQL_HANDLE_ENV, environment_.get());
        return;
    }
    SQLSetConnectAttr(connection_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(kLedgerTimeoutSeconds), 0);
    std::vector<SQLCHAR> text(connection.begin(), connection.end());
    text.push_back('\0');
    SQLSMALLINT completedLength = 0;
    // The unsuffixed entry point: every odbc32.dll exports it, and it never prompts.
    connected_ = SQL_SUCCEEDED(SQLDriverConnect(connection_.get(), nullptr, text.data(), SQL_NTS,
                                                nullptr, 0, &completedLength, SQL_DRIVER_NOPROMPT));
    SecureZeroMemory(text.data(), text.size());
    if (!connected_) why_ = diagnosticOf(SQL_HANDLE_DBC, connection_.get());
}

LedgerSession::~LedgerSession() {
    if (connected_) SQLDisconnect(connection_.get());
}

Said LedgerSession::why() const {
    if (!environment_) return say::kNoOdbcEnvironment;
    return reasonFrom(why_, connectionString_);
}

LedgerStatement::LedgerStatement(const LedgerSession& session, const std::string& sql)
    : session_(session), statement_(allocate<SQL_HANDLE_STMT>(session.connection().get())) {
    if (!statement_) return;
    SQLSetStmtAttr(statement_.get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(kLedgerTimeoutSeconds), 0);
    std::vector<SQLCHAR> text(sql.begin(), sql.end());
    text.push_back('\0');
    prepared_ = SQL_SUCCEEDED(SQLPrepare(statement_.get(), text.data(), SQL_NTS));
}

void LedgerStatement::bindText(const std::wstring& value) {
    texts_.push_back(value);
    lengths_.push_back(static_cast<SQLLEN>(value.size() * sizeof(wchar_t)));
    std::wstring& text = texts_.back();
    const SQLULEN columnSize = text.empty() ? 1 : text.size();
    bind(SQL_C_WCHAR, SQL_WVARCHAR, columnSize, text.data(), lengths_.back(), &lengths_.back());
}

void LedgerStatement::bindNumber(long long value) {
    numbers_.push_back(value);
    bind(SQL_C_SBIGINT, SQL_BIGINT, 0, &numbers_.back(), 0, nullptr);
}

SQLRETURN LedgerStatement::execute() {
    if (!prepared_ || !bound_) return SQL_ERROR;
    return SQLExecute(statement_.get());
}

std::optional<long long> LedgerStatement::fetchNumber() {
    SQLBIGINT value = 0;
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLFetch(statement_.get())) ||
        !SQL_SUCCEEDED(SQLGetData(statement_.get(), 1, SQL_C_SBIGINT, &value, 0, &indicator)) ||
        indicator == SQL_NULL_DATA)
        return std::nullopt;
    return value;
}

long long LedgerStatement::rowCount() {
    SQLLEN rows = 0;
    return SQL_SUCCEEDED(SQLRowCount(statement_.get(), &rows)) ? rows : -1;
}

Said LedgerStatement::why() const {
    return reasonFrom(statement_ ? diagnosticOf(SQL_HANDLE_STMT, statement_.get())
                                 : diagnosticOf(SQL_HANDLE_DBC, session_.connection().get()),
                      session_.connectionString());
}

void LedgerStatement::bind(SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                           SQLPOINTER value, SQLLEN bufferLength, SQLLEN* length) {
    ++parameter_;
    bound_ = bound_ && prepared_ &&
             SQL_SUCCEEDED(SQLBindParameter(statement_.get(), parameter_, SQL_PARAM_INPUT, cType,
                                            sqlType, columnSize, 0, value, bufferLength, length));
}

}  // namespace tarnis
