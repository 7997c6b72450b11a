// Wide-character entry points beside the 8-bit ones, as the common open drivers ship
// them: an application (or pyodbc) that speaks UTF-16 gets its text through unchanged,
// and the driver manager then passes SQL_C_WCHAR data through instead of narrowing it.
// Each converts its text arguments to UTF-8, calls the 8-bit entry point, and converts
// text results back. Only the names of ODBC 2.x functions are added.
#include "Connect.h"
#include "EntryPoints.h"
#include "Wide.h"

#include "driver/wire/Export.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace qn::odbc;
using namespace qn::odbc::wide;

// The connects are marked wide: the server then opens its back end the same way.
QN_EXPORT SQLRETURN SQLConnectW(SQLHDBC dbc, SQLWCHAR *dsn, SQLSMALLINT dsnLen, SQLWCHAR *uid, SQLSMALLINT uidLen,
                                SQLWCHAR *pwd, SQLSMALLINT pwdLen) {
    Narrow d(dsn, dsnLen), u(uid, uidLen), p(pwd, pwdLen);
    return onConnection(dbc, [&](Connection &c) {
        c.wideConnect = true;
        return connect(c, d.text, reinterpret_cast<const char *>(u.ptr()), u.len16(),
                       reinterpret_cast<const char *>(p.ptr()), p.len16());
    });
}

QN_EXPORT SQLRETURN SQLDriverConnectW(SQLHDBC dbc, SQLHWND window, SQLWCHAR *in, SQLSMALLINT inLen, SQLWCHAR *out,
                                      SQLSMALLINT capacity, SQLSMALLINT *outLen, SQLUSMALLINT completion) {
    Narrow input(in, inLen);
    Answer a(capacity);
    SQLSMALLINT got = 0;
    const SQLRETURN rc = onConnection(dbc, [&](Connection &c) {
        c.wideConnect = true;
        return driverConnect(c, window, input.text, a.ptr(), a.size16(), &got, completion);
    });
    return succeeded(rc) ? truncatedOnConnection(dbc, rc, a.give(out, capacity, outLen)) : rc;
}

QN_EXPORT SQLRETURN SQLErrorW(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLWCHAR *state, SQLINTEGER *native,
                              SQLWCHAR *message, SQLSMALLINT capacity, SQLSMALLINT *length) {
    SQLCHAR narrowState[6] = {};
    Answer a(capacity);
    SQLSMALLINT got = 0;
    const SQLRETURN rc = SQLError(env, dbc, stmt, narrowState, native, a.ptr(), a.size16(), &got);
    if (!succeeded(rc))
        return rc;
    bool cut = false;
    if (state)
        copyWide(reinterpret_cast<char *>(narrowState), state, 6, cut);
    // SQLError reports its own cut message without a diagnostic of its own.
    return a.give(message, capacity, length) && rc == SQL_SUCCESS ? SQL_SUCCESS_WITH_INFO : rc;
}

QN_EXPORT SQLRETURN SQLExecDirectW(SQLHSTMT h, SQLWCHAR *text, SQLINTEGER length) {
    Narrow sql(text, length);
    return SQLExecDirect(h, sql.ptr(), sql.len32());
}

QN_EXPORT SQLRETURN SQLPrepareW(SQLHSTMT h, SQLWCHAR *text, SQLINTEGER length) {
    Narrow sql(text, length);
    return SQLPrepare(h, sql.ptr(), sql.len32());
}

QN_EXPORT SQLRETURN SQLNativeSqlW(SQLHDBC dbc, SQLWCHAR *in, SQLINTEGER inLen, SQLWCHAR *out, SQLINTEGER capacity,
                                  SQLINTEGER *outLen) {
    Narrow sql(in, inLen);
    Answer a(capacity + static_cast<long>(sql.text.size()));
    SQLINTEGER got = 0;
    const SQLRETURN rc = SQLNativeSql(dbc, sql.ptr(), sql.len32(), a.ptr(),
                                      static_cast<SQLINTEGER>(a.room.size()), &got);
    return succeeded(rc) ? truncatedOnConnection(dbc, rc, a.give(out, capacity, outLen)) : rc;
}

QN_EXPORT SQLRETURN SQLDescribeColW(SQLHSTMT h, SQLUSMALLINT column, SQLWCHAR *name, SQLSMALLINT capacity,
                                    SQLSMALLINT *nameLength, SQLSMALLINT *type, SQLULEN *precision, SQLSMALLINT *scale,
                                    SQLSMALLINT *nullable) {
    Answer a(capacity);
    SQLSMALLINT got = 0;
    const SQLRETURN rc =
        SQLDescribeCol(h, column, a.ptr(), a.size16(), &got, type, precision, scale, nullable);
    return succeeded(rc) ? truncatedOn(h, rc, a.give(name, capacity, nameLength)) : rc;
}

QN_EXPORT SQLRETURN SQLColAttributesW(SQLHSTMT h, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                                      SQLSMALLINT capacity, SQLSMALLINT *length, SQLLEN *number) {
    if (!textAttribute(field)) {
        SQLLEN value = 0;
        return SQLColAttributes(h, column, field, text, capacity, length, number ? number : &value);
    }
    // Capacity and length of a text attribute count bytes.
    const long units = capacity / static_cast<long>(sizeof(SQLWCHAR));
    Answer a(units);
    SQLSMALLINT got = 0;
    const SQLRETURN rc = SQLColAttributes(h, column, field, a.ptr(), a.size16(), &got, number);
    return succeeded(rc) ? truncatedOn(h, rc, a.give(static_cast<SQLWCHAR *>(text), units, length, sizeof(SQLWCHAR)))
                         : rc;
}

QN_EXPORT SQLRETURN SQLSetCursorNameW(SQLHSTMT h, SQLWCHAR *name, SQLSMALLINT length) {
    Narrow n(name, length);
    return SQLSetCursorName(h, n.ptr(), n.len16());
}

QN_EXPORT SQLRETURN SQLGetCursorNameW(SQLHSTMT h, SQLWCHAR *name, SQLSMALLINT capacity, SQLSMALLINT *length) {
    Answer a(capacity);
    SQLSMALLINT got = 0;
    const SQLRETURN rc = SQLGetCursorName(h, a.ptr(), a.size16(), &got);
    return succeeded(rc) ? truncatedOn(h, rc, a.give(name, capacity, length)) : rc;
}
