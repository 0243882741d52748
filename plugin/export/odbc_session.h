// A session with the job ledger through odbc32.dll and the driver that the connection string
// names, and the prepared statements run on it. Every handle has its owner; a driver's message
// reaches the operator without the passwords of the connection string.
#pragma once

#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <list>
#include <optional>
#include <string>

#include "sentences.h"
#include "unique_handle.h"

namespace tarnis {

// SQLFreeHandle needs the type of the handle it frees: one give-back function per type.
template <SQLSMALLINT Type>
void freeOdbcHandle(SQLHANDLE handle) {
    SQLFreeHandle(Type, handle);
}

// An ODBC handle of `Type` (SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT), freed when its
// owner goes.
template <SQLSMALLINT Type>
using OdbcHandle = UniqueHandle<SQLHANDLE, freeOdbcHandle<Type>>;

// One session with the ledger: environment, connection and its login, each given back in turn.
class LedgerSession {
public:
    explicit LedgerSession(const std::string& connection);
    ~LedgerSession();
    LedgerSession(const LedgerSession&) = delete;
    LedgerSession& operator=(const LedgerSession&) = delete;

    bool connected() const { return connected_; }
    // Why the session could not be opened; passwords never shown.
    Said why() const;
    const OdbcHandle<SQL_HANDLE_DBC>& connection() const { return connection_; }
    const std::string& connectionString() const { return connectionString_; }

private:
    std::string connectionString_;
    // Declared first: freed last, after the connection made from it.
    OdbcHandle<SQL_HANDLE_ENV> environment_;
    OdbcHandle<SQL_HANDLE_DBC> connection_;
    bool connected_ = false;
    std::string why_;
};

// A prepared statement whose parameters are bound in order; the bound values live as long as it.
class LedgerStatement {
public:
    LedgerStatement(const LedgerSession& session, const std::string& sql);
    LedgerStatement(const LedgerStatement&) = delete;
    LedgerStatement& operator=(const LedgerStatement&) = delete;

    // UTF-16 text: stored as the host or Windows holds it, whatever the code page.
    void bindText(const std::wstring& value);
    void bindNumber(long long value);

    // Runs it; SQL_NO_DATA too is an answer (an update that matched no row).
    SQLRETURN execute();
    // The first column of the first row as a number.
    std::optional<long long> fetchNumber();
    long long rowCount();
    Said why() const;

private:
    void bind(SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize, SQLPOINTER value,
              SQLLEN bufferLength, SQLLEN* length);

    const LedgerSession& session_;
    OdbcHandle<SQL_HANDLE_STMT> statement_;
    bool prepared_ = false;
    bool bound_ = true;
    SQLUSMALLINT parameter_ = 0;
    // Lists, not vectors: a bound buffer must not move when the next one is added.
    std::list<std::wstring> texts_;
    std::list<SQLLEN> lengths_;
    std::list<SQLBIGINT> numbers_;
};

}  // namespace tarnis
