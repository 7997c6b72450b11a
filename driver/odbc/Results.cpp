/*
 * Implements the driver's result-set calls: column count and description, binding, fetching,
 * SQLGetData and SQLSetPos. Metadata calls first try the statement's cached column descriptors and
 * answer locally; otherwise they build a Request against the server handle, run it, and read the
 * output items back in the order they were declared. Both fetch paths send pending deferred
 * bindings first. SQLFetch then gives bulk reading the first chance to answer, and a server reply
 * goes through afterFetch, which reads bound column items and then steps or exhausts the GetData
 * cache. Binding changes forget learned SQLGetData records and recompute the cache.
 */
#include "Binding.h"
#include "Options.h"
#include "ResultCaches.h"
#include "Statements.h"

#include <cstring>

namespace qn::odbc {

namespace {

// The cached descriptor of a column when the cache may answer for it.
const ColumnDescriptor *cached(const Statement &stmt, SQLUSMALLINT column) {
    // Descriptors count only when bit 1 of the granted options is set or a bulk rowset size is in
    // force; without either, every lookup here falls through to the server.
    const bool expected = (stmt.grantedOptions & 1u) || stmt.bulkRowsetSize != 0;
    // Column 0 and any column past columnCount or past the columns vector get no descriptor. With
    // columnCount 5, column 6 is refused even if the vector holds more entries.
    if (!stmt.describeValid || !expected || column < 1 || stmt.columnCount < 0 ||
        column > static_cast<SQLUSMALLINT>(stmt.columnCount) || column >= stmt.columns.size())
        return nullptr;
    const ColumnDescriptor *d = stmt.columns[column].descriptor.get();
    // Only a descriptor recorded with SQL_SUCCESS (0) or SQL_SUCCESS_WITH_INFO (1) answers; any
    // other recorded code sends the call to the server.
    return d && (d->returnCode == 0 || d->returnCode == 1) ? d : nullptr;
}

// A locally answered call succeeded without a warning: SQLError has nothing to ask.
SQLRETURN answeredLocally(Statement &stmt) {
    stmt.link().setLastReplyCode(0);
    return SQL_SUCCESS;
}

// C type and buffer length a bind or SQLGetData works with.
SQLRETURN resolveCType(Statement &stmt, SQLUSMALLINT column, SQLSMALLINT &cType) {
    // Only SQL_C_DEFAULT is resolved. It asks colAttributes for the SQL type, which the cache may
    // answer, and maps that type through defaultCType.
    if (cType != SQL_C_DEFAULT)
        return SQL_SUCCESS;
    SQLLEN sqlType = 0;
    const SQLRETURN rc = colAttributes(stmt, column, SQL_COLUMN_TYPE, nullptr, 0, nullptr, &sqlType);
    if (!ok(rc))
        return rc;
    cType = defaultCType(static_cast<SQLSMALLINT>(sqlType));
    return SQL_SUCCESS;
}

// The reply of a normal fetch after its code: column items and the cache block, or
// the output parameters at the end.
SQLRETURN afterFetch(Statement &stmt, Request &req, SQLRETURN rc) {
    // At the end of the result the cache is recomputed and the output parameters are read;
    // stepResult combines that read with SQL_NO_DATA_FOUND.
    if (rc == SQL_NO_DATA_FOUND) {
        recomputeCache(stmt);
        return stepResult(readOutputParams(stmt, req), rc);
    }
    // A failed fetch gives the cache nothing to serve for this row.
    if (!ok(rc)) {
        exhaustCache(stmt);
        return rc;
    }
    // Bound column items for rowsetSize rows come before the cache block in the reply, so they
    // must be read first.
    if (!readBoundItems(req, stmt.columns, stmt.rowsetSize, false))
        return SQL_ERROR;
    // A row arriving after an exhausted one makes the cache active again, so cacheStep reads this
    // row's block.
    if (stmt.cacheState == kCacheExhausted)
        stmt.cacheState = kCacheActive;
    cacheStep(stmt);
    return rc;
}

} // namespace

SQLRETURN numResultCols(Statement &stmt, SQLSMALLINT *count) {
    const bool expected = (stmt.grantedOptions & 1u) || stmt.bulkRowsetSize != 0;
    // A null count skips the local answer and lets the server respond.
    if (stmt.describeValid && expected && stmt.columnCount >= 0 && count) {
        *count = stmt.columnCount;
        return answeredLocally(stmt);
    }
    return askShort(stmt, SQL_API_SQLNUMRESULTCOLS, count);
}

SQLRETURN describeCol(Statement &stmt, SQLUSMALLINT column, SQLCHAR *name, SQLSMALLINT capacity,
                      SQLSMALLINT *nameLength, SQLSMALLINT *type, SQLULEN *precision, SQLSMALLINT *scale,
                      SQLSMALLINT *nullable) {
    const ColumnDescriptor *d = cached(stmt, column);
    // The name is copied locally only when it fits with its terminator and is under 64 bytes. A
    // 10-byte name with capacity 10 goes to the server, which can truncate it and warn.
    if (d && (!name || (d->nameLength < capacity && d->nameLength < 64))) {
        if (name && capacity > 0) {
            std::memcpy(name, d->name, static_cast<std::size_t>(d->nameLength));
            name[d->nameLength] = 0;
        }
        if (nameLength)
            *nameLength = d->nameLength;
        if (type)
            *type = d->sqlType;
        if (precision)
            *precision = d->precision;
        if (scale)
            *scale = d->scale;
        if (nullable)
            *nullable = d->nullable;
        return answeredLocally(stmt);
    }
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLDESCRIBECOL))
        return SQL_ERROR;
    // The outputs are declared in reply order: the name string, then its length, then the type
    // areas read by readTypeAnswers.
    req.handle(ITEM_HSTMT, stmt.serverHandle)
        .i16(static_cast<std::int16_t>(column))
        .output(ITEM_OUT_STRING, static_cast<std::uint32_t>(capacity > 0 ? capacity : 0), name)
        .i16(capacity)
        .output(ITEM_OUT_SHORT, 2, nameLength);
    putTypeAreas(req, type, precision, scale, nullable);
    const SQLRETURN rc = req.run();
    if (!ok(rc))
        return rc;
    std::uint32_t got = 0;
    std::int16_t s = 0;
    if (name)
        req.getString(reinterpret_cast<char *>(name), static_cast<std::uint32_t>(capacity > 0 ? capacity : 0), got);
    if (nameLength && req.get16(s))
        *nameLength = s;
    return stepResult(readTypeAnswers(req, type, precision, scale, nullable), rc);
}

