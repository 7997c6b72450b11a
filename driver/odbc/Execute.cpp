/*
 * Carries out statement execution: prepare, execute and execute-direct, parameter binding,
 * data-at-execution via SQLParamData and SQLPutData, and freeing. Each call sends one request and
 * then reads the reply's items in a fixed order: column descriptions, row counter, output
 * parameters, parameter statuses. The readers must be called in that order to stay aligned.
 * Parameter arrays too large for one message are split into parts. The caller's status array, row
 * counter and set size are restored afterwards. paramData records which binding the server wants
 * next, and putData sends to it.
 */
#include "Binding.h"
#include "ParamArrays.h"
#include "ParamMarkers.h"
#include "ResultCaches.h"
#include "Statements.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qn::odbc {

namespace {

// Bytes 0x34, 0x12 give 0x1234.
std::int16_t le16(const unsigned char *p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

void parseDescriptor(const unsigned char *raw, ColumnDescriptor &d) {
    // Each 80-byte descriptor holds a 64-byte name with its last byte forced to 0, a 32-bit
    // precision at offset 64, then 16-bit fields at offsets 68 to 76.
    std::memcpy(d.name, raw, 64);
    d.name[63] = 0;
    d.precision = qn::readU32(raw + 64);
    d.returnCode = le16(raw + 68);
    d.nameLength = le16(raw + 70);
    d.sqlType = le16(raw + 72);
    d.scale = le16(raw + 74);
    d.nullable = le16(raw + 76);
}

} // namespace

bool describeStep(Statement &stmt, Request &req, bool catalog) {
    stmt.describeValid = true;
    stmt.bulkState = 1;
    stmt.catalogResult = catalog;
    stmt.columnCount = -1;
    resetBulk(stmt);
    // Descriptions come back only when option bit 1 was granted or bulk reading is on. Otherwise
    // the column count stays -1, meaning unknown.
    if (!((stmt.grantedOptions & 1u) || bulkReadOn(stmt))) {
        recomputeCache(stmt);
        return true;
    }
    auto failed = [&stmt] {
        // A failed read marks the description invalid and turns bulk reading off.
        stmt.describeValid = false;
        stmt.bulkState = 0;
        recomputeCache(stmt);
        return false;
    };
    std::int32_t count = 0;
    if (!req.get32(count))
        return failed();
    // A count of 0 or less reads no descriptors; columns are numbered from 1.
    if (count > 0) {
        if (!ensureBinding(stmt.columns, static_cast<std::size_t>(count))) {
            recordError(stmt.error, "S1001", 14);
            return failed();
        }
        for (std::int32_t i = 1; i <= count; ++i) {
            Binding &b = stmt.columns[static_cast<std::size_t>(i)];
            // A descriptor is allocated once per column and reused by later executions.
            if (!b.descriptor)
                b.descriptor = std::make_unique<ColumnDescriptor>();
            unsigned char raw[80] = {};
            std::uint32_t got = 0;
            if (!req.getBlock(raw, sizeof raw, got))
                return failed();
            parseDescriptor(raw, *b.descriptor);
        }
    }
    // The count is set only after every descriptor was read.
    stmt.columnCount = static_cast<SQLSMALLINT>(count);
    recomputeCache(stmt);
    return true;
}

bool readRowCounter(Statement &stmt, Request &req) {
    // The server sends this item only when a counter is set, so skipping it keeps later reads in
    // step.
    if (!stmt.rowCounterSet || !stmt.rowCounter)
        return true;
    std::int32_t n = 0;
    if (!req.get32(n))
        return false;
    *stmt.rowCounter = static_cast<SQLULEN>(n);
    return true;
}

bool readOutputParams(Statement &stmt, Request &req) {
    return readBoundItems(req, stmt.params, stmt.paramSetSize, true, stmt.markers);
}

SQLRETURN freeStatement(Statement &stmt, SQLUSMALLINT option, bool &dropped) {
    dropped = false;
    Connection &conn = *stmt.connection;
    const bool readsParams = option == SQL_CLOSE || option == SQL_DROP || option == SQL_RESET_PARAMS;
    SQLRETURN rc = SQL_SUCCESS;
    bool canRead = false;
    // The request is built even without a session, so the local cleanup below still runs when the
    // session is gone.
    Request req(conn, stmt.error, true);
    if (conn.connected) {
        if (!req.begin(SQL_API_SQLFREESTMT))
            return SQL_ERROR;
        req.handle(ITEM_HSTMT, stmt.serverHandle).i16(static_cast<std::int16_t>(option));
        rc = req.run();
        // A server failure returns before any local state changes.
        if (!ok(rc))
            return rc;
        // The server sends output parameters only for CLOSE, DROP and RESET_PARAMS.
        canRead = readsParams;
    }
    // A failed read of the output parameters turns the result into SQL_ERROR, but the local
    // cleanup is still done.
    if (canRead && !readOutputParams(stmt, req))
        rc = SQL_ERROR;
    switch (option) {
    case SQL_CLOSE:
        stmt.describeValid = false;
        stmt.bulkState = 0;
        resetBulk(stmt);
        break;
    case SQL_DROP: {
        // The count never goes below zero.
        if (conn.statementCount > 0)
            --conn.statementCount;
        auto &list = conn.statements;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == &stmt) {
                list.erase(it);
                break;
            }
        stmt.describeValid = false;
        stmt.localBindings = false;
        dropped = true;
        break;
    }
    case SQL_UNBIND:
        // The result and its description stay; bulk reading goes on serving its block
        // (with nothing bound it copies nothing). What SQLGetData taught is forgotten,
        // as the server forgets it.
        for (std::size_t column = 0; column < stmt.columns.size(); ++column) {
            stmt.columns[column].clearBinding();
            forgetLearned(stmt, static_cast<SQLUSMALLINT>(column));
        }
        stmt.localBindings = false;
        recomputeCache(stmt);
        break;
    case SQL_RESET_PARAMS:
        // Only the local parameter table is cleared here.
        stmt.params.clear();
        break;
    default:
        break;
    }
    return rc;
}

