// SQLGetFunctions and SQLGetInfo: answered from the blocks the server sends after
// connecting where they can be, else by the server.
#include "EntryPoints.h"
#include "InfoBlock.h"
#include "Request.h"

#include "driver/wire/Export.h"

#include <cstring>

using namespace qn::odbc;

namespace {

bool copyInfoString(Connection &c, const std::string &value, SQLPOINTER buffer, SQLSMALLINT capacity,
                    SQLSMALLINT *length) {
    bool fits = true;
    if (buffer && capacity > 0)
        fits = copyOut(value, static_cast<SQLCHAR *>(buffer), capacity);
    else if (buffer)
        fits = false;
    if (length)
        *length = static_cast<SQLSMALLINT>(value.size());
    if (!fits)
        recordError(c.error, "01004", 29);
    return fits;
}

SQLRETURN fromServer(Connection &c, SQLUSMALLINT type, SQLPOINTER buffer, SQLSMALLINT capacity,
                     SQLSMALLINT *length) {
    Request req(c, c.error, true);
    if (!req.begin(SQL_API_SQLGETINFO))
        return SQL_ERROR;
    const auto cap = static_cast<std::uint32_t>(capacity > 0 ? capacity : 0);
    req.i16(static_cast<std::int16_t>(type)).output(ITEM_OUT_BINARY, cap, buffer).i16(capacity).output(
        ITEM_OUT_SHORT, 2, length);
    const SQLRETURN rc = req.run();
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        return rc;
    std::uint32_t got = 0;
    std::int16_t n = 0;
    if (buffer && cap > 0)
        req.getBlock(buffer, cap, got);
    if (length && req.get16(n))
        *length = n;
    if (!req.ok())
        return SQL_ERROR;
    if (type == SQL_DRIVER_ODBC_VER && buffer && got >= 2) {
        const char *v = static_cast<const char *>(buffer);
        if (v[0] > '0' || v[1] > '2') {
            if (!copyInfoString(c, "02.50", buffer, capacity, length))
                return SQL_SUCCESS_WITH_INFO;
        }
    }
    if (type == SQL_ACTIVE_STATEMENTS && buffer)
        applyStatementLimit(c, buffer, capacity);
    return rc;
}

} // namespace

QN_EXPORT SQLRETURN SQLGetFunctions(SQLHDBC dbc, SQLUSMALLINT function, SQLUSMALLINT *supported) {
    return onConnection(dbc, [&](Connection &c) -> SQLRETURN {
        if ((c.grantedOptions & 4u) && c.bitmapReceived && function < 100) {
            if (!supported)
                return SQL_SUCCESS;
            if (function == SQL_API_ALL_FUNCTIONS) {
                for (int i = 0; i < 100; ++i)
                    supported[i] = c.functionBitmap[static_cast<std::size_t>(i)] ? SQL_TRUE : SQL_FALSE;
            } else {
                *supported = c.functionBitmap[function] ? SQL_TRUE : SQL_FALSE;
            }
            return SQL_SUCCESS;
        }
        if (!requireConnected(c, c.error))
            return SQL_ERROR;
        const std::uint32_t capacity = function == SQL_API_ALL_FUNCTIONS ? 200 : 2;
        Request req(c, c.error, true);
        if (!req.begin(SQL_API_SQLGETFUNCTIONS))
            return SQL_ERROR;
        req.i16(static_cast<std::int16_t>(function)).output(ITEM_OUT_BINARY, capacity, supported);
        const SQLRETURN rc = req.run();
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            return rc;
        if (supported) {
            unsigned char raw[200] = {};
            std::uint32_t got = 0;
            if (!req.getBlock(raw, capacity, got))
                return SQL_ERROR;
            for (std::uint32_t i = 0; i + 1 < capacity && i < got; i += 2)
                supported[i / 2] = static_cast<SQLUSMALLINT>(raw[i] | (raw[i + 1] << 8));
        }
        return rc;
    });
}

QN_EXPORT SQLRETURN SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER buffer, SQLSMALLINT capacity,
                               SQLSMALLINT *length) {
    return onConnection(dbc, [&](Connection &c) -> SQLRETURN {
        if (type == SQL_DRIVER_ODBC_VER && !c.connectedAtServer && !c.browseComplete) {
            if (buffer && capacity > 0)
                copyOut("02.50", static_cast<SQLCHAR *>(buffer), capacity);
            if (length)
                *length = 5;
            return SQL_SUCCESS;
        }
        if (!requireConnected(c, c.error))
            return SQL_ERROR;
        c.link->setLastReplyCode(0);
        const char *local = type == SQL_DATA_SOURCE_NAME ? c.dsn.c_str()
                            : type == SQL_DRIVER_NAME    ? "QUILLNET.DLL"
                            : type == SQL_DRIVER_VER     ? "1.00.21.004"
                                                         : nullptr;
        if (local)
            return copyInfoString(c, local, buffer, capacity, length) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
        if (cachedInfo(c, type, buffer, capacity, length))
            return SQL_SUCCESS;
        return fromServer(c, type, buffer, capacity, length);
    });
}
