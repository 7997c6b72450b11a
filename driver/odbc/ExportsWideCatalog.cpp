// Wide-character forms of the catalog calls, the connection options and SQLGetInfo.
// A driver manager that has seen the wide connect calls only the wide forms of calls
// with text, so each must exist.
#include "Options.h"
#include "Wide.h"

#include "driver/wire/Export.h"

#include <string>
#include <vector>

using namespace qn::odbc;
using namespace qn::odbc::wide;

// QN_NARROW(x) declares xN from the pointer x and its length xL, so each wide parameter must be
// paired with a length named by adding L; QN_ARG(x) then expands to the narrowed pointer and its
// 16-bit length, the two arguments the 8-bit call takes for that text.
#define QN_NARROW(name) Narrow name##N(name, name##L)
#define QN_ARG(name) name##N.ptr(), name##N.len16()

// Each Narrow lives until the function returns, so the pointers QN_ARG hands to the 8-bit catalog
// call stay valid for the whole call; the return code is passed back unchanged.
QN_EXPORT SQLRETURN SQLTablesW(SQLHSTMT h, SQLWCHAR *q, SQLSMALLINT qL, SQLWCHAR *o, SQLSMALLINT oL, SQLWCHAR *t,
                               SQLSMALLINT tL, SQLWCHAR *k, SQLSMALLINT kL) {
    QN_NARROW(q); QN_NARROW(o); QN_NARROW(t); QN_NARROW(k);
    return SQLTables(h, QN_ARG(q), QN_ARG(o), QN_ARG(t), QN_ARG(k));
}

QN_EXPORT SQLRETURN SQLColumnsW(SQLHSTMT h, SQLWCHAR *q, SQLSMALLINT qL, SQLWCHAR *o, SQLSMALLINT oL, SQLWCHAR *t,
                                SQLSMALLINT tL, SQLWCHAR *c, SQLSMALLINT cL) {
    QN_NARROW(q); QN_NARROW(o); QN_NARROW(t); QN_NARROW(c);
    return SQLColumns(h, QN_ARG(q), QN_ARG(o), QN_ARG(t), QN_ARG(c));
}

QN_EXPORT SQLRETURN SQLStatisticsW(SQLHSTMT h, SQLWCHAR *q, SQLSMALLINT qL, SQLWCHAR *o, SQLSMALLINT oL, SQLWCHAR *t,
                                   SQLSMALLINT tL, SQLUSMALLINT unique, SQLUSMALLINT accuracy) {
    QN_NARROW(q); QN_NARROW(o); QN_NARROW(t);
    return SQLStatistics(h, QN_ARG(q), QN_ARG(o), QN_ARG(t), unique, accuracy);
}

QN_EXPORT SQLRETURN SQLTablePrivilegesW(SQLHSTMT h, SQLWCHAR *q, SQLSMALLINT qL, SQLWCHAR *o, SQLSMALLINT oL,
                                        SQLWCHAR *t, SQLSMALLINT tL) {
    QN_NARROW(q); QN_NARROW(o); QN_NARROW(t);
    return SQLTablePrivileges(h, QN_ARG(q), QN_ARG(o), QN_ARG(t));
}

QN_EXPORT SQLRETURN SQLColumnPrivilegesW(SQLHSTMT h, SQLWCHAR *q, SQLSMALLINT qL, SQLWCHAR *o, SQLSMALLINT oL,
                                         SQLWCHAR *t, SQLSMALLINT tL, SQLWCHAR *c, SQLSMALLINT cL) {
    QN_NARROW(q); QN_NARROW(o); QN_NARROW(t); QN_NARROW(c);
    return SQLColumnPrivileges(h, QN_ARG(q), QN_ARG(o), QN_ARG(t), QN_ARG(c));
}

// Only the text arguments are converted; kind, scope and nullable go through as given.
QN_EXPORT SQLRETURN SQLSpecialColumnsW(SQLHSTMT h, SQLUSMALLINT kind, SQLWCHAR *q, SQLSMALLINT qL, SQLWCHAR *o,
                                       SQLSMALLINT oL, SQLWCHAR *t, SQLSMALLINT tL, SQLUSMALLINT scope,
                                       SQLUSMALLINT nullable) {
    QN_NARROW(q); QN_NARROW(o); QN_NARROW(t);
    return SQLSpecialColumns(h, kind, QN_ARG(q), QN_ARG(o), QN_ARG(t), scope, nullable);
}