SQLRETURN prepare(Statement &stmt, const char *text, SQLINTEGER length) {
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLPREPARE))
        return SQL_ERROR;
    stmt.describeValid = false;
    req.handle(ITEM_HSTMT, stmt.serverHandle).text(text, length).i32(length);
    const SQLRETURN rc = req.run();
    // SIZE_MAX after a failed prepare lets the loops that stop at the marker count walk every
    // bound parameter.
    stmt.markers = ok(rc) ? countParameterMarkers(text, length) : SIZE_MAX;
    stmt.searchedChange = ok(rc) && isSearchedChange(text, length);
    return rc;
}

namespace {

// Binds a parameter again at the server with the buffer its values travel in.
bool announceBuffer(Statement &stmt, std::size_t number, Binding &b, SQLLEN length, bool usable) {
    // Skipped when the server already holds this length and usability.
    if (b.serverLength == length && b.serverUsable == usable)
        return true;
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLBINDPARAMETER))
        return false;
    // An unusable buffer is sent a token built from the parameter number instead of its presence
    // value.
    const std::uint32_t presence = usable ? 1u : kParamToken + static_cast<std::uint32_t>(number);
    req.handle(ITEM_HSTMT, stmt.serverHandle)
        .i16(static_cast<std::int16_t>(number))
        .i16(b.ioType)
        .i16(b.cType)
        .i16(b.sqlType)
        .i32(static_cast<std::int32_t>(b.precision))
        .i16(b.scale)
        .outputToken(ITEM_OUT_BINARY, static_cast<std::uint32_t>(length), presence)
        .i32(static_cast<std::int32_t>(length))
        .output(ITEM_OUT_LONG, 4, b.indicator)
        .i16(usable ? 1 : 0);
    if (!ok(req.run()))
        return false;
    // Updated only after the server accepted the new binding.
    b.serverLength = length;
    b.serverUsable = usable;
    return true;
}

// An ODBC 3 application of the Unicode build learns from SQL_NO_DATA that a searched
// UPDATE or DELETE changed no row, as its data source's driver tells it directly.
bool changedNothing(Statement &stmt) {
    const Environment *env = stmt.connection->environment;
    // This applies only when all of the following hold: the wide-type build, a searched UPDATE or
    // DELETE, ODBC 3 or later, and no result columns.
    if (!gWideTypes || !stmt.searchedChange || !env || env->odbcVersion < static_cast<SQLINTEGER>(SQL_OV_ODBC3) ||
        stmt.columnCount > 0)
        return false;
    SQLLEN rows = -1;
    return rowCount(stmt, &rows) == SQL_SUCCESS && rows == 0;
}

