// The driver loaded straight from its library, bypassing the driver manager, so
// tests see exactly what each entry point answers.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Declares one member pointer with exactly the type of the sql.h declaration of that name, so
// calls through it are type-checked. It starts null.
#define QN_ENTRY(name) decltype(&::name) name = nullptr;
// Looks the name up in lib; a symbol the library lacks leaves that member null.
#define QN_LOAD(name) name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));

// One list drives both the declarations and the loading, so a name added here is declared and
// resolved together.
#define QN_ENTRIES(X)                                                                                          \
    X(SQLAllocEnv) X(SQLFreeEnv) X(SQLAllocConnect) X(SQLFreeConnect) X(SQLConnect) X(SQLDriverConnect)        \
    X(SQLBrowseConnect)                                                                                        \
    X(SQLDisconnect) X(SQLAllocStmt) X(SQLFreeStmt) X(SQLTransact) X(SQLSetConnectOption)                      \
    X(SQLGetConnectOption) X(SQLError) X(SQLPrepare) X(SQLExecute) X(SQLExecDirect) X(SQLNumResultCols)        \
    X(SQLDescribeCol) X(SQLColAttributes) X(SQLBindCol) X(SQLFetch) X(SQLExtendedFetch) X(SQLGetData)          \
    X(SQLBindParameter) X(SQLParamData) X(SQLPutData) X(SQLSetPos) X(SQLRowCount) X(SQLGetFunctions)           \
    X(SQLSetStmtOption) X(SQLGetStmtOption) X(SQLGetInfo) X(SQLNumParams) X(SQLCancel) X(SQLMoreResults)      \
    X(SQLParamOptions) X(SQLSetCursorName) X(SQLGetCursorName) X(SQLNativeSql) X(SQLColumns) X(SQLTables) X(SQLGetTypeInfo)

// Exposes the driver's own entry points, resolved from the library at construction, so tests call
// the driver without going through a manager.
struct DriverApi {
    void *lib = nullptr;
    QN_ENTRIES(QN_ENTRY)

    DriverApi() {
        const char *path = std::getenv("QN_DRIVER");
        // With QN_DRIVER unset, or the library not loadable, lib and every entry stay null.
        // RTLD_LOCAL keeps the library's symbols out of the global namespace.
        lib = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!lib)
            return;
        QN_ENTRIES(QN_LOAD)
    }
    ~DriverApi() {
        // dlclose runs only for a library that actually loaded.
        if (lib)
            dlclose(lib);
    }
};

// One diagnostic as SQLError returns it.
struct Diag {
    // The default matches what SQLError returns when the queue is empty.
    SQLRETURN rc = SQL_NO_DATA_FOUND;
    std::string state;
    SQLINTEGER native = 0;
    std::string message;
};

// Pops one record for the given handles. State and message are filled only on SQL_SUCCESS, so on
// any other return code they stay empty.
inline Diag nextError(DriverApi &api, SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt) {
    // 6 bytes hold a five-character state plus its terminator; 600 bytes hold the message.
    SQLCHAR state[6] = {}, message[600] = {};
    SQLSMALLINT len = 0;
    Diag d;
    d.rc = api.SQLError(env, dbc, stmt, state, &d.native, message, sizeof message, &len);
    if (d.rc == SQL_SUCCESS) {
        d.state = reinterpret_cast<char *>(state);
        d.message = reinterpret_cast<char *>(message);
    }
    return d;
}

// The prefix the driver puts in front of every message, as an inline variable shared by every file
// that includes this header.
inline const std::string kPrefix = "[Harrow Bay][Quill Net]";