QN_EXPORT SQLRETURN SQLPrimaryKeysW(SQLHSTMT h, SQLWCHAR *q, SQLSMALLINT qL, SQLWCHAR *o, SQLSMALLINT oL, SQLWCHAR *t,
                                    SQLSMALLINT tL) {
    QN_NARROW(q); QN_NARROW(o); QN_NARROW(t);
    return SQLPrimaryKeys(h, QN_ARG(q), QN_ARG(o), QN_ARG(t));
}

QN_EXPORT SQLRETURN SQLForeignKeysW(SQLHSTMT h, SQLWCHAR *pq, SQLSMALLINT pqL, SQLWCHAR *po, SQLSMALLINT poL,
                                    SQLWCHAR *pt, SQLSMALLINT ptL, SQLWCHAR *fq, SQLSMALLINT fqL, SQLWCHAR *fo,
                                    SQLSMALLINT foL, SQLWCHAR *ft, SQLSMALLINT ftL) {
    QN_NARROW(pq); QN_NARROW(po); QN_NARROW(pt); QN_NARROW(fq); QN_NARROW(fo); QN_NARROW(ft);
    return SQLForeignKeys(h, QN_ARG(pq), QN_ARG(po), QN_ARG(pt), QN_ARG(fq), QN_ARG(fo), QN_ARG(ft));
}

QN_EXPORT SQLRETURN SQLProceduresW(SQLHSTMT h, SQLWCHAR *q, SQLSMALLINT qL, SQLWCHAR *o, SQLSMALLINT oL, SQLWCHAR *p,
                                   SQLSMALLINT pL) {
    QN_NARROW(q); QN_NARROW(o); QN_NARROW(p);
    return SQLProcedures(h, QN_ARG(q), QN_ARG(o), QN_ARG(p));
}

QN_EXPORT SQLRETURN SQLProcedureColumnsW(SQLHSTMT h, SQLWCHAR *q, SQLSMALLINT qL, SQLWCHAR *o, SQLSMALLINT oL,
                                         SQLWCHAR *p, SQLSMALLINT pL, SQLWCHAR *c, SQLSMALLINT cL) {
    QN_NARROW(q); QN_NARROW(o); QN_NARROW(p); QN_NARROW(c);
    return SQLProcedureColumns(h, QN_ARG(q), QN_ARG(o), QN_ARG(p), QN_ARG(c));
}

// There are no text arguments, so the call is forwarded as is.
QN_EXPORT SQLRETURN SQLGetTypeInfoW(SQLHSTMT h, SQLSMALLINT type) { return SQLGetTypeInfo(h, type); }

QN_EXPORT SQLRETURN SQLSetConnectOptionW(SQLHDBC dbc, SQLUSMALLINT option, SQLULEN value) {
    // Only string options with a non-null value are converted; numeric options carry their value
    // in the SQLULEN itself and are forwarded untouched.
    if (optionType(option) != OptionType::String || !value)
        return SQLSetConnectOption(dbc, option, value);
    // The wide value is read up to its terminator, as SQL_NTS tells Narrow.
    Narrow text(reinterpret_cast<const SQLWCHAR *>(value), SQL_NTS);
    // The narrowed string outlives the call, so the pointer cast back into an SQLULEN stays valid
    // while SQLSetConnectOption uses it.
    return SQLSetConnectOption(dbc, option, reinterpret_cast<SQLULEN>(text.text.c_str()));
}

