// ODBC 3 handle, attribute, transaction and fetch calls of the Unicode build, each
// mapped onto the ODBC 2.x call that does the work.
#include "Odbc3.h"

#include "driver/odbc/EntryPoints.h"
#include "driver/odbc/Records.h"
#include "driver/wire/Export.h"

#include <map>
#include <mutex>

namespace qn::odbc3 {

namespace {
std::mutex gLock;
// This build hands wide SQL types to its applications unchanged.
const bool gWideTypesOn = (qn::odbc::gWideTypes = true);
std::map<SQLHSTMT, FetchTargets> &targets() {
    static std::map<SQLHSTMT, FetchTargets> map;
    return map;
}
} // namespace

FetchTargets fetchTargets(SQLHSTMT stmt) {
    std::lock_guard<std::mutex> guard(gLock);
    auto it = targets().find(stmt);
    return it == targets().end() ? FetchTargets{} : it->second;
}

void setRowsFetched(SQLHSTMT stmt, SQLULEN *p) {
    std::lock_guard<std::mutex> guard(gLock);
    targets()[stmt].rowsFetched = p;
}

void setRowStatus(SQLHSTMT stmt, SQLUSMALLINT *p) {
    std::lock_guard<std::mutex> guard(gLock);
    targets()[stmt].rowStatus = p;
}

void forgetStatement(SQLHSTMT stmt) {
    std::lock_guard<std::mutex> guard(gLock);
    targets().erase(stmt);
    forgetDescriptors(stmt);
}

} // namespace qn::odbc3

using namespace qn::odbc3;

QN_EXPORT SQLRETURN SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE *output) {
    SQLRETURN rc = SQL_ERROR;
    switch (type) {
    case SQL_HANDLE_ENV: rc = SQLAllocEnv(output); break;
    case SQL_HANDLE_DBC: rc = SQLAllocConnect(input, output); break;
    case SQL_HANDLE_STMT: rc = SQLAllocStmt(input, output); break;
    case SQL_HANDLE_DESC:
        // Descriptors of the application's own would have to carry its bindings.
        return qn::odbc::onConnection(input, [](qn::odbc::Connection &c) {
            qn::odbc::recordError(c.error, "S1C00", 12);
            return SQLRETURN(SQL_ERROR);
        });
    default: return SQL_ERROR;
    }
    // A handle freed without SQLFreeHandle may come back at the same address: nothing of
    // its predecessor (above all its row pointers) may reach the new one.
    if ((rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && output && *output) {
        forgetDiagnostics(type, *output);
        if (type == SQL_HANDLE_STMT)
            forgetStatement(*output);
    }
    return rc;
}

QN_EXPORT SQLRETURN SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
    forgetDiagnostics(type, handle);
    switch (type) {
    case SQL_HANDLE_ENV: return SQLFreeEnv(handle);
    case SQL_HANDLE_DBC: return SQLFreeConnect(handle);
    case SQL_HANDLE_STMT: {
        const SQLRETURN rc = SQLFreeStmt(handle, SQL_DROP);
        if (rc == SQL_SUCCESS)
            forgetStatement(handle);
        return rc;
    }
    default: return SQL_INVALID_HANDLE;
    }
}

// The version an application declares decides the few answers that differ by it.
QN_EXPORT SQLRETURN SQLSetEnvAttr(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) {
    if (!env)
        return SQL_INVALID_HANDLE;
    if (attribute == SQL_ATTR_ODBC_VERSION)
        static_cast<qn::odbc::Environment *>(env)->odbcVersion =
            static_cast<SQLINTEGER>(reinterpret_cast<SQLLEN>(value));
    return SQL_SUCCESS;
}

QN_EXPORT SQLRETURN SQLGetEnvAttr(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                                  SQLINTEGER *length) {
    if (!env)
        return SQL_INVALID_HANDLE;
    SQLINTEGER answer = attribute == SQL_ATTR_ODBC_VERSION ? SQL_OV_ODBC3
                        : attribute == SQL_ATTR_OUTPUT_NTS ? SQL_TRUE
                                                           : 0;
    if (value)
        *static_cast<SQLINTEGER *>(value) = answer;
    if (length)
        *length = sizeof(SQLINTEGER);
    return SQL_SUCCESS;
}

QN_EXPORT SQLRETURN SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion) {
    if (type == SQL_HANDLE_DBC)
        return SQLTransact(nullptr, handle, static_cast<SQLUSMALLINT>(completion));
    return type == SQL_HANDLE_ENV ? SQL_SUCCESS : SQL_ERROR;
}

// The 2.x library's SQLFetch, compiled under this name for this build.
extern "C" SQLRETURN qnFetch2x(SQLHSTMT stmt);

// With a rows-fetched or row-status pointer set, SQLFetch fills them as SQLFetchScroll does.
QN_EXPORT SQLRETURN SQLFetch(SQLHSTMT stmt) {
    const FetchTargets t = fetchTargets(stmt);
    if (!t.rowsFetched && !t.rowStatus)
        return qnFetch2x(stmt);
    SQLULEN rows = 0;
    return SQLExtendedFetch(stmt, SQL_FETCH_NEXT, 0, t.rowsFetched ? t.rowsFetched : &rows, t.rowStatus);
}

QN_EXPORT SQLRETURN SQLFetchScroll(SQLHSTMT stmt, SQLSMALLINT orientation, SQLLEN offset) {
    const FetchTargets t = fetchTargets(stmt);
    SQLULEN rows = 0;
    return SQLExtendedFetch(stmt, static_cast<SQLUSMALLINT>(orientation), offset,
                            t.rowsFetched ? t.rowsFetched : &rows, t.rowStatus);
}

QN_EXPORT SQLRETURN SQLCloseCursor(SQLHSTMT stmt) { return SQLFreeStmt(stmt, SQL_CLOSE); }
