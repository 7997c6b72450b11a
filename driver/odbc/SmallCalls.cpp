// The smaller statement calls: counts, parameter descriptions, cursor names, options of
// the parameter set and the scroll mode, further results.
#include "Binding.h"
#include "Options.h"
#include "Statements.h"

namespace qn::odbc {

// The local paramSetSize, row-counter pointer and split flag change only when the server accepts
// the call, so a refused call leaves the previous parameter set in force.
SQLRETURN paramOptions(Statement &stmt, SQLULEN rows, SQLULEN *counter) {
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLPARAMOPTIONS))
        return SQL_ERROR;
    // rows is narrowed to 32 bits for the wire. The status area announced below takes two bytes
    // per row, so 10 rows reserve 20 bytes.
    req.handle(ITEM_HSTMT, stmt.serverHandle).i32(static_cast<std::int32_t>(rows)).output(ITEM_OUT_LONG, 4, counter);
    // Statuses per row are sent after each execution when this area is announced.
    if (stmt.paramStatus)
        req.output(ITEM_OUT_BINARY, static_cast<std::uint32_t>(rows * 2), stmt.paramStatus);
    const SQLRETURN rc = req.run();
    if (ok(rc)) {
        stmt.paramSetSize = rows;
        stmt.rowCounter = counter;
        stmt.rowCounterSet = counter != nullptr;
        stmt.paramSetSplit = false;
    }
    return rc;
}

// Shared by calls that answer one 16-bit value for the statement. A null value pointer still runs
// the call but reads nothing. A reply too short to hold the value turns success into SQL_ERROR.
SQLRETURN askShort(Statement &stmt, int api, SQLSMALLINT *value) {
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(api))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle).output(ITEM_OUT_SHORT, 2, value);
    const SQLRETURN rc = req.run();
    std::int16_t n = 0;
    if (ok(rc) && value) {
        if (!req.get16(n))
            return SQL_ERROR;
        *value = n;
    }
    return rc;
}

SQLRETURN numParams(Statement &stmt, SQLSMALLINT *count) { return askShort(stmt, SQL_API_SQLNUMPARAMS, count); }

// number is sent as 16 bits. The answer areas are announced by putTypeAreas and read by
// readTypeAnswers, so both must list them in the same order.
SQLRETURN describeParam(Statement &stmt, SQLUSMALLINT number, SQLSMALLINT *type, SQLULEN *precision,
                        SQLSMALLINT *scale, SQLSMALLINT *nullable) {
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLDESCRIBEPARAM))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle)
        .i16(static_cast<std::int16_t>(number));
    putTypeAreas(req, type, precision, scale, nullable);
    const SQLRETURN rc = req.run();
    if (!ok(rc))
        return rc;
    return stepResult(readTypeAnswers(req, type, precision, scale, nullable), rc);
}

// The order short, long, short, short must match the reads in readTypeAnswers.
void putTypeAreas(Request &req, SQLSMALLINT *type, SQLULEN *precision, SQLSMALLINT *scale, SQLSMALLINT *nullable) {
    req.output(ITEM_OUT_SHORT, 2, type)
        .output(ITEM_OUT_LONG, 4, precision)
        .output(ITEM_OUT_SHORT, 2, scale)
        .output(ITEM_OUT_SHORT, 2, nullable);
}

// A null pointer skips its read. precision arrives as signed 32 bits and is widened through
// uint32, so a wire value of -1 becomes 4294967295 rather than a huge 64-bit value. The result is
// req.ok(), so any failed read reports false.
bool readTypeAnswers(Request &req, SQLSMALLINT *type, SQLULEN *precision, SQLSMALLINT *scale,
                     SQLSMALLINT *nullable) {
    std::int16_t s = 0;
    std::int32_t l = 0;
    if (type && req.get16(s))
        *type = s;
    if (precision && req.get32(l))
        *precision = static_cast<SQLULEN>(static_cast<std::uint32_t>(l));
    if (scale && req.get16(s))
        *scale = s;
    if (nullable && req.get16(s))
        *nullable = s;
    return req.ok();
}

// On success, the new result's description, row counter and output parameters are read in that
// order, stopping at the first failure. On any other outcome, the cached description and bulk-row
// flag are dropped. SQL_NO_DATA_FOUND still collects output parameters.
SQLRETURN moreResults(Statement &stmt) {
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLMORERESULTS))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle);
    const SQLRETURN rc = req.run();
    if (ok(rc))
        return stepResult(describeStep(stmt, req, false) && readRowCounter(stmt, req) && readOutputParams(stmt, req),
                          rc);
    stmt.describeValid = false;
    stmt.bulkOnRow = false;
    if (rc == SQL_NO_DATA_FOUND)
        return stepResult(readOutputParams(stmt, req), rc);
    return rc;
}