SQLRETURN colAttributes(Statement &stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                        SQLSMALLINT capacity, SQLSMALLINT *length, SQLLEN *number) {
    if (const ColumnDescriptor *d = cached(stmt, column)) {
        // answer writes through number; each case checks number before calling it.
        auto answer = [&](std::int32_t v) {
            *number = static_cast<SQLLEN>(v);
            return answeredLocally(stmt);
        };
        // An unlisted field, or a listed one whose output pointer is null, breaks out and asks the
        // server.
        switch (field) {
        case SQL_COLUMN_COUNT:
            if (number)
                return answer(stmt.columnCount);
            break;
        case SQL_COLUMN_NAME:
            // The same fit rule applies as in describeCol: the name plus its terminator must fit
            // in capacity, and the name must be under 64 bytes.
            if (text && d->nameLength < capacity && d->nameLength < 64) {
                std::memcpy(text, d->name, static_cast<std::size_t>(d->nameLength));
                static_cast<char *>(text)[d->nameLength] = 0;
                if (length)
                    *length = d->nameLength;
                return answeredLocally(stmt);
            }
            break;
        case SQL_COLUMN_TYPE:
            if (number)
                return answer(d->sqlType);
            break;
        case SQL_COLUMN_PRECISION:
            // Precision is narrowed to 32 bits, the same width as the server's 4-byte long output.
            if (number)
                return answer(static_cast<std::int32_t>(d->precision));
            break;
        case SQL_COLUMN_SCALE:
            if (number)
                return answer(d->scale);
            break;
        case SQL_COLUMN_NULLABLE:
            if (number)
                return answer(d->nullable);
            break;
        default:
            break;
        }
    }
    const std::uint32_t textCapacity = static_cast<std::uint32_t>(capacity > 0 ? capacity : 0);
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLCOLATTRIBUTES))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle)
        .i16(static_cast<std::int16_t>(column))
        .i16(static_cast<std::int16_t>(field))
        .output(ITEM_OUT_STRING, textCapacity, text)
        .i16(capacity)
        .output(ITEM_OUT_SHORT, 2, length)
        .output(ITEM_OUT_LONG, 4, number);
    const SQLRETURN rc = req.run();
    if (!ok(rc))
        return rc;
    std::uint32_t got = 0;
    std::int16_t s = 0;
    std::int32_t l = 0;
    // Replies are read in declared order (text, length, number); skipping a read would shift the
    // ones after it.
    if (text && capacity > 0)
        req.getString(static_cast<char *>(text), textCapacity, got);
    if (length && req.get16(s))
        *length = s;
    if (number && req.get32(l))
        *number = l;
    return stepResult(req.ok(), rc);
}

