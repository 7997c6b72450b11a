/*
 * Sets and reads ODBC 2 connection and statement options and some ODBC 3 integer attributes,
 * mostly by asking the server through `Request`. `optionType` decides whether a value travels as a
 * 32-bit number or as text. Connection options set before connecting are queued in `conn.pending`,
 * and `applyPendingOptions` sends them later with numbers first. The deferred-bind option is kept
 * locally on the connection and statement. The bulk-read option is answered locally when a value
 * area is given, and is mirrored locally after the server accepts it. Bulk reading that came from
 * the data source's key is switched off through `bulkStepsAside` when a cursor type, rowset size
 * or concurrency needs the back end's cursor.
 */
#include "Options.h"

#include "Request.h"
#include "Statements.h"
#include "Statements.h"

#include <odbcinst.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "driver/session/ServerList.h"

namespace qn::odbc {

// The built-in option numbers are fixed here. Any other option is looked up in the server list
// file, and an option missing from it reads as "" and ends up Unknown.
OptionType optionType(SQLUSMALLINT option) {
    if (option <= 12 || (option >= 101 && option <= 104) || option == 107 || option == 108 ||
        (option >= 110 && option <= 112) || option == SQL_ENABLE_BULK_READ)
        return OptionType::Number;
    if (option == 105 || option == 106 || option == 109)
        return OptionType::String;
    // Profile text longer than 31 characters is cut short, so it matches neither keyword.
    char value[32] = {};
    const std::string key = std::to_string(option);
    const std::string path = qn::session::serverListPath();
    SQLGetPrivateProfileString("QNET Option Types", key.c_str(), "", value, sizeof value, path.c_str());
    if (std::strcmp(value, "STRING") == 0)
        return OptionType::String;
    if (std::strcmp(value, "DWORD") == 0)
        return OptionType::Number;
    return OptionType::Unknown;
}

namespace {

// Only the low 32 bits are kept: 0x100000005 is stored as 5.
void store32(SQLPOINTER value, SQLULEN v) {
    const auto narrow = static_cast<std::uint32_t>(v);
    std::memcpy(value, &narrow, sizeof narrow);
}

void notCapable(ErrorRecord &rec) { recordError(rec, "S1C00", 12, kNotCapableNative); }

// Request 50 or 51; the statement handle comes first for statements.
SQLRETURN sendSetOption(Connection &conn, ErrorRecord &rec, const Statement *stmt, SQLUSMALLINT option,
                        OptionType type, SQLULEN value) {
    Request req(conn, rec, true);
    if (!req.begin(stmt ? SQL_API_SQLSETSTMTOPTION : SQL_API_SQLSETCONNECTOPTION))
        return SQL_ERROR;
    if (stmt)
        req.handle(ITEM_HSTMT, stmt->serverHandle);
    req.i16(static_cast<std::int16_t>(option));
    // For a text option, `value` carries a pointer to NUL-terminated text rather than a number.
    if (type == OptionType::String)
        req.text(reinterpret_cast<const char *>(value), SQL_NTS);
    else
        req.i32(static_cast<std::int32_t>(value));
    return req.run();
}

SQLRETURN sendGetOption(Connection &conn, ErrorRecord &rec, const Statement *stmt, SQLUSMALLINT option,
                        OptionType type, SQLPOINTER value) {
    // Text answers get an area of 257 bytes and numeric answers get 4.
    const std::uint32_t capacity = type == OptionType::String ? 257 : 4;
    Request req(conn, rec, true);
    if (!req.begin(stmt ? SQL_API_SQLGETSTMTOPTION : SQL_API_SQLGETCONNECTOPTION))
        return SQL_ERROR;
    if (stmt)
        req.handle(ITEM_HSTMT, stmt->serverHandle);
    req.i16(static_cast<std::int16_t>(option)).output(ITEM_OUT_BINARY, capacity, value);
    const SQLRETURN rc = req.run();
    // A null `value` still sends the request, but nothing is copied back.
    if ((rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && value) {
        std::uint32_t got = 0;
        if (type == OptionType::String) {
            if (!req.getBlock(value, capacity, got))
                return SQL_ERROR;
        } else {
            // A 2.x option value is 32 bits wide: a wider write would overrun the caller.
            std::uint32_t v = 0;
            if (!req.getBlock(&v, 4, got))
                return SQL_ERROR;
            store32(value, v);
        }
    }
    return rc;
}

// Request 42 or 46 with an area of 8 bytes: the server answers with the bytes the data
// source's driver wrote.
SQLRETURN sendGetAttribute(Connection &conn, ErrorRecord &rec, const Statement *stmt, SQLINTEGER attribute,
                           SQLPOINTER value, SQLINTEGER *length) {
    // The attribute travels as a 16-bit item, so a wider number is refused before anything is
    // sent.
    if (attribute < INT16_MIN || attribute > INT16_MAX) {
        notCapable(rec);
        return SQL_ERROR;
    }
    if (!requireConnected(conn, rec))
        return SQL_ERROR;
    unsigned char area[8] = {};
    Request req(conn, rec, true);
    if (!req.begin(stmt ? SQL_API_SQLGETSTMTOPTION : SQL_API_SQLGETCONNECTOPTION))
        return SQL_ERROR;
    if (stmt)
        req.handle(ITEM_HSTMT, stmt->serverHandle);
    req.i16(static_cast<std::int16_t>(attribute)).output(ITEM_OUT_BINARY, sizeof area, area);
    const SQLRETURN rc = req.run();
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        return rc;
    std::uint32_t got = 0;
    if (!req.getBlock(area, sizeof area, got))
        return SQL_ERROR;
    // An answer longer than 4 bytes is taken as 8 bytes, anything else as 4. A 2-byte answer is
    // reported as 4, with the upper bytes zero from the area's initialization.
    const std::uint32_t width = got > 4 ? 8 : 4;
    if (value)
        std::memcpy(value, area, width);
    if (length)
        *length = static_cast<SQLINTEGER>(width);
    return rc;
}

} // namespace

SQLRETURN getConnectAttribute(Connection &conn, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER *length) {
    // These two are the driver's own options, answered through the option path with a fixed length
    // of 4.
    if (attribute == SQL_DEFERRED_BIND || attribute == SQL_ENABLE_BULK_READ) {
        if (length)
            *length = 4;
        return getConnectOption(conn, static_cast<SQLUSMALLINT>(attribute), value);
    }
    return sendGetAttribute(conn, conn.error, nullptr, attribute, value, length);
}

SQLRETURN getStmtAttribute(Statement &stmt, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER *length) {
    if (attribute == SQL_DEFERRED_BIND || attribute == SQL_ENABLE_BULK_READ) {
        if (length)
            *length = 4;
        return getStmtOption(stmt, static_cast<SQLUSMALLINT>(attribute), value);
    }
    // With a split parameter set, the current set size and areas are sent through `paramOptions`
    // first; a failure there is returned instead of the attribute.
    if (attribute == SQL_ATTR_PARAMSET_SIZE && stmt.paramSetSplit) {
        const SQLRETURN rc = paramOptions(stmt, stmt.paramSetSize, stmt.rowCounter);
        if (!ok(rc))
            return rc;
    }
    return sendGetAttribute(*stmt.connection, stmt.error, &stmt, attribute, value, length);
}

SQLRETURN setParamArrayAttribute(Statement &stmt, SQLINTEGER attribute, SQLPOINTER value) {
    // For integer attributes, the pointer argument itself carries the number.
    const auto number = reinterpret_cast<SQLULEN>(value);
    switch (attribute) {
    case SQL_ATTR_PARAM_BIND_TYPE:
        stmt.paramBindType = number;
        return SQL_SUCCESS;
    case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
        stmt.paramBindOffset = static_cast<SQLULEN *>(value);
        return SQL_SUCCESS;
    case SQL_ATTR_PARAMSET_SIZE:
        if (number < 1) {
            recordError(stmt.error, "S1024", 25);
            return SQL_ERROR;
        }
        return paramOptions(stmt, number, stmt.rowCounter);
    case SQL_ATTR_PARAMS_PROCESSED_PTR:
        return paramOptions(stmt, stmt.paramSetSize, static_cast<SQLULEN *>(value));
    case SQL_ATTR_PARAM_STATUS_PTR: {
        // The previous status area is kept so that a refusal from `paramOptions` leaves the
        // statement as it was.
        SQLUSMALLINT *before = stmt.paramStatus;
        stmt.paramStatus = static_cast<SQLUSMALLINT *>(value);
        const SQLRETURN rc = paramOptions(stmt, stmt.paramSetSize, stmt.rowCounter);
        if (!ok(rc))
            stmt.paramStatus = before;
        return rc;
    }
    default:
        notCapable(stmt.error);
        return SQL_ERROR;
    }
}

bool bulkStepsAside(Statement &stmt) {
    // Bulk reading gives way only if it came from the key, no block was laid out, and the
    // connection is live. A failed request leaves bulk reading on and returns false.
    if (!stmt.bulkFromKey || stmt.bulkLaidOut || !stmt.connection->connected)
        return false;
    ErrorRecord ignored;
    if (!ok(sendSetOption(*stmt.connection, ignored, &stmt, SQL_ENABLE_BULK_READ, OptionType::Number, 0)))
        return false;
    stmt.bulkRowsetSize = 0;
    stmt.bulkFromKey = false;
    stmt.bulkState = 5;
    return true;
}

bool bulkStepsAside(Connection &conn) {
    if (!conn.bulkFromKey)
        return false;
    // When not connected, only the local state is cleared.
    if (conn.connected) {
        ErrorRecord ignored;
        if (!ok(sendSetOption(conn, ignored, nullptr, SQL_ENABLE_BULK_READ, OptionType::Number, 0)))
            return false;
    }
    conn.bulkRead = 0;
    conn.bulkFromKey = false;
    return true;
}

SQLRETURN setConnectOption(Connection &conn, SQLUSMALLINT option, SQLULEN value) {
    // Deferred binding is only recorded locally and never sent.
    if (option == SQL_DEFERRED_BIND) {
        conn.deferredBind = value;
        return SQL_SUCCESS;
    }
    // While bulk reading is on, a cursor type other than 0 or a rowset size other than 1 must
    // switch it off. So must a concurrency other than read-only when bulk came from the key. If it
    // cannot be switched off (including bulk reading not from the key), S1001 is reported.
    if (conn.bulkRead != 0 &&
        ((option == SQL_CURSOR_TYPE && value != 0) || (option == SQL_ROWSET_SIZE && value != 1) ||
         (option == SQL_CONCURRENCY && value != SQL_CONCUR_READ_ONLY && conn.bulkFromKey)) &&
        !bulkStepsAside(conn)) {
        recordError(conn.error, "S1001", 67);
        return SQL_ERROR;
    }
    // Turning bulk reading on needs the mirrored cursor type 0 and rowset size 1; these mirrors
    // change only after the server accepts them.
    if (option == SQL_ENABLE_BULK_READ && value != 0) {
        if (conn.cursorType != 0) {
            recordError(conn.error, "S1001", 64);
            return SQL_ERROR;
        }
        if (conn.rowsetSize != 1) {
            recordError(conn.error, "S1001", 65);
            return SQL_ERROR;
        }
    }
    const OptionType type = optionType(option);
    // `SQL_BIND_TYPE` accepts only 0, column-wise binding.
    if (type == OptionType::Unknown || (option == SQL_BIND_TYPE && value != 0)) {
        notCapable(conn.error);
        return SQL_ERROR;
    }
    if (conn.connected) {
        const SQLRETURN rc = sendSetOption(conn, conn.error, nullptr, option, type, value);
        // The local mirrors follow only an accepted value, so a refused option leaves them
        // unchanged.
        if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
            if (option == SQL_ROWSET_SIZE)
                conn.rowsetSize = value;
            else if (option == SQL_CURSOR_TYPE)
                conn.cursorType = value;
            else if (option == SQL_ENABLE_BULK_READ)
                conn.bulkRead = value;
        }
        return rc;
    }
    // While not connected, the option is queued and reported as a success. Text is copied, up to
    // 256 characters, and a null text is queued as empty.
    PendingOption p;
    p.option = option;
    p.isString = type == OptionType::String;
    if (p.isString) {
        const char *s = reinterpret_cast<const char *>(value);
        p.text = s ? std::string(s, strnlen(s, 256)) : std::string();
    } else {
        p.number = value;
    }
    conn.pending.push_back(std::move(p));
    return SQL_SUCCESS;
}

void applyPendingOptions(Connection &conn) {
    // The swap empties the queue, so a later call does not send these options again.
    std::vector<PendingOption> pending;
    pending.swap(conn.pending);
    ErrorRecord ignored;
    // Two passes: numeric options first, then text options. Each result is discarded, and the
    // error record is cleared between options.
    for (int strings = 0; strings < 2; ++strings) {
        for (const PendingOption &p : pending) {
            if (p.isString != (strings == 1))
                continue;
            // The text pointer stays valid because `pending` lives until the function returns.
            const SQLULEN value = p.isString ? reinterpret_cast<SQLULEN>(p.text.c_str()) : p.number;
            const OptionType type = p.isString ? OptionType::String : OptionType::Number;
            const SQLRETURN rc = sendSetOption(conn, ignored, nullptr, p.option, type, value);
            ignored.clear();
            if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
                if (p.option == SQL_ROWSET_SIZE)
                    conn.rowsetSize = p.number;
                else if (p.option == SQL_CURSOR_TYPE)
                    conn.cursorType = p.number;
                else if (p.option == SQL_ENABLE_BULK_READ)
                    conn.bulkRead = p.number;
            }
            // A connection lost during a request stops the remaining options.
            if (!conn.connected)
                return;
        }
    }
}