QN_EXPORT SQLRETURN SQLGetConnectOptionW(SQLHDBC dbc, SQLUSMALLINT option, SQLPOINTER value) {
    if (optionType(option) != OptionType::String || !value)
        return SQLGetConnectOption(dbc, option, value);
    // The narrow answer is sized by SQL_MAX_OPTION_STRING_LENGTH, the bound the 8-bit call has to
    // fit within, since it takes no capacity.
    Answer a(SQL_MAX_OPTION_STRING_LENGTH);
    const SQLRETURN rc = SQLGetConnectOption(dbc, option, a.ptr());
    if (!succeeded(rc))
        return rc;
    // The caller's buffer is taken to hold SQL_MAX_OPTION_STRING_LENGTH characters plus a
    // terminator, and no length is asked back because SQLGetConnectOption has no length argument;
    // a cut string is reported through truncatedOnConnection.
    const bool cut = a.give(static_cast<SQLWCHAR *>(value), SQL_MAX_OPTION_STRING_LENGTH + 1,
                            static_cast<SQLINTEGER *>(nullptr));
    return truncatedOnConnection(dbc, rc, cut);
}

namespace {

// Information types answered with text.
bool textInfo(SQLUSMALLINT type) {
    // Types listed here have their answer converted between UTF-8 and wide text; any other type is
    // forwarded with the caller's buffer as is, so a text type missing from this list would come
    // back as 8-bit bytes.
    switch (type) {
    case SQL_DATA_SOURCE_NAME: case SQL_DRIVER_NAME: case SQL_DRIVER_VER: case SQL_ODBC_VER:
    case SQL_ROW_UPDATES: case SQL_SERVER_NAME: case SQL_SEARCH_PATTERN_ESCAPE: case SQL_DATABASE_NAME:
    case SQL_DBMS_NAME: case SQL_DBMS_VER: case SQL_ACCESSIBLE_TABLES: case SQL_ACCESSIBLE_PROCEDURES:
    case SQL_PROCEDURES: case SQL_DATA_SOURCE_READ_ONLY: case SQL_EXPRESSIONS_IN_ORDERBY:
    case SQL_IDENTIFIER_QUOTE_CHAR: case SQL_MULT_RESULT_SETS: case SQL_MULTIPLE_ACTIVE_TXN:
    case SQL_OUTER_JOINS: case SQL_OWNER_TERM: case SQL_PROCEDURE_TERM: case SQL_QUALIFIER_NAME_SEPARATOR:
    case SQL_QUALIFIER_TERM: case SQL_TABLE_TERM: case SQL_USER_NAME: case SQL_ODBC_SQL_OPT_IEF:
    case SQL_DRIVER_ODBC_VER: case SQL_COLUMN_ALIAS: case SQL_KEYWORDS: case SQL_ORDER_BY_COLUMNS_IN_SELECT:
    case SQL_SPECIAL_CHARACTERS: case SQL_MAX_ROW_SIZE_INCLUDES_LONG: case SQL_NEED_LONG_DATA_LEN:
    case SQL_LIKE_ESCAPE_CLAUSE: case SQL_CATALOG_NAME: case SQL_COLLATION_SEQ: case SQL_DESCRIBE_PARAMETER:
    case SQL_XOPEN_CLI_YEAR:
        return true;
    default:
        return false;
    }
}

} // namespace

QN_EXPORT SQLRETURN SQLGetInfoW(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER buffer, SQLSMALLINT capacity,
                                SQLSMALLINT *length) {
    if (!textInfo(type))
        return SQLGetInfo(dbc, type, buffer, capacity, length);
    // Capacity and length count bytes.
    const long units = capacity / static_cast<long>(sizeof(SQLWCHAR));
    // The narrow answer gets one unit per wide character that fits: capacity 40 with a 2-byte
    // SQLWCHAR gives 20 units, and an odd capacity such as 41 also gives 20, leaving the last byte
    // unused.
    Answer a(units);
    SQLSMALLINT got = 0;
    const SQLRETURN rc = SQLGetInfo(dbc, type, a.ptr(), a.size16(), &got);
    // sizeof(SQLWCHAR) goes to give so that the length it reports counts bytes; if the 8-bit call
    // fails, its return code comes back and the caller's buffer is not touched.
    return succeeded(rc)
               ? truncatedOnConnection(dbc, rc, a.give(static_cast<SQLWCHAR *>(buffer), units, length, sizeof(SQLWCHAR)))
               : rc;
}