namespace {

bool supported(Statement &stmt, SQLSMALLINT cType) {
    if (cTypeSupported(cType))
        return true;
    // An unsupported C type is recorded as S1003 with native code 70, without contacting the
    // server.
    recordError(stmt.error, "S1003", 70);
    return false;
}

// A null target unbinds the column, at the server too.
SQLRETURN unbindCol(Statement &stmt, SQLUSMALLINT column) {
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLBINDCOL))
        return SQL_ERROR;
    // Unbinding sends SQL_C_CHAR with no buffer, length 0 and no indicator.
    req.handle(ITEM_HSTMT, stmt.serverHandle)
        .i16(static_cast<std::int16_t>(column))
        .i16(SQL_C_CHAR)
        .output(ITEM_OUT_BINARY, 0, nullptr)
        .i32(0)
        .output(ITEM_OUT_LONG, 4, nullptr)
        .i16(0);
    const SQLRETURN rc = req.run();
    // The local binding is cleared only after the server accepts the unbind.
    if (ok(rc) && column < stmt.columns.size())
        stmt.columns[column].clearBinding();
    return rc;
}

} // namespace

SQLRETURN bindCol(Statement &stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data, SQLLEN bufferLength,
                  SQLLEN *indicator) {
    // A null target is checked before type support, so it unbinds whatever cType the caller
    // passed.
    if (!data)
        return unbindCol(stmt, column);
    if (!supported(stmt, cType))
        return SQL_ERROR;
    // This is recorded before resolveCType overwrites cType. For a default bind the server gets
    // the resolved length; otherwise it gets the caller's bufferLength.
    const bool wasDefault = cType == SQL_C_DEFAULT;
    SQLRETURN rc = resolveCType(stmt, column, cType);
    if (!ok(rc))
        return rc;
    const SQLLEN fixed = fixedLength(cType);
    // Fixed-size types ignore bufferLength. A type whose fixedLength is 4 binds 4 bytes even when
    // bufferLength is 100.
    const SQLLEN length = fixed > 0 ? fixed : bufferLength;
    const Binding *b = storeBinding(stmt.columns, column, data, length, indicator, cType, stmt.error);
    if (!b)
        return SQL_ERROR;
    // The learned record is dropped before either return path, so the cache never serves a column
    // that is now bound.
    forgetLearned(stmt, column);
    // In deferred mode the bind is only marked as changed; sendDeferredBindings delivers it before
    // the next fetch.
    if (stmt.deferredBind != 0) {
        stmt.localBindings = true;
        stmt.bindingsChanged = true;
        recomputeCache(stmt);
        return SQL_SUCCESS;
    }
    Request req(*stmt.connection, stmt.error);
    rc = SQL_ERROR;
    if (req.begin(SQL_API_SQLBINDCOL)) {
        // A buffer that failed the pointer check is sent as the token kColumnToken + column. The
        // final i16 tells the server which form it received.
        const std::uint32_t presence = b->usable ? presenceOf(data) : kColumnToken + column;
        req.handle(ITEM_HSTMT, stmt.serverHandle)
            .i16(static_cast<std::int16_t>(column))
            .i16(cType)
            .outputToken(ITEM_OUT_BINARY, static_cast<std::uint32_t>(length > 0 ? length : 0), presence)
            .i32(static_cast<std::int32_t>(wasDefault ? length : bufferLength))
            .output(ITEM_OUT_LONG, 4, indicator)
            .i16(b->usable ? 1 : 0);
        rc = req.run();
    }
    // Dropping the stored binding on failure keeps the client's bindings matching the server's.
    if (!ok(rc)) {
        stmt.columns[column].clearBinding();
        return rc;
    }
    stmt.localBindings = true;
    recomputeCache(stmt);
    return rc;
}