SQLRETURN getConnectOption(Connection &conn, SQLUSMALLINT option, SQLPOINTER value) {
    // With a null `value` these options are not answered locally but go on to the server path.
    if ((option == SQL_DEFERRED_BIND || option == SQL_ENABLE_BULK_READ) && value) {
        store32(value, option == SQL_DEFERRED_BIND ? conn.deferredBind : conn.bulkRead);
        return SQL_SUCCESS;
    }
    const OptionType type = optionType(option);
    if (type == OptionType::Unknown) {
        notCapable(conn.error);
        return SQL_ERROR;
    }
    // Reading needs a live connection, whereas setting queues the option.
    if (!requireConnected(conn, conn.error))
        return SQL_ERROR;
    return sendGetOption(conn, conn.error, nullptr, option, type, value);
}

SQLRETURN setStmtOption(Statement &stmt, SQLUSMALLINT option, SQLULEN value) {
    if (option == SQL_DEFERRED_BIND) {
        stmt.deferredBind = value;
        return SQL_SUCCESS;
    }
    const OptionType type = optionType(option);
    if (type == OptionType::Unknown || (option == SQL_BIND_TYPE && value != 0)) {
        notCapable(stmt.error);
        return SQL_ERROR;
    }
    Connection &conn = *stmt.connection;
    if (!requireConnected(conn, stmt.error))
        return SQL_ERROR;
    // Rowsets, scrolling and positioned updates need the back end's own cursor: bulk
    // reading that came from the key leaves the statement to it.
    if ((option == SQL_ROWSET_SIZE && value > 1) || (option == SQL_CURSOR_TYPE && value != SQL_CURSOR_FORWARD_ONLY) ||
        (option == SQL_CONCURRENCY && value != SQL_CONCUR_READ_ONLY))
        bulkStepsAside(stmt);
    // The option is sent whether or not bulk reading managed to step aside.
    const SQLRETURN rc = sendSetOption(conn, stmt.error, &stmt, option, type, value);
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
        // An explicit bulk-read setting accepted by the server means bulk reading no longer counts
        // as coming from the key.
        if (option == SQL_ENABLE_BULK_READ)
            stmt.bulkFromKey = false;
        if (option == SQL_ROWSET_SIZE)
            stmt.rowsetSize = value;
        else if (option == SQL_ENABLE_BULK_READ)
            stmt.bulkRowsetSize = value;
    }
    return rc;
}

SQLRETURN getStmtOption(Statement &stmt, SQLUSMALLINT option, SQLPOINTER value) {
    // The driver's own options succeed even with a null `value`, writing nothing then.
    if (option == SQL_DEFERRED_BIND || option == SQL_ENABLE_BULK_READ) {
        if (value)
            store32(value, option == SQL_DEFERRED_BIND ? stmt.deferredBind : stmt.bulkRowsetSize);
        return SQL_SUCCESS;
    }
    const OptionType type = optionType(option);
    if (type == OptionType::Unknown) {
        notCapable(stmt.error);
        return SQL_ERROR;
    }
    Connection &conn = *stmt.connection;
    if (!requireConnected(conn, stmt.error))
        return SQL_ERROR;
    return sendGetOption(conn, stmt.error, &stmt, option, type, value);
}

} // namespace qn::odbc
