// The ledger's two statements as a Windows workstation makes them: through odbc32.dll and the
// PostgreSQL ODBC driver, every value a bound parameter, text as UTF-16 so that a sheet name is
// stored as the host holds it whatever the workstation's code page.
//
//   odbc_issue.exe CONNECTION issue STATION USER SHEET [COUNT] prints each number issued (COUNT
//                                                             presses of Q, one connection each)
//   odbc_issue.exe CONNECTION record NUMBER FILE SIZE SHA256  records the job file
//
// Exit 0 done; 1 refused, with "error: [SQLSTATE] message" on standard error; 2 a bad command line.
// Only the ANSI entry points without a suffix are used (SQLDriverConnect, not SQLDriverConnectA):
// they are the ones every odbc32.dll exports, Wine's included.
// windows.h first, on its own: every other Windows header needs it.
#include <windows.h>

#include <shellapi.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// An ODBC handle, freed with its type when it goes out of scope.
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

private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// A connection that is closed before its handle is freed.
class Connected {
public:
    explicit Connected(SQLHDBC connection) : connection_(connection) {}
    ~Connected() { SQLDisconnect(connection_); }
    Connected(const Connected&) = delete;
    Connected& operator=(const Connected&) = delete;

private:
    SQLHDBC connection_;
};

int fail(const OdbcHandle& handle, const char* doing) {
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(handle.type(), handle.get(), 1, state, &native, message,
                                    sizeof message, &length)))
        std::fprintf(stderr, "error: %s: [%s] %s\n", doing, reinterpret_cast<char*>(state),
                     reinterpret_cast<char*>(message));
    else
        std::fprintf(stderr, "error: %s: no diagnostic\n", doing);
    return 1;
}

std::string narrow(const wchar_t* text) {
    std::string result;
    for (; *text != L'\0'; ++text) result += static_cast<char>(*text < 128 ? *text : '?');
    return result;
}

// Binds UTF-16 text parameters in order; the buffers must outlive the execution.
bool bindTexts(const OdbcHandle& statement, std::vector<std::wstring>& texts,
               std::vector<SQLLEN>& lengths) {
    lengths.resize(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        lengths[i] = static_cast<SQLLEN>(texts[i].size() * sizeof(wchar_t));
        const SQLULEN columnSize = texts[i].empty() ? 1 : texts[i].size();
        if (!SQL_SUCCEEDED(SQLBindParameter(statement.get(), static_cast<SQLUSMALLINT>(i + 1),
                                            SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, columnSize,
                                            0, texts[i].data(), lengths[i], &lengths[i])))
            return false;
    }
    return true;
}

int issue(const OdbcHandle& connection, std::vector<std::wstring> texts) {
    const OdbcHandle statement(SQL_HANDLE_STMT, connection.get());
    SQLCHAR sql[] = "SELECT tarnis_issue_job(?, ?, ?)";
    std::vector<SQLLEN> lengths;
    if (!SQL_SUCCEEDED(SQLPrepare(statement.get(), sql, SQL_NTS)))
        return fail(statement, "prepare");
    if (!bindTexts(statement, texts, lengths)) return fail(statement, "bind");
    if (!SQL_SUCCEEDED(SQLExecute(statement.get()))) return fail(statement, "issue a job number");
    SQLINTEGER number = 0;
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLFetch(statement.get())) ||
        !SQL_SUCCEEDED(SQLGetData(statement.get(), 1, SQL_C_SLONG, &number, 0, &indicator)))
        return fail(statement, "read the number");
    std::printf("%ld\n", static_cast<long>(number));
    return 0;
}

int record(const OdbcHandle& connection, long number, std::wstring file, long long size,
           std::wstring sha256) {
    const OdbcHandle statement(SQL_HANDLE_STMT, connection.get());
    SQLCHAR sql[] =
        "UPDATE tarnis_jobs SET job_file = ?, job_sha256 = ?, job_size = ?, job_recorded_at = now()"
        " WHERE number = ?";
    std::vector<std::wstring> texts{std::move(file), std::move(sha256)};
    std::vector<SQLLEN> lengths;
    SQLBIGINT sizeValue = size;
    SQLINTEGER numberValue = static_cast<SQLINTEGER>(number);
    if (!SQL_SUCCEEDED(SQLPrepare(statement.get(), sql, SQL_NTS)))
        return fail(statement, "prepare");
    if (!bindTexts(statement, texts, lengths) ||
        !SQL_SUCCEEDED(SQLBindParameter(statement.get(), 3, SQL_PARAM_INPUT, SQL_C_SBIGINT,
                                        SQL_BIGINT, 0, 0, &sizeValue, 0, nullptr)) ||
        !SQL_SUCCEEDED(SQLBindParameter(statement.get(), 4, SQL_PARAM_INPUT, SQL_C_SLONG,
                                        SQL_INTEGER, 0, 0, &numberValue, 0, nullptr)))
        return fail(statement, "bind");
    // An update that matches no row answers "no data" rather than success.
    const SQLRETURN executed = SQLExecute(statement.get());
    if (!SQL_SUCCEEDED(executed) && executed != SQL_NO_DATA)
        return fail(statement, "record a job file");
    SQLLEN rows = 0;
    if (executed != SQL_NO_DATA) SQLRowCount(statement.get(), &rows);
    if (rows != 1) {
        std::fprintf(stderr, "error: record a job file: job number %ld was never issued\n", number);
        return 1;
    }
    std::printf("recorded\n");
    return 0;
}

// The arguments as UTF-16, freed at the end: the ANSI ones would lose every character outside the
// workstation's code page.
class WideArguments {
public:
    WideArguments() : argv_(CommandLineToArgvW(GetCommandLineW(), &argc_)) {}
    ~WideArguments() { LocalFree(argv_); }
    WideArguments(const WideArguments&) = delete;
    WideArguments& operator=(const WideArguments&) = delete;

    int count() const { return argv_ == nullptr ? 0 : argc_; }
    wchar_t** values() const { return argv_; }

private:
    int argc_ = 0;
    wchar_t** argv_;
};

int run(int argc, wchar_t** argv) {
    const bool isIssue = (argc == 6 || argc == 7) && std::wcscmp(argv[2], L"issue") == 0;
    const bool isRecord = argc == 7 && std::wcscmp(argv[2], L"record") == 0;
    if (!isIssue && !isRecord) {
        std::fprintf(stderr,
                     "usage: odbc_issue CONNECTION issue STATION USER SHEET [COUNT] | "
                     "odbc_issue CONNECTION record NUMBER FILE SIZE SHA256\n");
        return 2;
    }
    const OdbcHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const std::string connectionString = narrow(argv[1]);
    const long count = isIssue && argc == 7 ? std::wcstol(argv[6], nullptr, 10) : 1;
    for (long i = 0; i < count; ++i) {
        const OdbcHandle connection(SQL_HANDLE_DBC, environment.get());
        // A server that does not answer must not hang the workstation.
        SQLSetConnectAttr(connection.get(), SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(10), 0);
        std::string text = connectionString;
        SQLSMALLINT outLength = 0;
        if (!SQL_SUCCEEDED(SQLDriverConnect(connection.get(), nullptr,
                                            reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                            nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT)))
            return fail(connection, "connect to the job ledger");
        const Connected connected(connection.get());
        const int status = isIssue ? issue(connection, {argv[3], argv[4], argv[5]})
                                   : record(connection, std::wcstol(argv[3], nullptr, 10), argv[4],
                                            std::wcstoll(argv[5], nullptr, 10), argv[6]);
        if (status != 0) return status;
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main() {
    const WideArguments arguments;
    return run(arguments.count(), arguments.values());
}
