/*
 * Carries out connection-level ODBC work: SQLConnect, SQLDriverConnect, disconnect and free,
 * statement allocation, transactions and SQLError. A connect gathers keyword values from odbc.ini
 * and from the connection string, opens the server session, then sends one scrambled request.
 * After success it reads the function bitmap and info block and applies the BulkRowset key. Any
 * SQL_ERROR on the way tears the session down but keeps the error record. askServer is the shared
 * path for fetching server-side diagnostics. Through the link's last reply code it decides whether
 * a later SQLError needs to ask the server at all.
 */
#include "Connect.h"

#include "ConnString.h"
#include "Prompting.h"
#include "Errors.h"
#include "Options.h"
#include "Request.h"
#include "SessionGlue.h"

#include "driver/setup/core/SetupRecord.h"

#include <odbcinst.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qn::odbc {

// The 256-byte buffer limits a value to 255 characters.
std::string profile(const std::string &section, const char *key, const char *fallback) {
    char value[256] = {};
    SQLGetPrivateProfileString(section.c_str(), key, fallback, value, sizeof value, "odbc.ini");
    return value;
}

namespace {

bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

std::uint32_t optionBits(const std::string &allowGetData, const std::string &allowDataDict, bool byPrefix) {
    std::uint32_t bits = 0;
    // With byPrefix any value starting with '0' disables the option; without it only the exact
    // text "0" does. For "0x", byPrefix false gives true and byPrefix true gives false.
    const bool getData = byPrefix ? allowGetData.rfind('0', 0) != 0 : allowGetData != "0";
    const bool dataDict = byPrefix ? allowDataDict.rfind('0', 0) != 0 : allowDataDict != "0";
    // GetData requests bits 1 and 2; the data dictionary requests bits 1 and 16, so bit 1 is set
    // when either is allowed.
    if (getData)
        bits |= 1u | 2u;
    if (dataDict)
        bits |= 1u | 16u;
    return bits;
}

std::string given(const char *s, SQLSMALLINT len) {
    if (!s)
        return {};
    // SQL_NTS or any negative length means a terminated string; a null pointer gives an empty
    // string.
    return len == SQL_NTS || len < 0 ? std::string(s) : std::string(s, static_cast<std::size_t>(len));
}

// A failed connect leaves the connection closed but keeps the reason.
SQLRETURN failAndDisconnect(Connection &conn, SQLRETURN rc) {
    // disconnect clears conn.error, so the record is copied first and put back after.
    ErrorRecord kept = conn.error;
    disconnect(conn);
    conn.error = kept;
    return rc;
}

} // namespace

Connection *newConnection(Environment *env) {
    // Allocation failure returns null instead of throwing.
    auto *conn = new (std::nothrow) Connection;
    if (conn)
        conn->environment = env;
    return conn;
}

void loadDataSource(Connection &conn, const std::string &dsn) {
    conn.serverDsn = profile(dsn, "ServerDSN");
    conn.networkAddr = profile(dsn, "NetworkAddr");
    conn.serverName = profile(dsn, "ServerName");
    const std::string tryIp = profile(dsn, "TryIP", "No");
    // TryIP is on unless the value starts with 'N'; its default "No" leaves it off. StoredIP is
    // read only when TryIP is on.
    conn.tryIp = tryIp.rfind('N', 0) != 0;
    conn.storedIp = conn.tryIp ? profile(dsn, "StoredIP") : std::string();
    conn.port = profile(dsn, "ServerPort");
    conn.encryption = profile(dsn, "Encryption");
    conn.timeout = profile(dsn, "Timeout", "0");
}