SQLRETURN executeOnce(Statement &stmt, bool direct, const char *text, SQLINTEGER length) {
    ColumnWiseParams copies;
    // When gatherParams builds column-wise copies, they are what is sent and read; otherwise the
    // bindings themselves are used.
    std::vector<Binding> &params = gatherParams(stmt, stmt.markers, copies) ? copies.table : stmt.params;
    for (std::size_t n = 1; n < params.size() && n <= stmt.markers; ++n) {
        // Bookkeeping stays on stmt.params while length and usability come from the row actually
        // sent.
        if (params[n].bound() && !announceBuffer(stmt, n, stmt.params[n], params[n].length, params[n].usable))
            return SQL_ERROR;
    }
    for (std::size_t n = 0; n < params.size() && n <= stmt.markers; ++n) {
        const Binding &b = params[n];
        // A bound parameter with an unusable buffer fails with 08S01 and message 31. The exception
        // is when its indicator holds only special values across the whole set.
        if (b.bound() && !b.usable && !(b.indicator && allSpecial(b.indicator, stmt.paramSetSize))) {
            recordError(stmt.error, "08S01", 31);
            return SQL_ERROR;
        }
    }
    stmt.describeValid = false;
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(direct ? SQL_API_SQLEXECDIRECT : SQL_API_SQLEXECUTE))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle);
    if (direct)
        req.text(text, length).i32(length);
    if (!putBoundItems(req, params, stmt.paramSetSize, stmt.markers))
        return SQL_ERROR;
    const SQLRETURN rc = req.run();
    if (ok(rc)) {
        // Reply items are read in the order the server writes them.
        const bool read = describeStep(stmt, req, false) && readRowCounter(stmt, req) &&
                          readBoundItems(req, params, stmt.paramSetSize, true, stmt.markers) &&
                          readParamStatus(stmt, req);
        // Copies are scattered back even when reading failed, so whatever was read still reaches
        // the application.
        if (&params == &copies.table)
            scatterParams(stmt, copies);
        // SQL_NO_DATA replaces only a plain success where everything was read.
        if (read && rc == SQL_SUCCESS && changedNothing(stmt))
            return SQL_NO_DATA;
        return stepResult(read, rc);
    }
    // A NEED_DATA reply carries only the row counter.
    if (rc == SQL_NEED_DATA)
        return stepResult(readRowCounter(stmt, req), rc);
    if (rc == SQL_ERROR && req.ok() && stmt.paramSetSize > 1) {
        // After a failed array, the row counter is read only when the next item has index 1, and
        // then the statuses.
        if (stmt.rowCounterSet && req.peekIndex() == 1)
            readRowCounter(stmt, req);
        readParamStatus(stmt, req);
    }
    return rc;
}

// Consecutive parts of whole rows, each executed as an array of its own: every row once
// and in order, statuses in place, the rows processed added up. A part that fails ends
// the array, as a failing batch ends it at the back end; the server keeps that part's
// size (and its diagnostics) until the next execution.
SQLRETURN executeInParts(Statement &stmt, bool direct, const char *text, SQLINTEGER length, SQLULEN part) {
    const SQLULEN total = stmt.paramSetSize;
    SQLULEN *const counter = stmt.rowCounter;
    SQLUSMALLINT *const statuses = stmt.paramStatus;
    SQLULEN processed = 0;
    SQLRETURN result = SQL_SUCCESS;
    bool noData = true;
    // With 250 rows and parts of 100, the parts start at 0, 100 and 200 and hold 100, 100 and 50
    // rows.
    for (SQLULEN first = 0; first < total; first += part) {
        SQLULEN done = 0;
        // Each part writes its statuses into its own slice of the caller's array.
        stmt.paramStatus = statuses ? statuses + first : nullptr;
        stmt.paramFirstRow = 0;
        SQLRETURN rc = paramOptions(stmt, std::min(part, total - first), counter ? &done : nullptr);
        // The flag makes the next execute restore the full set size before it runs.
        stmt.paramSetSplit = true;
        if (ok(rc)) {
            stmt.paramFirstRow = first;
            rc = executeOnce(stmt, direct, text, length);
            processed += done;
        }
        // A part giving NO_DATA does not end the loop. The whole call gives NO_DATA only when
        // every part did.
        if (rc == SQL_NO_DATA)
            continue;
        noData = false;
        if (rc == SQL_SUCCESS_WITH_INFO)
            result = rc;
        else if (rc != SQL_SUCCESS) {
            result = rc;
            break;
        }
    }
    // The caller's pointers and size are restored whatever happened in the parts.
    stmt.paramFirstRow = 0;
    stmt.paramSetSize = total;
    stmt.paramStatus = statuses;
    stmt.rowCounter = counter;
    stmt.rowCounterSet = counter != nullptr;
    // The counter receives the sum over the parts that ran.
    if (counter)
        *counter = processed;
    return noData ? SQL_NO_DATA : result;
}

} // namespace

