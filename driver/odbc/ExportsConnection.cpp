// Environment and connection entry points.
#include "Connect.h"
#include "EntryPoints.h"
#include "Options.h"
#include "Statements.h"

#include "driver/wire/Export.h"

#include <new>

using namespace qn::odbc;

// Allocation uses nothrow new, so running out of memory yields SQL_ERROR with *env left null
// rather than an exception crossing the C boundary.
QN_EXPORT SQLRETURN SQLAllocEnv(SQLHENV *env) {
    if (!env)
        return SQL_ERROR;
    *env = new (std::nothrow) Environment;
    return *env ? SQL_SUCCESS : SQL_ERROR;
}

// Deleting a null pointer does nothing, so a null env also returns SQL_SUCCESS, unlike
// SQLFreeConnect, which rejects null with SQL_INVALID_HANDLE.
QN_EXPORT SQLRETURN SQLFreeEnv(SQLHENV env) {
    delete static_cast<Environment *>(env);
    return SQL_SUCCESS;
}

// The environment handle is not checked here; it is handed to newConnection as is, and a null
// result from it becomes SQL_ERROR.
QN_EXPORT SQLRETURN SQLAllocConnect(SQLHENV env, SQLHDBC *dbc) {
    if (!dbc)
        return SQL_ERROR;
    *dbc = newConnection(static_cast<Environment *>(env));
    return *dbc ? SQL_SUCCESS : SQL_ERROR;
}

QN_EXPORT SQLRETURN SQLFreeConnect(SQLHDBC dbc) {
    if (!dbc)
        return SQL_INVALID_HANDLE;
    return freeConnection(static_cast<Connection *>(dbc));
}

QN_EXPORT SQLRETURN SQLConnect(SQLHDBC dbc, SQLCHAR *dsn, SQLSMALLINT dsnLen, SQLCHAR *uid, SQLSMALLINT uidLen,
                               SQLCHAR *pwd, SQLSMALLINT pwdLen) {
    return onConnection(dbc, [&](Connection &c) {
        // The flag is reset on every 8-bit connect so that a handle last connected through
        // SQLConnectW or SQLDriverConnectW does not keep the wide setting.
        c.wideConnect = false;
        return connect(c, textArg(dsn, dsnLen), reinterpret_cast<const char *>(uid), uidLen,
                       reinterpret_cast<const char *>(pwd), pwdLen);
    });
}

QN_EXPORT SQLRETURN SQLDriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR *in, SQLSMALLINT inLen, SQLCHAR *out,
                                     SQLSMALLINT capacity, SQLSMALLINT *outLen, SQLUSMALLINT completion) {
    return onConnection(dbc, [&](Connection &c) {
        c.wideConnect = false;
        return driverConnect(c, window, textArg(in, inLen), out, capacity, outLen, completion);
    });
}

QN_EXPORT SQLRETURN SQLBrowseConnect(SQLHDBC dbc, SQLCHAR *in, SQLSMALLINT inLen, SQLCHAR *out, SQLSMALLINT capacity,
                                     SQLSMALLINT *outLen) {
    return onConnection(dbc, [&](Connection &c) {
        c.wideConnect = false;
        return browseConnect(c, in, inLen, out, capacity, outLen);
    });
}

QN_EXPORT SQLRETURN SQLDisconnect(SQLHDBC dbc) {
    return onConnection(dbc, [](Connection &c) { return disconnect(c); });
}

QN_EXPORT SQLRETURN SQLAllocStmt(SQLHDBC dbc, SQLHSTMT *stmt) {
    return onConnection(dbc, [&](Connection &c) {
        Statement *s = nullptr;
        // A null stmt is passed on as null so allocStatement can report it itself; the new handle
        // is written back only when the caller gave somewhere to put it.
        const SQLRETURN rc = allocStatement(c, stmt ? &s : nullptr);
        if (stmt)
            *stmt = s;
        return rc;
    });
}

QN_EXPORT SQLRETURN SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) {
    Statement *dropped = nullptr;
    const SQLRETURN rc = onStatement(stmt, false, [&](Statement &s) {
        bool drop = false;
        const SQLRETURN r = freeStatement(s, option, drop);
        // The statement is remembered for deletion only when freeStatement asked for a drop and
        // succeeded; on failure it stays allocated and usable.
        if (drop && (r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO))
            dropped = &s;
        return r;
    });
    delete dropped; // after the connection's lock is released
    return rc;
}

QN_EXPORT SQLRETURN SQLTransact(SQLHENV, SQLHDBC dbc, SQLUSMALLINT type) {
    // With no connection handle the type argument is ignored.
    if (!dbc)
        return SQL_SUCCESS; // nothing is kept per environment
    return onConnection(dbc, [&](Connection &c) { return transact(c, type); });
}

QN_EXPORT SQLRETURN SQLSetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLULEN value) {
    return onConnection(dbc, [&](Connection &c) { return setConnectOption(c, option, value); });
}

QN_EXPORT SQLRETURN SQLGetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLPOINTER value) {
    return onConnection(dbc, [&](Connection &c) { return getConnectOption(c, option, value); });
}

QN_EXPORT SQLRETURN SQLError(SQLHENV, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR *state, SQLINTEGER *native,
                             SQLCHAR *message, SQLSMALLINT capacity, SQLSMALLINT *length) {
    // A statement handle is looked at first, and its diagnostics are read while holding its
    // connection's mutex.
    if (stmt) {
        auto &s = *static_cast<Statement *>(stmt);
        std::lock_guard<std::mutex> guard(s.connection->lock);
        return errorFor(*s.connection, &s, state, native, message, capacity, length);
    }
    if (dbc) {
        auto &c = *static_cast<Connection *>(dbc);
        std::lock_guard<std::mutex> guard(c.lock);
        return errorFor(c, nullptr, state, native, message, capacity, length);
    }
    // With only an environment handle, or no handle at all, no record is returned.
    return SQL_NO_DATA_FOUND;
}

QN_EXPORT SQLRETURN SQLNativeSql(SQLHDBC dbc, SQLCHAR *in, SQLINTEGER inLen, SQLCHAR *out, SQLINTEGER capacity,
                                 SQLINTEGER *outLen) {
    return onConnection(dbc, [&](Connection &c) {
        // The connection state is checked first, so an unconnected handle fails with the error
        // requireConnected records in c.error before nativeSql is reached.
        if (!requireConnected(c, c.error))
            return SQLRETURN(SQL_ERROR);
        return nativeSql(c, reinterpret_cast<const char *>(in), inLen, out, capacity, outLen);
    });
}

namespace {
const char *gCaption = nullptr;
const char *gHelpFile = nullptr;
} // namespace

// The loader's entry of the original platform: the names the driver's message boxes use.
QN_EXPORT int LibMain(void *, unsigned, void *) {
    // The two globals are set only here, when the loader calls this entry; returning 1 lets the
    // load go on.
    gCaption = "QuillNet";
    gHelpFile = "QUILLNET.HLP";
    return 1;
}

QN_EXPORT void LoadByOrdinal() {}