void readConnectBlocks(Connection &conn, Request &req) {
    bool ok = true;
    std::uint32_t got = 0;
    // Granted bit 4 means a 100-byte function bitmap follows the reply, and bit 8 a 76-byte info
    // block. Each must arrive whole to count.
    if (conn.grantedOptions & 4u) {
        ok = conn.link->getBinary(1, conn.functionBitmap.data(), 100, got) && got == 100;
        conn.bitmapReceived = ok;
    }
    // The info block is read only after a good bitmap read, keeping the reply's items in order.
    if (ok && (conn.grantedOptions & 8u))
        ok = conn.link->getBinary(1, conn.infoBlock.data(), 76, got) && got == 76;
    conn.infoReceived = ok && (conn.grantedOptions & 8u);
    if (!ok) {
        // A broken read leaves every answer to the server.
        conn.bitmapReceived = false;
        // Zeroing the first four bytes of the info block leaves no received answers in it.
        std::fill(conn.infoBlock.begin(), conn.infoBlock.begin() + 4, 0);
    }
    (void)req;
}

// The data source's BulkRowset key: bulk reading for every statement of the
// connection, unless the application chose its own bulk size or a rowset. Without
// the key blocks of the default size are read; 0 turns bulk reading off.
void applyBulkKey(Connection &conn, const std::string &key) {
    conn.bulkFromKey = false;
    // An empty key falls back to the setup default row count.
    const std::string value = key.empty() ? std::to_string(qn::setup::kDefaultBulkRowset) : key;
    char *end = nullptr;
    const long rows = std::strtol(value.c_str(), &end, 10);
    // "50" gives 50 rows. "1", "0" and "50x" are rejected. So is any key when the application
    // already chose a bulk size, a rowset other than 1 or a cursor type other than 0.
    if (*end != 0 || rows < 2 || rows > 1000000 || conn.bulkRead != 0 || conn.rowsetSize != 1 ||
        conn.cursorType != 0)
        return;
    if (setConnectOption(conn, SQL_ENABLE_BULK_READ, static_cast<SQLULEN>(rows)) == SQL_SUCCESS)
        conn.bulkFromKey = true;
    // Cleared whatever setConnectOption returned, so the key never leaves a diagnostic on the
    // connect.
    conn.error.clear();
}

SQLRETURN connect(Connection &conn, const std::string &dsn, const char *uid, SQLSMALLINT uidLen, const char *pwd,
                  SQLSMALLINT pwdLen) {
    conn.dsn = dsn;
    loadDataSource(conn, dsn);
    // Here AllowGetData and AllowDataDict must be exactly "0" to be turned off.
    conn.requestedOptions =
        optionBits(profile(dsn, "AllowGetData", "1"), profile(dsn, "AllowDataDict", "1"), false);
    std::string user = given(uid, uidLen), password = given(pwd, pwdLen);
    // The odbc.ini UID and PWD are used only when both arguments are empty and the section has a
    // UID.
    if (user.empty() && password.empty()) {
        const std::string iniUser = profile(dsn, "UID");
        if (!iniUser.empty()) {
            user = iniUser;
            password = profile(dsn, "PWD");
        }
    }
    // Any result other than SQL_SUCCESS from opening the session ends the connect here and is
    // returned as it came.
    const SQLRETURN opened = openServerSession(conn);
    if (opened != SQL_SUCCESS)
        return opened;
    Request req(conn, conn.error);
    if (!req.begin(SQL_API_SQLCONNECT))
        return failAndDisconnect(conn, SQL_ERROR);
    // The server DSN and both credentials travel scrambled, each followed by its length; the
    // server DSN's length is sent as SQL_NTS.
    req.scrambled(conn.serverDsn.c_str(), SQL_NTS).i16(SQL_NTS);
    req.scrambled(user.c_str(), static_cast<long>(user.size())).i16(static_cast<std::int16_t>(user.size()));
    req.scrambled(password.c_str(), static_cast<long>(password.size()))
        .i16(static_cast<std::int16_t>(password.size()));
    const SQLRETURN rc = req.run();
    if (!succeeded(rc)) {
        // The server is asked for its error only when the exchange itself completed.
        if (rc == SQL_ERROR && req.ok())
            fetchServerError(conn, conn.error, 0);
        // Only SQL_ERROR closes the session; any other failing code is handed back with the
        // session left open.
        return rc == SQL_ERROR ? failAndDisconnect(conn, rc) : rc;
    }
    conn.connectedAtServer = true;
    readConnectBlocks(conn, req);
    // Applied last, so its clearing of conn.error follows everything the server's reply left.
    applyBulkKey(conn, profile(dsn, "BulkRowset"));
    return rc;
}