SQLRETURN execute(Statement &stmt, bool direct, const char *text, SQLINTEGER length) {
    if (direct) {
        // Execute-direct counts markers in its own text; a prepared statement kept the count from
        // prepare.
        stmt.markers = countParameterMarkers(text, length);
        stmt.searchedChange = isSearchedChange(text, length);
    }
    if (stmt.paramSetSplit) {
        // A set size left over from an earlier split is restored before the rows are measured.
        const SQLRETURN rc = paramOptions(stmt, stmt.paramSetSize, stmt.rowCounter);
        if (!ok(rc))
            return rc;
    }
    // The statement text and the request's own items beside the rows.
    const std::size_t fixed = 1024 + (direct && text ? (length >= 0 ? std::size_t(length) : std::strlen(text)) : 0);
    const SQLULEN part = rowsPerMessage(stmt, stmt.markers, fixed, stmt.connection->link ? stmt.connection->link->maximumSize() : 0);
    // Splitting happens only when at least one row fits in a message and not all of them do.
    if (part > 0 && part < stmt.paramSetSize)
        return executeInParts(stmt, direct, text, length, part);
    return executeOnce(stmt, direct, text, length);
}

SQLRETURN bindParameter(Statement &stmt, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                        SQLSMALLINT sqlType, SQLULEN precision, SQLSMALLINT scale, SQLPOINTER data,
                        SQLLEN bufferLength, SQLLEN *indicator) {
    // An unsupported C type fails with S1003 and message 70.
    if (!cTypeSupported(cType)) {
        recordError(stmt.error, "S1003", 70);
        return SQL_ERROR;
    }
    const bool wasDefault = cType == SQL_C_DEFAULT;
    if (wasDefault)
        cType = defaultCType(sqlType);
    // Fixed-size C types use their own size. Other types use bufferLength, or the precision when
    // bufferLength is 0 or less.
    SQLLEN length = fixedLength(cType);
    if (length == 0)
        length = bufferLength > 0 ? bufferLength : static_cast<SQLLEN>(precision);
    const bool readOnly = ioType == SQL_PARAM_INPUT;
    // Input parameters only need a readable buffer; the other directions also need to write into
    // it.
    const bool usable = readOnly ? pointerReadable(data) : pointerUsable(data);
    bool warned = false;
    if (!usable) {
        // An unusable output buffer is an error. An input/output one is bound as input only, with
        // a 01000 warning.
        if (ioType == SQL_PARAM_OUTPUT) {
            recordError(stmt.error, "08S01", 33);
            return SQL_ERROR;
        }
        if (ioType == SQL_PARAM_INPUT_OUTPUT) {
            ioType = SQL_PARAM_INPUT;
            recordError(stmt.error, "01000", 32);
            warned = true;
        }
    }
    Binding *b = storeBinding(stmt.params, number, data, length, indicator, cType, stmt.error,
                              ioType == SQL_PARAM_INPUT);
    if (!b)
        return SQL_ERROR;
    b->ioType = ioType;
    b->parameter = true;
    b->sqlType = sqlType;
    b->precision = precision;
    b->scale = scale;
    // Recording what the server holds lets announceBuffer skip an unchanged binding.
    b->serverLength = length;
    b->serverUsable = usable;

    Request req(*stmt.connection, stmt.error);
    SQLRETURN rc = SQL_ERROR;
    if (req.begin(SQL_API_SQLBINDPARAMETER)) {
        const std::uint32_t presence = usable ? presenceOf(data) : kParamToken + number;
        req.handle(ITEM_HSTMT, stmt.serverHandle)
            .i16(static_cast<std::int16_t>(number))
            .i16(ioType)
            .i16(cType)
            .i16(sqlType)
            .i32(static_cast<std::int32_t>(precision))
            .i16(scale)
            .outputToken(ITEM_OUT_BINARY, static_cast<std::uint32_t>(length), presence)
            .i32(static_cast<std::int32_t>(wasDefault ? length : bufferLength))
            .output(ITEM_OUT_LONG, 4, indicator)
            .i16(usable ? 1 : 0);
        rc = req.run();
    }
    if (!ok(rc)) {
        // When the server refuses, the local binding is undone as well.
        stmt.params[number].clearBinding();
        return rc;
    }
    // The downgrade warning turns a plain success into SQL_SUCCESS_WITH_INFO.
    return (rc == SQL_SUCCESS && warned) ? SQL_SUCCESS_WITH_INFO : rc;
}

