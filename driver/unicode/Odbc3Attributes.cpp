// Connection and statement attributes of the Unicode build over the ODBC 2.x options.
// Text attributes arrive as UTF-16 in the wide calls and as UTF-8 in the 8-bit ones.
#include "Odbc3.h"

#include "driver/odbc/EntryPoints.h"
#include "driver/odbc/Options.h"
#include "driver/odbc/Wide.h"
#include "driver/wire/Export.h"

#include <cstring>
#include <string>

using namespace qn::odbc;
using namespace qn::odbc3;

namespace {

// Only attributes from 0 to 0xFFFF can name a 2.x option, so larger ODBC 3 attributes are never
// treated as text.
bool isString(SQLINTEGER attribute) {
    return attribute >= 0 && attribute <= 0xFFFF && optionType(static_cast<SQLUSMALLINT>(attribute)) == OptionType::String;
}

std::string narrowText(SQLPOINTER value, SQLINTEGER length) {
    const char *c = static_cast<const char *>(value);
    // SQL_NTS or any negative length reads up to the terminating NUL; otherwise exactly `length`
    // bytes are taken. For example, length 3 on "abcdef" gives "abc".
    return length == SQL_NTS || length < 0 ? std::string(c) : std::string(c, static_cast<std::size_t>(length));
}

SQLRETURN setConnect(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length, bool wideText) {
    // The attribute is not cut to 16 bits, which would make it alias another option (65537 would
    // become 1). 0xFFFF is passed instead.
    if (attribute < 0 || attribute > 0xFFFF)
        return SQLSetConnectOption(dbc, 0xFFFF, 0); // refused by the option code
    const auto option = static_cast<SQLUSMALLINT>(attribute);
    // Integer attributes carry their value in the pointer itself, and a null text value goes on
    // unconverted.
    if (!isString(attribute) || !value)
        return SQLSetConnectOption(dbc, option, reinterpret_cast<SQLULEN>(value));
    // Wide lengths are given in bytes and are halved to a character count, so 10 bytes become 5
    // characters; negative lengths such as SQL_NTS pass through unchanged. `text` lives until the
    // call returns, which keeps c_str valid.
    const std::string text = wideText ? wide::Narrow(static_cast<const SQLWCHAR *>(value),
                                                     length < 0 ? length : length / 2).text
                                      : narrowText(value, length);
    return SQLSetConnectOption(dbc, option, reinterpret_cast<SQLULEN>(text.c_str()));
}

SQLRETURN getConnect(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER capacity, SQLINTEGER *length,
                     bool wideText) {
    // Only the upper bound is checked here. A negative attribute fails isString and goes to
    // getConnectAttribute.
    if (attribute > 0xFFFF)
        return SQLGetConnectOption(dbc, 0xFFFF, nullptr);
    const auto option = static_cast<SQLUSMALLINT>(attribute);
    if (!isString(attribute))
        return onConnection(dbc, [&](Connection &c) { return getConnectAttribute(c, attribute, value, length); });
    // Text options are read into a SQL_MAX_OPTION_STRING_LENGTH buffer first, and a failed read
    // returns its status unchanged.
    wide::Answer a(SQL_MAX_OPTION_STRING_LENGTH);
    const SQLRETURN rc = SQLGetConnectOption(dbc, option, a.ptr());
    if (!wide::succeeded(rc))
        return rc;
    bool cut = false;
    if (wideText) {
        // The byte capacity becomes a count of SQLWCHAR units; give fills the buffer and the
        // length and reports whether the text was cut.
        cut = a.give(static_cast<SQLWCHAR *>(value), capacity / 2, length, sizeof(SQLWCHAR));
    } else {
        const std::string text(a.room.data());
        cut = !copyOut(text, static_cast<SQLCHAR *>(value), capacity);
        // The length reports the full text even when it was cut. A 20-byte text copied into a
        // capacity of 10 sets cut and writes 20.
        if (length)
            *length = static_cast<SQLINTEGER>(text.size());
    }
    return wide::truncatedOnConnection(dbc, rc, cut);
}

SQLRETURN setStmt(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value) {
    switch (attribute) {
    // The fetch pointers are kept in the per-statement store read back by fetchTargets and are not
    // passed to the 2.x options.
    case SQL_ATTR_ROWS_FETCHED_PTR:
        setRowsFetched(stmt, static_cast<SQLULEN *>(value));
        return SQL_SUCCESS;
    case SQL_ATTR_ROW_STATUS_PTR:
        setRowStatus(stmt, static_cast<SQLUSMALLINT *>(value));
        return SQL_SUCCESS;
    case SQL_ATTR_ROW_ARRAY_SIZE:
        // The ODBC 3 row array size maps onto the 2.x rowset size.
        return SQLSetStmtOption(stmt, SQL_ROWSET_SIZE, reinterpret_cast<SQLULEN>(value));
    case SQL_ATTR_PARAMSET_SIZE:
    case SQL_ATTR_PARAMS_PROCESSED_PTR:
    case SQL_ATTR_PARAM_STATUS_PTR:
    case SQL_ATTR_PARAM_BIND_TYPE:
    case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
        return onStatement(stmt, true, [&](Statement &s) { return setParamArrayAttribute(s, attribute, value); });
    default:
        return SQLSetStmtOption(stmt, static_cast<SQLUSMALLINT>(attribute < 0 || attribute > 0xFFFF ? 0xFFFF : attribute),
                                reinterpret_cast<SQLULEN>(value));
    }
}

SQLRETURN getStmt(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER *length) {
    // An attribute that names an implicit descriptor is answered first, as the raw handle bytes
    // with the length of a handle. A null statement skips this step.
    if (SQLHDESC desc = stmt ? implicitDescriptor(stmt, attribute) : nullptr) {
        if (value)
            std::memcpy(value, &desc, sizeof desc);
        if (length)
            *length = sizeof desc;
        return SQL_SUCCESS;
    }
    // The fetch pointers are read back from the same store that setStmt fills.
    if (attribute == SQL_ATTR_ROWS_FETCHED_PTR || attribute == SQL_ATTR_ROW_STATUS_PTR) {
        const FetchTargets t = fetchTargets(stmt);
        void *p = attribute == SQL_ATTR_ROWS_FETCHED_PTR ? static_cast<void *>(t.rowsFetched)
                                                         : static_cast<void *>(t.rowStatus);
        if (value)
            std::memcpy(value, &p, sizeof p);
        if (length)
            *length = sizeof p;
        return SQL_SUCCESS;
    }
    // The parameter array pointers come from fields of the Statement; every other attribute goes
    // through getStmtAttribute.
    return onStatement(stmt, false, [&](Statement &s) {
        void *pointer = nullptr;
        switch (attribute) {
        case SQL_ATTR_PARAMS_PROCESSED_PTR: pointer = s.rowCounter; break;
        case SQL_ATTR_PARAM_STATUS_PTR: pointer = s.paramStatus; break;
        case SQL_ATTR_PARAM_BIND_OFFSET_PTR: pointer = s.paramBindOffset; break;
        default: {
            SQLINTEGER width = 0;
            const SQLRETURN rc = getStmtAttribute(s, attribute, value, &width);
            if (length)
                *length = width;
            // The server binds parameters by column; the application's choice is kept here.
            if (attribute == SQL_ATTR_PARAM_BIND_TYPE && wide::succeeded(rc) && value) {
                const SQLULEN type = s.paramBindType;
                // A reported width of 4 copies four bytes; otherwise the whole SQLULEN is copied,
                // so the value matches the width the caller was told.
                std::memcpy(value, &type, width == 4 ? 4 : sizeof type);
            }
            return rc;
        }
        }
        if (value)
            std::memcpy(value, &pointer, sizeof pointer);
        if (length)
            *length = sizeof pointer;
        return SQLRETURN(SQL_SUCCESS);
    });
}

} // namespace