SQLRETURN disconnect(Connection &conn) {
    // Local keyword values are wiped before any server traffic, so they are gone even when the
    // server disconnect fails below.
    conn.error.clear();
    conn.driver.clear();
    conn.dsn.clear();
    conn.serverDsn.clear();
    conn.serverName.clear();
    conn.storedIp.clear();
    conn.networkAddr.clear();
    conn.port.clear();
    conn.encryption.clear();
    conn.timeout = "0";
    conn.tryIp = false;
    conn.infoReceived = false;
    conn.bitmapReceived = false;
    // bulkRead is reset only when the key set it; a size the application chose survives.
    if (conn.bulkFromKey) {
        conn.bulkRead = 0;
        conn.bulkFromKey = false;
    }
    std::fill(conn.infoBlock.begin(), conn.infoBlock.begin() + 4, 0);
    conn.statementCount = 0;
    conn.maxStatements = 0;
    conn.browse = BrowseState{};
    if (!conn.connected)
        return SQL_SUCCESS;
    SQLRETURN rc = SQL_SUCCESS;
    // A server-side disconnect is sent only for a completed connect or a completed browse.
    if (conn.connectedAtServer || conn.browseComplete) {
        Request req(conn, conn.error);
        if (req.begin(SQL_API_SQLDISCONNECT))
            rc = req.run();
        else
            rc = SQL_ERROR;
        if (!conn.connected) // the session was lost on the way: nothing left to close
            return SQL_SUCCESS;
        // On a failed server disconnect the session stays open and marked connected, so the call
        // can be repeated.
        if (!succeeded(rc))
            return rc;
        conn.connectedAtServer = false;
        conn.browseComplete = false;
    }
    closeServerSession(conn);
    conn.connected = false;
    conn.handshakeDone = false;
    conn.optionsApplied = false;
    // Every success comes back as SQL_SUCCESS or SQL_SUCCESS_WITH_INFO, and NO_DATA never reaches
    // the caller.
    return rc == SQL_SUCCESS_WITH_INFO ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN driverConnect(Connection &conn, void *window, const std::string &input, SQLCHAR *out,
                        SQLSMALLINT capacity, SQLSMALLINT *outLen, SQLUSMALLINT completion) {
    std::string dsn, v;
    findKeyword(input, "DSN", dsn);
    conn.dsn = dsn;
    std::string allowGetData = "1", allowDataDict = "1", user, password, bulkRows;
    // Without a DSN the keyword values start empty, with timeout "0", so only the connection
    // string can supply them.
    if (!dsn.empty()) {
        bulkRows = profile(dsn, "BulkRowset");
        loadDataSource(conn, dsn);
        allowGetData = profile(dsn, "AllowGetData", "1");
        allowDataDict = profile(dsn, "AllowDataDict", "1");
        user = profile(dsn, "UID");
        password = profile(dsn, "PWD");
    } else {
        conn.serverDsn.clear();
        conn.networkAddr.clear();
        conn.storedIp.clear();
        conn.port.clear();
        conn.encryption.clear();
        conn.serverName.clear();
        conn.timeout = "0";
    }
    struct Override {
        const char *keyword;
        std::string *target;
    } overrides[] = {{"QNETDSN", &conn.serverDsn}, {"QNETSRV", &conn.networkAddr}, {"QNETIP", &conn.storedIp},
                     {"QNETPORT", &conn.port},     {"QNETENCR", &conn.encryption}, {"QNETTO", &conn.timeout},
                     {"QNETGETD", &allowGetData},  {"QNETDD", &allowDataDict},     {"UID", &user},
                     {"PWD", &password},           {"BulkRowset", &bulkRows}};
    // Connection-string keywords win over odbc.ini. With ServerPort 5000 in the section and
    // "QNETPORT=6000" in the input, the port becomes "6000".
    for (const Override &o : overrides)
        if (findKeyword(input, o.keyword, v))
            *o.target = v;
    std::string driverValue;
    findKeyword(input, "DRIVER", driverValue);
    conn.driver = driverValue;

    // Complete means a server DSN, an address or stored IP, and a port.
    const bool complete = !conn.serverDsn.empty() && (!conn.networkAddr.empty() || !conn.storedIp.empty()) &&
                          !conn.port.empty();
    // With a window, SQL_DRIVER_PROMPT always prompts and any other mode except NOPROMPT prompts
    // only when incomplete. Without a window there is never a prompt.
    const bool prompt = window != nullptr && completion != SQL_DRIVER_NOPROMPT &&
                        (completion == SQL_DRIVER_PROMPT || !complete);
    if (prompt) {
        PromptValues values{user, password, allowGetData, allowDataDict};
        if (!promptForConnection(window, input, conn, values)) {
            // A refused or failed dialog ends the connect with S1000 and message 51.
            recordError(conn.error, "S1000", 51);
            return failAndDisconnect(conn, SQL_ERROR);
        }
        user = values.user;
        password = values.password;
    }

    std::string credentials;
    // A password is sent only together with a user name.
    if (!user.empty()) {
        credentials = "UID=" + user;
        if (!password.empty())
            credentials += ";PWD=" + password;
    }
    // The input's own UID and PWD are dropped, and the chosen credentials are appended after a ';'
    // separator.
    std::string forwarded = forwardFilter(input, conn.serverDsn, true);
    if (!credentials.empty()) {
        if (forwarded.empty() || forwarded.back() != ';')
            forwarded += ';';
        forwarded += credentials;
    }
    conn.requestedOptions = optionBits(allowGetData, allowDataDict, true);

    const SQLRETURN opened = openServerSession(conn);
    // SQL_ERROR from opening the session closes it; other non-success codes are returned as they
    // came.
    if (opened != SQL_SUCCESS)
        return opened == SQL_ERROR ? failAndDisconnect(conn, opened) : opened;

    Request req(conn, conn.error);
    if (!req.begin(SQL_API_SQLDRIVERCONNECT))
        return failAndDisconnect(conn, SQL_ERROR);
    // The server gets the caller's output areas and the capacity, clamped at zero for the buffer
    // size.
    req.scrambled(forwarded.c_str(), static_cast<long>(forwarded.size()))
        .i16(static_cast<std::int16_t>(forwarded.size()))
        .output(ITEM_OUT_STRING, static_cast<std::uint32_t>(std::max<SQLSMALLINT>(capacity, 0)), out)
        .i16(capacity)
        .output(ITEM_OUT_SHORT, 2, outLen);
    const SQLRETURN rc = req.run();
    if (!succeeded(rc)) {
        if (rc == SQL_ERROR && req.ok())
            fetchServerError(conn, conn.error, 0);
        // SQL_NO_DATA_FOUND also closes the session, like SQL_ERROR.
        return (rc == SQL_ERROR || rc == SQL_NO_DATA_FOUND) ? failAndDisconnect(conn, rc) : rc;
    }
    readConnectBlocks(conn, req);
    applyBulkKey(conn, bulkRows);

    long full = 0;
    bool truncated = false;
    // The completed string is rebuilt locally from the keyword values in use, in this fixed order,
    // and replaces whatever the server wrote into `out`.
    const std::string built =
        buildOutputString({{"DRIVER=", driverValue},
                           {"DSN=", dsn},
                           {"QNETSRV=", conn.networkAddr},
                           {"QNETIP=", conn.storedIp},
                           {"QNETPORT=", conn.port},
                           {"QNETDSN=", conn.serverDsn},
                           {"QNETENCR=", conn.encryption},
                           {"QNETTO=", conn.timeout},
                           {"UID=", user},
                           {"PWD=", password}},
                          capacity, out != nullptr, full, truncated);
    // buildOutputString keeps the text shorter than capacity, so the terminator always fits.
    if (out && capacity > 0) {
        std::memcpy(out, built.data(), built.size());
        out[built.size()] = 0;
    }
    // The full length is reported even when the text was cut.
    if (outLen)
        *outLen = static_cast<SQLSMALLINT>(full);
    conn.connectedAtServer = true;
    // Truncation turns success into 01004 with message 29.
    if (truncated) {
        recordError(conn.error, "01004", 29);
        return SQL_SUCCESS_WITH_INFO;
    }
    return rc;
}

SQLRETURN freeConnection(Connection *conn) {
    SQLRETURN rc = SQL_SUCCESS;
    // The connection's lock is held only for the disconnect. If it fails, the connection and its
    // statements are left as they are.
    if (conn->connected) {
        std::lock_guard<std::mutex> guard(conn->lock);
        rc = disconnect(*conn);
        if (!succeeded(rc))
            return rc;
    }
    conn->blockAskedFor = nullptr; // its reply went with the connection
    // Statements still open are deleted along with the connection.
    for (Statement *s : conn->statements)
        delete s;
    closeServerSession(*conn);
    delete conn;
    return rc == SQL_SUCCESS_WITH_INFO ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN allocStatement(Connection &conn, Statement **out) {
    // A null output pointer fails without recording anything.
    if (!out)
        return SQL_ERROR;
    *out = nullptr;
    if (!requireConnected(conn, conn.error))
        return SQL_ERROR;
    // A maxStatements of 0 means no limit.
    if (conn.maxStatements != 0 && conn.statementCount >= conn.maxStatements) {
        recordError(conn.error, "08S01", 46);
        return SQL_ERROR;
    }
    auto *stmt = new (std::nothrow) Statement;
    if (!stmt) {
        recordError(conn.error, "S1001", 14);
        return SQL_ERROR;
    }
    Request req(conn, conn.error);
    SQLRETURN rc = SQL_ERROR;
    if (req.begin(SQL_API_SQLALLOCSTMT)) {
        req.output(ITEM_OUT_HSTMT, 4, out);
        rc = req.run();
    }
    // A successful reply that carries no statement handle still fails, and the local statement is
    // deleted.
    if (!succeeded(rc) || !req.getHandle(ITEM_HSTMT, stmt->serverHandle)) {
        delete stmt;
        return succeeded(rc) ? SQL_ERROR : rc;
    }
    // The statement takes the connection's settings as they are at allocation time.
    stmt->connection = &conn;
    stmt->rowsetSize = conn.rowsetSize;
    stmt->grantedOptions = conn.grantedOptions;
    stmt->deferredBind = conn.deferredBind;
    stmt->bulkRowsetSize = conn.bulkRead;
    stmt->bulkFromKey = conn.bulkFromKey;
    // The message maximum less 256 bytes. A maximum of 32768 gives 32512; a maximum of 256 or less
    // gives 0.
    stmt->bulkBudget = conn.link->maximumSize() > 256 ? conn.link->maximumSize() - 256 : 0;
    conn.statements.push_back(stmt);
    ++conn.statementCount;
    *out = stmt;
    return rc;
}

SQLRETURN transact(Connection &conn, SQLUSMALLINT type) {
    if (!requireConnected(conn, conn.error))
        return SQL_ERROR;
    Request req(conn, conn.error, true);
    if (!req.begin(SQL_API_SQLTRANSACT))
        return SQL_ERROR;
    // Handle items carry 1 or 0 according to whether the handshake and the options have been done.
    req.handle(ITEM_HENV, conn.handshakeDone ? 1 : 0)
        .handle(ITEM_HDBC, conn.optionsApplied ? 1 : 0)
        .i16(static_cast<std::int16_t>(type));
    return req.run();
}

namespace {

// Request 10 with the given output areas; the reply code drives the next SQLError.
SQLRETURN askServer(Connection &conn, ErrorRecord &rec, std::uint32_t stmtHandle, SQLCHAR *state,
                    SQLINTEGER *native, SQLCHAR *message, SQLSMALLINT capacity, SQLSMALLINT *length,
                    bool *pieces = nullptr) {
    Request req(conn, rec);
    if (!req.begin(SQL_API_SQLERROR))
        return SQL_ERROR;
    const bool forStatement = stmtHandle != 0;
    // Statement-level asks send 0 for the environment and connection handles.
    req.handle(ITEM_HENV, forStatement ? 0 : (conn.handshakeDone ? 1 : 0))
        .handle(ITEM_HDBC, forStatement ? 0 : (conn.optionsApplied ? 1 : 0))
        .handle(ITEM_HSTMT, stmtHandle)
        .output(ITEM_OUT_STRING, 6, state)
        .output(ITEM_OUT_LONG, 4, native)
        .output(ITEM_OUT_STRING, static_cast<std::uint32_t>(std::max<SQLSMALLINT>(capacity, 0)), message)
        .i16(capacity)
        .output(ITEM_OUT_SHORT, 2, length);
    const SQLRETURN rc = req.run();
    if (!req.ok())
        return SQL_ERROR;
    // NO_DATA_FOUND sets the last reply code to 0, so errorFor answers NO_DATA_FOUND next time
    // without asking. Plain success sets -1, so the next call asks again.
    if (rc == SQL_NO_DATA_FOUND)
        conn.link->setLastReplyCode(0);
    else if (rc == SQL_SUCCESS)
        conn.link->setLastReplyCode(-1);
    // Outputs come back in the order they were declared, and each is read only when the caller
    // gave its area.
    if (succeeded(rc)) {
        std::uint32_t got = 0;
        std::int32_t n = 0;
        std::int16_t len = 0;
        if (state && !req.getString(reinterpret_cast<char *>(state), 6, got))
            return SQL_ERROR;
        if (native) {
            if (!req.get32(n))
                return SQL_ERROR;
            *native = n;
        }
        if (message && capacity > 0 &&
            !req.getString(reinterpret_cast<char *>(message), static_cast<std::uint32_t>(capacity), got))
            return SQL_ERROR;
        if (length) {
            if (!req.get16(len))
                return SQL_ERROR;
            *length = len;
        }
        std::int32_t flags = 0;
        // The extra 32-bit flag item is read only when the next item has index 1; its bit 0 means
        // the message comes in pieces.
        if (pieces)
            *pieces = req.peekIndex() == 1 && req.get32(flags) && (flags & 1) != 0;
    }
    return rc;
}

} // namespace

void fetchServerError(Connection &conn, ErrorRecord &rec, std::uint32_t stmtHandle) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[512] = {};
    SQLSMALLINT length = 0;
    ErrorRecord scratch;
    // A scratch record takes the request's own failures, so `rec` changes only on plain success.
    if (askServer(conn, scratch, stmtHandle, state, &native, message, sizeof message, &length) != SQL_SUCCESS)
        return;
    // The state is cut to 5 characters and the message to 511.
    rec.state.assign(reinterpret_cast<char *>(state), strnlen(reinterpret_cast<char *>(state), 5));
    rec.native = native;
    rec.message.assign(reinterpret_cast<char *>(message), strnlen(reinterpret_cast<char *>(message), 511));
    rec.set = true;
}

SQLRETURN errorFor(Connection &conn, Statement *stmt, SQLCHAR *state, SQLINTEGER *native, SQLCHAR *message,
                   SQLSMALLINT capacity, SQLSMALLINT *length, bool *pieces) {
    if (pieces)
        *pieces = false;
    ErrorRecord &rec = stmt ? stmt->error : conn.error;
    // A local record is answered and cleared first, before the server is consulted.
    if (rec.set)
        return returnRecord(rec, state, native, message, capacity, length);
    // Without a session, a link or a non-zero last reply code, there is nothing left to ask the
    // server.
    if (!conn.connected || !conn.link || conn.link->lastReplyCode() == 0)
        return SQL_NO_DATA_FOUND;
    ErrorRecord scratch;
    return askServer(conn, scratch, stmt ? stmt->serverHandle : 0, state, native, message, capacity, length, pieces);
}

} // namespace qn::odbc