SQLRETURN fetch(Statement &stmt) {
    // Only SQL_SUCCESS lets the fetch go on; a warning or error from sending is returned to the
    // caller.
    SQLRETURN rc = sendDeferredBindings(stmt);
    if (rc != SQL_SUCCESS)
        return rc;
    // Bulk reading answers before the pointer check, which applies only to fetches that go to the
    // server.
    if (bulkFetch(stmt, rc))
        return rc;
    if (!boundColumnsUsable(stmt))
        return SQL_ERROR;
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLFETCH))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle);
    rc = req.run();
    // Bulk state is updated only when the reply itself was read without a transport error.
    if (req.ok())
        updateBulkState(stmt, rc);
    return afterFetch(stmt, req, rc);
}

SQLRETURN extendedFetch(Statement &stmt, SQLUSMALLINT type, SQLLEN row, SQLULEN *rowCount,
                        SQLUSMALLINT *rowStatus) {
    // The next row of a one-row rowset is what SQLFetch gives, blocks included.
    if (bulkReadOn(stmt) && type == SQL_FETCH_NEXT && stmt.rowsetSize == 1) {
        const SQLRETURN rc = fetch(stmt);
        if (ok(rc) && rowCount)
            *rowCount = 1;
        if (ok(rc) && rowStatus)
            rowStatus[0] = rc == SQL_SUCCESS ? SQL_ROW_SUCCESS : SQL_ROW_SUCCESS_WITH_INFO;
        return rc;
    }
    // Any other extended fetch during bulk reading fails with 08S01, native code 63, unless
    // bulkStepsAside allows it.
    if (bulkReadOn(stmt) && !bulkStepsAside(stmt)) {
        recordError(stmt.error, "08S01", 63);
        return SQL_ERROR;
    }
    SQLRETURN sent = sendDeferredBindings(stmt);
    if (sent != SQL_SUCCESS)
        return sent;
    if (!boundColumnsUsable(stmt))
        return SQL_ERROR;
    // Each row status takes two bytes, so a rowset of 10 reserves 20 bytes.
    const auto statusCapacity = static_cast<std::uint32_t>(stmt.rowsetSize * 2);
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLEXTENDEDFETCH))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle)
        .i16(static_cast<std::int16_t>(type))
        .i32(static_cast<std::int32_t>(row))
        .output(ITEM_OUT_LONG, 4, rowCount)
        .output(ITEM_OUT_BINARY, statusCapacity, rowStatus);
    const SQLRETURN rc = req.run();
    if (req.ok())
        updateBulkState(stmt, rc);
    // SQL_NO_DATA_FOUND continues on to afterFetch so that the output parameters are read.
    if (!ok(rc) && rc != SQL_NO_DATA_FOUND) {
        exhaustCache(stmt);
        return rc;
    }
    std::int32_t n = 0;
    if (rc != SQL_NO_DATA_FOUND && rowCount) {
        if (!req.get32(n))
            return SQL_ERROR;
        *rowCount = static_cast<SQLULEN>(n);
    }
    if (rowStatus) {
        std::vector<unsigned char> raw(statusCapacity);
        std::uint32_t got = 0;
        if (!req.getBlock(raw.data(), statusCapacity, got))
            return SQL_ERROR;
        // Statuses are little-endian pairs: bytes 0x01, 0x00 give 1. The loop stops at an odd
        // trailing byte or at rowsetSize entries.
        for (std::uint32_t i = 0; i + 1 < got && i / 2 < stmt.rowsetSize; i += 2)
            rowStatus[i / 2] = static_cast<SQLUSMALLINT>(raw[i] | (raw[i + 1] << 8));
    }
    return afterFetch(stmt, req, rc);
}