QN_EXPORT SQLRETURN SQLSetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length) {
    return setConnect(dbc, attribute, value, length, false);
}

QN_EXPORT SQLRETURN SQLSetConnectAttrW(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length) {
    return setConnect(dbc, attribute, value, length, true);
}

QN_EXPORT SQLRETURN SQLGetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER capacity,
                                      SQLINTEGER *length) {
    return getConnect(dbc, attribute, value, capacity, length, false);
}

QN_EXPORT SQLRETURN SQLGetConnectAttrW(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER capacity,
                                       SQLINTEGER *length) {
    return getConnect(dbc, attribute, value, capacity, length, true);
}

// No statement attribute carries text, so the wide forms are the 8-bit ones.
QN_EXPORT SQLRETURN SQLSetStmtAttr(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) {
    return setStmt(stmt, attribute, value);
}

QN_EXPORT SQLRETURN SQLSetStmtAttrW(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) {
    return setStmt(stmt, attribute, value);
}

QN_EXPORT SQLRETURN SQLGetStmtAttr(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                                   SQLINTEGER *length) {
    return getStmt(stmt, attribute, value, length);
}

QN_EXPORT SQLRETURN SQLGetStmtAttrW(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                                    SQLINTEGER *length) {
    return getStmt(stmt, attribute, value, length);
}
