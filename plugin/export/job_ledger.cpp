// The job ledger through ODBC: odbc32.dll, the PostgreSQL ODBC driver, and the statements the
// ledger's schema grants a station (insert a number, set a job file's columns).
#include "job_ledger.h"

#include <windows.h>

#include <bcrypt.h>
#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

#include "kernel_handle.h"

namespace tarnis {

namespace {

constexpr const char* kLedgerSection = "TARNISAIOP";

// Room for any connection string a shop writes; a value that fills it was cut short.
constexpr DWORD kSettingBuffer = 4096;

// The operator waits for the answer on the host's window thread: a ledger that does not answer
// is given up after this many seconds, connecting and again running the statement.
constexpr SQLULEN kLedgerTimeoutSeconds = 10;

// A driver's message is told in the operator's sentence; a longer one is cut.
constexpr size_t kLongestDiagnostic = 400;

constexpr long long kLargestJobNumber = 999999999;

// --- ODBC handles --------------------------------------------------------------------------

// An ODBC handle, freed with its type when its owner goes.
class OdbcHandle {
public:
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle_))) handle_ = SQL_NULL_HANDLE;
    }
    ~OdbcHandle() {
        if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
    }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    SQLHANDLE get() const { return handle_; }
    SQLSMALLINT type() const { return type_; }
    explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }

private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// The driver's first diagnostic on `handle` as "[SQLSTATE] message", on one line; empty when it
// gives none.
std::string diagnosticOf(const OdbcHandle& handle) {
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!handle || !SQL_SUCCEEDED(SQLGetDiagRec(handle.type(), handle.get(), 1, state, &native,
                                                message, sizeof message, &length)))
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

// One session with the ledger: environment, connection and its login, each given back in turn.
class LedgerSession {
public:
    explicit LedgerSession(const std::string& connection) : connectionString_(connection) {
        if (!environment_) {
            noEnvironment_ = true;
            return;
        }
        SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION,
                      reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        connection_ = std::make_unique<OdbcHandle>(SQL_HANDLE_DBC, environment_.get());
        if (!*connection_) {
            why_ = diagnosticOf(environment_);
            return;
        }
        SQLSetConnectAttr(connection_->get(), SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(kLedgerTimeoutSeconds), 0);
        std::vector<SQLCHAR> text(connection.begin(), connection.end());
        text.push_back('\0');
        SQLSMALLINT completedLength = 0;
        // The unsuffixed entry point: every odbc32.dll exports it, and it never prompts.
        connected_ =
            SQL_SUCCEEDED(SQLDriverConnect(connection_->get(), nullptr, text.data(), SQL_NTS,
                                           nullptr, 0, &completedLength, SQL_DRIVER_NOPROMPT));
        SecureZeroMemory(text.data(), text.size());
        if (!connected_) why_ = diagnosticOf(*connection_);
    }
    ~LedgerSession() {
        if (connected_) SQLDisconnect(connection_->get());
    }
    LedgerSession(const LedgerSession&) = delete;
    LedgerSession& operator=(const LedgerSession&) = delete;

    bool connected() const { return connected_; }
    // Why the session could not be opened; passwords never shown.
    Said why() const {
        if (noEnvironment_) return say::kNoOdbcEnvironment;
        return reasonFrom(why_, connectionString_);
    }
    const OdbcHandle& connection() const { return *connection_; }
    const std::string& connectionString() const { return connectionString_; }

private:
    std::string connectionString_;
    // Declared first: freed last, after the connection made from it.
    OdbcHandle environment_{SQL_HANDLE_ENV, SQL_NULL_HANDLE};
    std::unique_ptr<OdbcHandle> connection_;
    bool connected_ = false;
    bool noEnvironment_ = false;
    std::string why_;
};