SQLRETURN paramData(Statement &stmt, SQLPOINTER *value) {
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLPARAMDATA))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle).output(ITEM_OUT_LONG, 4, value);
    const SQLRETURN rc = req.run();
    if (rc == SQL_NEED_DATA) {
        std::int32_t token = 0;
        if (value && !req.get32(token))
            return SQL_ERROR;
        // The upper 16 bits give the table (1 columns, 2 parameters) and the lower 16 bits the
        // number. Token 0x00020003 means parameter 3.
        const int kind = static_cast<int>(static_cast<std::uint32_t>(token) >> 16);
        const auto number = static_cast<std::size_t>(token & 0xFFFF);
        std::vector<Binding> *table = kind == 1 ? &stmt.columns : kind == 2 ? &stmt.params : nullptr;
        if (!table || number >= table->size() || !(*table)[number].bound())
            return SQL_ERROR;
        if (value)
            *value = (*table)[number].data;
        // Remembered so that the following putData calls know where to send.
        stmt.needDataKind = kind;
        stmt.needDataNumber = static_cast<int>(number);
        return stepResult(readRowCounter(stmt, req), rc);
    }
    // The last piece of data completes the execution, so the full reply follows.
    if (ok(rc))
        return stepResult(describeStep(stmt, req, false) && readRowCounter(stmt, req) && readOutputParams(stmt, req),
                          rc);
    return rc;
}

SQLRETURN putData(Statement &stmt, SQLPOINTER data, SQLLEN length) {
    std::vector<Binding> &table = stmt.needDataKind == 1 ? stmt.columns : stmt.params;
    const auto number = static_cast<std::size_t>(stmt.needDataNumber);
    if ((stmt.needDataKind != 1 && stmt.needDataKind != 2) || number >= table.size() || table[number].cType == 0)
        return SQL_ERROR;
    const SQLSMALLINT cType = table[number].cType;
    // A NULL or default chunk is sent as an empty text item.
    const bool nullChunk = length == SQL_NULL_DATA || length == SQL_DEFAULT_PARAM;
    SQLLEN chunk = length;
    if (!nullChunk) {
        // Fixed-size types always send their own size. SQL_NTS character data is measured up to
        // its terminator.
        if (fixedLength(cType) > 0)
            chunk = fixedLength(cType);
        else if (length == SQL_NTS && (cType == SQL_C_CHAR || cType == SQL_C_WCHAR))
            chunk = textBytes(data, std::numeric_limits<SQLLEN>::max(), cType == SQL_C_WCHAR);
        // A NULL value travels without data; every other chunk needs bytes.
        if (chunk <= 0 || !data)
            return SQL_ERROR;
    }
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLPUTDATA))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle);
    if (nullChunk)
        req.text(nullptr, 0);
    else if (!req.binary(1, data, static_cast<std::uint32_t>(chunk)))
        return SQL_ERROR;
    // The caller's original length is sent, so the server still sees SQL_NTS, NULL and default
    // markers.
    req.i32(static_cast<std::int32_t>(length));
    const SQLRETURN rc = req.run();
    if (!req.ok())
        return SQL_ERROR;
    return stepResult(readRowCounter(stmt, req), rc);
}


} // namespace qn::odbc