SQLRETURN getData(Statement &stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data, SQLLEN bufferLength,
                  SQLLEN *indicator) {
    if (!supported(stmt, cType))
        return SQL_ERROR;
    SQLRETURN rc = resolveCType(stmt, column, cType);
    if (!ok(rc))
        return rc;
    const SQLLEN fixed = fixedLength(cType);
    const SQLLEN length = fixed > 0 ? fixed : bufferLength;
    // A false return, including after the cache learns a column, falls through to the server.
    if (serveFromCache(stmt, column, cType, data, length, indicator, rc))
        return rc;
    // This check applies only once a block has been laid out and rows have advanced.
    if (stmt.bulkLaidOut && stmt.nextRow > 0 && !bulkRestAtServer(stmt, column, cType)) {
        // The server has read ahead of this row: it would answer from another one.
        recordError(stmt.error, "S1000", 80);
        return SQL_ERROR;
    }
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLGETDATA))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle)
        .i16(static_cast<std::int16_t>(column))
        .i16(cType)
        .output(ITEM_OUT_BINARY, static_cast<std::uint32_t>(length > 0 ? length : 0), data)
        .i32(static_cast<std::int32_t>(length))
        .output(ITEM_OUT_LONG, 4, indicator);
    rc = req.run();
    if (!ok(rc))
        return rc;
    // ind starts at 1, so without an indicator the data item is read whenever data and length
    // allow it.
    std::int32_t ind = 1;
    if (indicator) {
        if (!req.get32(ind))
            return SQL_ERROR;
        *indicator = ind;
    }
    // A fixed-size value comes whole whatever length the data source reports for it.
    if (data && length >= 1 && (ind >= 1 || (fixed > 0 && ind >= 0))) {
        // The data item is read into the caller's buffer up to length bytes.
        std::uint32_t got = 0;
        if (!req.getBound(1, data, static_cast<std::uint32_t>(length), got))
            return SQL_ERROR;
    } else if (data && ind == 0) {
        // An empty value carries no data item; the caller still expects a terminated string.
        const SQLLEN zeros = cType == SQL_C_WCHAR ? 2 : 1;
        // A wide empty string needs two zero bytes, and it is terminated only if the buffer holds
        // them.
        if ((cType == SQL_C_CHAR || cType == SQL_C_WCHAR) && length >= zeros)
            std::memset(data, 0, static_cast<std::size_t>(zeros));
    }
    return rc;
}

SQLRETURN setPos(Statement &stmt, SQLUSMALLINT row, SQLUSMALLINT operation, SQLUSMALLINT lock) {
    const SQLULEN r = stmt.rowsetSize;
    // SQL_ADD may address one row past the rowset. With rowsetSize 5, row 6 is allowed for an add
    // but only up to 5 otherwise; a one-row rowset accepts only rows 0 and 1.
    const SQLULEN limit = operation == SQL_ADD ? r + 1 : r;
    if (row > limit || (r == 1 && row > 1)) {
        recordError(stmt.error, "S1C00", 12, kNotCapableNative);
        return SQL_ERROR;
    }
    SQLRETURN served = SQL_ERROR;
    // A block that already served the row answers first; a false return falls through.
    if (bulkSetPos(stmt, row, operation, lock, served))
        return served;
    // Past the last row the server's cursor is where the back end's would be: it answers.
    const bool ended = stmt.bulkFromKey && stmt.bulkLaidOut && stmt.bulkState == 0;
    // Bulk reading otherwise refuses with 08S01, native code 62, unless the cursor has ended or
    // bulkStepsAside allows it.
    if (bulkReadOn(stmt) && !ended && !bulkStepsAside(stmt)) {
        recordError(stmt.error, "08S01", 62);
        return SQL_ERROR;
    }
    // Row 0, or any row of a one-row rowset, addresses the whole rowset.
    const bool whole = row == 0 || r == 1;
    const bool sendsRow = operation == SQL_UPDATE || operation == SQL_ADD;
    if (sendsRow) {
        // For rows the server will receive, a bound buffer that failed its pointer check is
        // allowed only when every addressed indicator is special.
        for (const Binding &b : stmt.columns) {
            if (!b.bound() || b.usable)
                continue;
            bool special = b.indicator != nullptr;
            // Row n uses indicator index n-1; the whole rowset uses indexes 0 through r-1.
            for (SQLULEN i = whole ? 0 : row - 1; special && i < (whole ? r : row); ++i)
                special = isSpecial(b.indicator[i]);
            if (!special) {
                recordError(stmt.error, "08S01", 31);
                return SQL_ERROR;
            }
        }
    } else if (operation == SQL_REFRESH && !boundColumnsUsable(stmt)) {
        return SQL_ERROR;
    }
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLSETPOS))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle)
        .i16(static_cast<std::int16_t>(row))
        .i16(static_cast<std::int16_t>(operation))
        .i16(static_cast<std::int16_t>(lock));
    // Items are sent for every rowset row, or only for the addressed row.
    if (sendsRow && !(whole ? putBoundItems(req, stmt.columns, r) : putRowItems(req, stmt.columns, row)))
        return SQL_ERROR;
    const SQLRETURN rc = req.run();
    // A refresh reads the server's values back into the bound buffers for the same rows it
    // addressed.
    if (operation == SQL_REFRESH && ok(rc))
        return stepResult(whole ? readBoundItems(req, stmt.columns, r, false) : readRowItems(req, stmt.columns, row),
                          rc);
    return rc;
}

} // namespace qn::odbc