// A prepared statement whose parameters are bound in order; the bound values live as long as it.
class LedgerStatement {
public:
    LedgerStatement(const LedgerSession& session, const char* sql)
        : session_(session), statement_(SQL_HANDLE_STMT, session.connection().get()) {
        if (!statement_) return;
        SQLSetStmtAttr(statement_.get(), SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(kLedgerTimeoutSeconds), 0);
        std::vector<SQLCHAR> text(sql, sql + std::strlen(sql) + 1);
        prepared_ = SQL_SUCCEEDED(SQLPrepare(statement_.get(), text.data(), SQL_NTS));
    }
    LedgerStatement(const LedgerStatement&) = delete;
    LedgerStatement& operator=(const LedgerStatement&) = delete;

    // UTF-16 text: stored as the host or Windows holds it, whatever the code page.
    void bindText(const std::wstring& value) {
        texts_.push_back(value);
        lengths_.push_back(static_cast<SQLLEN>(value.size() * sizeof(wchar_t)));
        std::wstring& text = texts_.back();
        const SQLULEN columnSize = text.empty() ? 1 : text.size();
        bind(SQL_C_WCHAR, SQL_WVARCHAR, columnSize, text.data(), lengths_.back(), &lengths_.back());
    }
    void bindNumber(long long value) {
        numbers_.push_back(value);
        bind(SQL_C_SBIGINT, SQL_BIGINT, 0, &numbers_.back(), 0, nullptr);
    }

    // Runs it; SQL_NO_DATA too is an answer (an update that matched no row).
    SQLRETURN execute() {
        if (!prepared_ || !bound_) return SQL_ERROR;
        return SQLExecute(statement_.get());
    }
    // The first column of the first row as a number.
    std::optional<long long> fetchNumber() {
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        if (!SQL_SUCCEEDED(SQLFetch(statement_.get())) ||
            !SQL_SUCCEEDED(SQLGetData(statement_.get(), 1, SQL_C_SBIGINT, &value, 0, &indicator)) ||
            indicator == SQL_NULL_DATA)
            return std::nullopt;
        return value;
    }
    long long rowCount() {
        SQLLEN rows = 0;
        return SQL_SUCCEEDED(SQLRowCount(statement_.get(), &rows)) ? rows : -1;
    }
    Said why() const {
        return reasonFrom(diagnosticOf(statement_ ? statement_ : session_.connection()),
                          session_.connectionString());
    }

private:
    void bind(SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize, SQLPOINTER value,
              SQLLEN bufferLength, SQLLEN* length) {
        ++parameter_;
        bound_ =
            bound_ && prepared_ &&
            SQL_SUCCEEDED(SQLBindParameter(statement_.get(), parameter_, SQL_PARAM_INPUT, cType,
                                           sqlType, columnSize, 0, value, bufferLength, length));
    }

    const LedgerSession& session_;
    OdbcHandle statement_;
    bool prepared_ = false;
    bool bound_ = true;
    SQLUSMALLINT parameter_ = 0;
    // Lists, not vectors: a bound buffer must not move when the next one is added.
    std::list<std::wstring> texts_;
    std::list<SQLLEN> lengths_;
    std::list<SQLBIGINT> numbers_;
};

// --- Passwords -----------------------------------------------------------------------------

bool equalsIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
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
            at = connection.find(';', i);
        } else {
            const size_t end = connection.find(';', valueBegin);
            value = trimmed(connection.substr(
                valueBegin, end == std::string::npos ? std::string::npos : end - valueBegin));
            at = end;
        }
        if (equalsIgnoringCase(key, "PWD") || equalsIgnoringCase(key, "Password"))
            passwords.push_back(value);
        if (at == std::string::npos) break;
        ++at;
    }
    return passwords;
}

// --- SHA-256 -------------------------------------------------------------------------------

struct AlgorithmCloser {
    void operator()(BCRYPT_ALG_HANDLE algorithm) const {
        BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};
using Algorithm = std::unique_ptr<void, AlgorithmCloser>;

struct HashDestroyer {
    void operator()(BCRYPT_HASH_HANDLE hash) const { BCryptDestroyHash(hash); }
};
using Hash = std::unique_ptr<void, HashDestroyer>;

std::string hexadecimal(const unsigned char* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += "0123456789abcdef"[bytes[i] >> 4];
        text += "0123456789abcdef"[bytes[i] & 15];
    }
    return text;
}

}  // namespace