SQLRETURN rowCount(Statement &stmt, SQLLEN *count) {
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLROWCOUNT))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle).output(ITEM_OUT_LONG, 4, count);
    const SQLRETURN rc = req.run();
    std::int32_t n = 0;
    // The count arrives as signed 32 bits and is sign-extended into SQLLEN, so -1 stays -1.
    if (ok(rc) && count) {
        if (!req.get32(n))
            return SQL_ERROR;
        *count = n;
    }
    return rc;
}

SQLRETURN cancel(Statement &stmt) {
    // With no live connection there is nothing to cancel, so success is returned without a round
    // trip.
    if (!stmt.connection->connected)
        return SQL_SUCCESS;
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLCANCEL))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle);
    return req.run();
}

SQLRETURN setCursorName(Statement &stmt, const char *name, SQLSMALLINT length) {
    // While bulk read is on, the name is refused with 08S01 and message 62 unless bulkStepsAside
    // returns true.
    if (bulkReadOn(stmt) && !bulkStepsAside(stmt)) {
        recordError(stmt.error, "08S01", 62);
        return SQL_ERROR;
    }
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLSETCURSORNAME))
        return SQL_ERROR;
    // The name is followed by its 16-bit length as given.
    req.handle(ITEM_HSTMT, stmt.serverHandle).text(name, length).i16(length);
    return req.run();
}

SQLRETURN getCursorName(Statement &stmt, SQLCHAR *name, SQLSMALLINT capacity, SQLSMALLINT *length) {
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLGETCURSORNAME))
        return SQL_ERROR;
    // A negative capacity announces a zero-byte area, but the raw capacity is still sent.
    req.handle(ITEM_HSTMT, stmt.serverHandle)
        .output(ITEM_OUT_STRING, static_cast<std::uint32_t>(capacity > 0 ? capacity : 0), name)
        .i16(capacity)
        .output(ITEM_OUT_SHORT, 2, length);
    const SQLRETURN rc = req.run();
    if (!ok(rc))
        return rc;
    std::uint32_t got = 0;
    std::int16_t n = 0;
    // The name is copied only into a positive capacity, while length is read even when no name
    // buffer was supplied.
    if (name && capacity > 0)
        req.getString(reinterpret_cast<char *>(name), static_cast<std::uint32_t>(capacity), got);
    if (length && req.get16(n))
        *length = n;
    return stepResult(req.ok(), rc);
}

SQLRETURN setScrollOptions(Statement &stmt, SQLUSMALLINT concurrency, SQLLEN keyset, SQLUSMALLINT rowset) {
    Request req(*stmt.connection, stmt.error);
    if (!req.begin(SQL_API_SQLSETSCROLLOPTIONS))
        return SQL_ERROR;
    req.handle(ITEM_HSTMT, stmt.serverHandle)
        .i16(static_cast<std::int16_t>(concurrency))
        .i32(static_cast<std::int32_t>(keyset))
        .i16(static_cast<std::int16_t>(rowset));
    const SQLRETURN rc = req.run();
    // rowsetSize is recorded only when the server accepted the options.
    if (ok(rc))
        stmt.rowsetSize = rowset;
    return rc;
}

// Same exchange as getCursorName but on the connection, with 32-bit lengths and no statement
// handle.
SQLRETURN nativeSql(Connection &conn, const char *in, SQLINTEGER inLen, SQLCHAR *out, SQLINTEGER capacity,
                    SQLINTEGER *outLen) {
    Request req(conn, conn.error);
    if (!req.begin(SQL_API_SQLNATIVESQL))
        return SQL_ERROR;
    req.text(in, inLen)
        .i32(inLen)
        .output(ITEM_OUT_STRING, static_cast<std::uint32_t>(capacity > 0 ? capacity : 0), out)
        .i32(capacity)
        .output(ITEM_OUT_LONG, 4, outLen);
    const SQLRETURN rc = req.run();
    if (!ok(rc))
        return rc;
    std::uint32_t got = 0;
    std::int32_t n = 0;
    if (out && capacity > 0)
        req.getString(reinterpret_cast<char *>(out), static_cast<std::uint32_t>(capacity), got);
    if (outLen && req.get32(n))
        *outLen = n;
    return stepResult(req.ok(), rc);
}

} // namespace qn::odbc