std::string withoutPasswords(std::string text, const std::string& connection) {
    for (const std::string& password : passwordsIn(connection)) {
        if (password.empty()) continue;
        for (size_t at = text.find(password); at != std::string::npos;
             at = text.find(password, at + 3))
            text.replace(at, password.size(), "***");
    }
    return text;
}

LedgerSetting readLedgerSetting(const char* settingsFile) {
    std::vector<char> value(kSettingBuffer);
    const DWORD length = GetPrivateProfileStringA(kLedgerSection, kLedgerKey, "", value.data(),
                                                  kSettingBuffer, settingsFile);
    LedgerSetting setting;
    if (length >= kSettingBuffer - 1)
        setting.kind = LedgerSetting::Kind::Unreadable;
    else if (length > 0) {
        setting.kind = LedgerSetting::Kind::Connection;
        setting.connection.assign(value.data(), length);
    }
    SecureZeroMemory(value.data(), value.size());
    return setting;
}

LedgerNumber issueLedgerNumber(const std::string& connection, const LedgerIssuer& issuer) {
    const LedgerSession session(connection);
    if (!session.connected()) return {std::nullopt, Said(say::kLedgerUnreachable, {session.why()})};
    LedgerStatement statement(session, "SELECT tarnis_issue_job(?, ?, ?)");
    statement.bindText(issuer.station);
    statement.bindText(issuer.user);
    statement.bindText(issuer.sheet);
    if (!SQL_SUCCEEDED(statement.execute()))
        return {std::nullopt, Said(say::kLedgerRefusedNumber, {statement.why()})};
    const std::optional<long long> number = statement.fetchNumber();
    if (!number) return {std::nullopt, Said(say::kLedgerNoNumber, {statement.why()})};
    if (*number < 1 || *number > kLargestJobNumber)
        return {std::nullopt,
                Said(say::kLedgerOddNumber, {Said::verbatim(std::to_string(*number))})};
    return {std::to_string(*number), {}};
}

LedgerRecord recordLedgerJob(const std::string& connection, long long number,
                             const LedgerJobFile& file) {
    const LedgerSession session(connection);
    if (!session.connected())
        return {LedgerRecord::Outcome::Failed, Said(say::kLedgerUnreachable, {session.why()})};
    LedgerStatement statement(session,
                              "UPDATE tarnis_jobs SET job_file = ?, job_size = ?, job_sha256 = ?,"
                              " job_recorded_at = now() WHERE number = ?");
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

std::optional<LedgerJobFile> describeJobFile(const std::wstring& path) {
    const KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return std::nullopt;
    BCRYPT_ALG_HANDLE algorithmHandle = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&algorithmHandle, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return std::nullopt;
    const Algorithm algorithm(algorithmHandle);
    BCRYPT_HASH_HANDLE hashHandle = nullptr;
    if (!BCRYPT_SUCCESS(BCryptCreateHash(algorithm.get(), &hashHandle, nullptr, 0, nullptr, 0, 0)))
        return std::nullopt;
    const Hash hash(hashHandle);

    LedgerJobFile described;
    described.path = path;
    std::vector<unsigned char> block(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &read, nullptr))
            return std::nullopt;
        if (read == 0) break;
        if (!BCRYPT_SUCCESS(BCryptHashData(hash.get(), block.data(), read, 0))) return std::nullopt;
        described.size += read;
    }
    unsigned char digest[32] = {};
    if (!BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest, sizeof digest, 0)))
        return std::nullopt;
    described.sha256 = hexadecimal(digest, sizeof digest);
    return described;
}

std::wstring workstationName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &length) ? std::wstring(name, length) : std::wstring();
}

std::wstring workstationUser() {
    wchar_t name[256 + 1] = {};
    DWORD length = 256 + 1;
    // The length counts the terminating null.
    return GetUserNameW(name, &length) && length > 0 ? std::wstring(name, length - 1)
                                                     : std::wstring();
}

}  // namespace tarnis
