/*
 * Serves result values without a round trip per value, either from a GetData cache or from
 * bulk-read blocks. cacheStep moves the cache forward once per fetch: armed, then learning, where
 * serveFromCache records each column's asked length and C type. After that comes active, where
 * layOutCache places the learned columns and each reply carries them, and serveFromCache hands
 * them out in pieces. Bulk reading fixes a row layout once, reads blocks of rows with readBlock,
 * asks for the next block ahead after a full clean block, and serveRow hands out one row per
 * fetch. sendDeferredBindings sends all column bindings in one request.
 */
#include "ResultCaches.h"

#include "Binding.h"
#include "Request.h"
#include "Statements.h"

#include "driver/wire/Items.h"
#include "driver/wire/MessageBuffer.h"

#include <algorithm>
#include <cstring>

namespace qn::odbc {

namespace {

// Bytes per binding entry in sendDeferredBindings; its fields fill offsets 0 to 33.
constexpr std::uint32_t kEntrySize = 36;
// layOutBulk subtracts this from the link's maximum message size to get a block's budget; a
// maximum at or below it leaves no budget.
constexpr std::uint32_t kBudgetReserve = 256;

bool cacheAllowed(const Statement &stmt) {
    // Catalog results follow the data source's dictionary-caching grant.
    const std::uint32_t bit = stmt.catalogResult ? 16u : 2u;
    return stmt.bulkRowsetSize != 0 || (stmt.grantedOptions & bit) != 0;
}

bool cacheUsable(const Statement &stmt) {
    // Local bindings, a rowset of two or more rows, or a column count that is unknown or zero each
    // keep the cache off.
    return cacheAllowed(stmt) && !stmt.localBindings && stmt.rowsetSize < 2 && stmt.columnCount > 0;
}

void layOutCache(Statement &stmt) {
    std::uint32_t next = 0;
    bool placed = false;
    const auto count = static_cast<std::size_t>(stmt.columnCount);
    // Column 0 is skipped, and only columns up to columnCount that also exist in columns are
    // considered.
    for (std::size_t column = 1; column <= count && column < stmt.columns.size(); ++column) {
        Binding &b = stmt.columns[column];
        if (!b.cached)
            continue;
        // Each placed column takes its learned length plus an 8-byte header (indicator, then
        // code); lengths 20 and 10 give offsets 0 and 28 and a 46-byte buffer.
        if (b.getDataLength > 0 && static_cast<std::uint32_t>(b.getDataLength) < stmt.cacheSize) {
            b.offset = next;
            next += static_cast<std::uint32_t>(b.getDataLength) + 8;
            placed = true;
            continue;
        }
        // A column that is too long or has nothing learned drops out. Leading ones are just
        // skipped, but once a column has been placed, this and every later column are dropped.
        b.cached = false;
        if (!placed)
            continue;
        for (std::size_t later = column + 1; later < stmt.columns.size(); ++later)
            stmt.columns[later].cached = false;
        break;
    }
    stmt.cacheBuffer.assign(next, 0);
    // From here cacheSize is the buffer's size: cacheStep reads exactly that much, and a later
    // layout admits only shorter lengths.
    stmt.cacheSize = next;
}

void learn(Statement &stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLLEN length) {
    // A zero or negative buffer length teaches nothing; a later call for the same column
    // overwrites what was learned.
    if (length <= 0)
        return;
    Binding &b = stmt.columns[column];
    b.getDataLength = static_cast<std::int32_t>(length);
    b.learnedCType = cType;
    b.cached = true;
}

// Nothing of the new row's cached values has been handed out yet; `blockRow` names the
// row of the bulk block it came from, whose long values arrived whole.
void newCachedRow(Statement &stmt, std::int64_t blockRow = -1) {
    for (Binding &b : stmt.columns) {
        b.served = 0;
        b.servedWhole = false;
        b.whole = -1;
    }
    if (blockRow < 0)
        return;
    for (std::size_t i = 0; i < stmt.wholeValues.size(); ++i) {
        const Statement::WholeValue &w = stmt.wholeValues[i];
        // Only whole values of this block row are linked to their columns, by index into
        // wholeValues; an entry for a column beyond columns is ignored.
        if (w.row == blockRow && w.column < stmt.columns.size())
            stmt.columns[w.column].whole = static_cast<int>(i);
    }
}

// The values sent whole after a block; an older server sends none.
bool readWholeValues(Statement &stmt, Request &req) {
    stmt.wholeValues.clear();
    // When the next item's index is 0 the list stays empty and reading succeeds.
    if (req.peekIndex() == 0)
        return true;
    std::int32_t count = 0;
    if (!req.get32(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t row = 0, column = 0, length = 0;
        if (!req.get32(row) || !req.get32(column) || !req.get32(length) || length < 0)
            return false;
        Statement::WholeValue w{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column),
                                std::vector<unsigned char>(static_cast<std::size_t>(length) + 1)};
        std::uint32_t got = 0;
        if (!req.getBlock(w.bytes.data(), static_cast<std::uint32_t>(w.bytes.size()), got))
            return false;
        w.bytes.resize(got);
        stmt.wholeValues.push_back(std::move(w));
    }
    return true;
}

std::int32_t readI32(const unsigned char *p) { return static_cast<std::int32_t>(qn::readU32(p)); }
std::int16_t readI16(const unsigned char *p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

// Fixes the row layout once per result set; false when bulk reading cannot serve.
bool layOutBulk(Statement &stmt) {
    // With local bindings the layout follows the bound columns and their buffer lengths; otherwise
    // it follows what the GetData cache learned.
    const bool bound = stmt.localBindings;
    std::uint32_t next = 0;
    bool any = false;
    stmt.bulkColumns.clear();
    for (std::size_t i = 0; i < stmt.columns.size(); ++i) {
        Binding &b = stmt.columns[i];
        if (bound ? !b.bound() : !b.cached)
            continue;
        b.offset = next;
        const SQLLEN width = bound ? std::max<SQLLEN>(b.length, 0) : b.getDataLength;
        stmt.bulkColumns.push_back({i, next, width, bound ? b.cType : b.learnedCType});
        // A row is a 2-byte return code followed by an 8-byte header and the width of each column:
        // widths 10 and 4 give next 30 and a stride of 32.
        next += 8 + static_cast<std::uint32_t>(width);
        any = true;
    }
    stmt.stride = next + 2;
    std::uint64_t rows = stmt.bulkRowsetSize;
    const std::uint32_t maxSize = stmt.link().maximumSize();
    const std::uint32_t budget = maxSize > kBudgetReserve ? maxSize - kBudgetReserve : 0;
    // With a 32-byte stride and a 4096-byte maximum the budget is 3840: 100 rows asked for stay
    // 100, while 500 asked for shrink to 3840 / 32 = 120.
    if (rows * stmt.stride > budget)
        rows = budget / stmt.stride;
    // No column to lay out, or fewer than two rows per block, leaves bulk reading off.
    if (!any || rows < 2)
        return false;
    try {
        if (!bound)
            stmt.cacheBuffer.assign(stmt.stride, 0);
        stmt.block.assign(static_cast<std::size_t>(rows) * stmt.stride, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    stmt.rowsPerBlock = static_cast<std::uint32_t>(rows);
    stmt.bulkWithBindings = bound;
    stmt.bulkLaidOut = true;
    return true;
}

// Bytes of a value in a compact block, as the server counts them.
std::size_t compactBytes(SQLSMALLINT cType, std::int32_t indicator, SQLLEN length) {
    // Types other than text and binary always take their full laid-out width.
    const auto whole = static_cast<std::size_t>(std::max<SQLLEN>(length, 0));
    const bool text = cType == SQL_C_CHAR || cType == SQL_C_WCHAR;
    if (!text && cType != SQL_C_BINARY)
        return whole;
    if (indicator == SQL_NULL_DATA)
        return 0;
    // A negative indicator other than SQL_NULL_DATA, such as SQL_NO_TOTAL, takes the full width.
    if (indicator < 0)
        return whole;
    const std::size_t terminator = cType == SQL_C_CHAR ? 1 : cType == SQL_C_WCHAR ? 2 : 0;
    // Text carries its terminator but never passes the area: a 5-byte CHAR value takes 6 bytes,
    // and a 10-byte WCHAR value takes 12.
    return std::min(static_cast<std::size_t>(indicator) + terminator, whole);
}

std::uint32_t unpackBlock(Statement &stmt, std::uint32_t rows) {
    return unpackCompactBlock(stmt.packedBlock.data(), stmt.packedBlock.size(), rows, stmt.bulkColumns, stmt.stride,
                              stmt.block.data());
}

bool rowsAllSucceeded(const Statement &stmt) {
    for (std::uint32_t r = 0; r < stmt.rowsInBlock; ++r)
        if (readI16(stmt.block.data() + static_cast<std::size_t>(r) * stmt.stride) != SQL_SUCCESS)
            return false;
    return true;
}

// A value longer than any block can carry ends its block; its rest stays at the server,
// which stays on the row, when it is the row's last laid-out value.
bool restLeftAtServer(const Statement &stmt, std::uint32_t row) {
    // With bindings this always answers false; only the cache-served mode can leave a rest at the
    // server.
    if (stmt.bulkWithBindings || stmt.bulkColumns.empty() || row >= stmt.rowsInBlock)
        return false;
    const Statement::BulkColumn &last = stmt.bulkColumns.back();
    const unsigned char *start = stmt.block.data() + static_cast<std::size_t>(row) * stmt.stride;
    const SQLRETURN code = readI16(start);
    const unsigned char *at = start + 2 + last.offset;
    // The row must have succeeded, its last laid-out value must carry a warning code with a
    // non-negative indicator, and no whole value may cover it.
    if ((code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO) || readI16(at + 4) != SQL_SUCCESS_WITH_INFO ||
        readI32(at) < 0)
        return false;
    for (const Statement::WholeValue &w : stmt.wholeValues)
        if (w.row == row && w.column == last.column)
            return false;
    return true;
}

// Request 124; SQL_SUCCESS_WITH_INFO and SQL_SUCCESS leave a fresh block.
SQLRETURN readBlock(Statement &stmt) {
    if (stmt.bulkWithBindings && !boundColumnsUsable(stmt))
        return SQL_ERROR;
    if (!requireConnected(*stmt.connection, stmt.error))
        return SQL_ERROR;
    Request req(*stmt.connection, stmt.error);
    SQLRETURN rc = SQL_ERROR;
    // A reply already taken aside, or one still due from askAhead, is used instead of sending a
    // new request.
    if (stmt.replyHeld || stmt.connection->blockAskedFor == &stmt) {
        rc = req.resume(stmt);
    } else {
        if (!req.begin(static_cast<int>(qn::kBulkFetchRequest)))
            return SQL_ERROR;
        // The statement's server handle, the rows per block asked for, and 1: the same arguments
        // askAhead sends.
        req.handle(ITEM_HSTMT, stmt.serverHandle).i32(static_cast<std::int32_t>(stmt.bulkRowsetSize)).i32(1);
        rc = req.run();
    }
    // A failed step has already recorded its error, and rc is SQL_ERROR then.
    if (!req.ok())
        return rc;
    updateBulkState(stmt, rc);
    if (rc == SQL_NO_DATA_FOUND) {
        // At the end of data the cache state is set anew and the output parameters are read before
        // the block's items.
        recomputeCache(stmt);
        if (!readOutputParams(stmt, req))
            return SQL_ERROR;
    } else if (!ok(rc)) {
        exhaustCache(stmt);
        return rc;
    }
    std::int32_t count = 0;
    if (!req.get32(count))
        return SQL_ERROR;
    std::uint32_t got = 0;
    // A compact block (index 2) holds only the used bytes of each value.
    const bool packed = req.peekIndex() == 2;
    // Compact bytes land in packedBlock, which is capped at the block's size, and are then spread
    // into block at the fixed stride.
    stmt.packedBlock.resize(packed ? stmt.block.size() : 0);
    if (!req.getBlock(packed ? stmt.packedBlock.data() : stmt.block.data(),
                      static_cast<std::uint32_t>(stmt.block.size()), got, packed ? 2 : 1)) {
        stmt.cacheState = kCacheOff;
        return SQL_ERROR;
    }
    // A negative count counts as zero. rowsInBlock is the smaller of the server's count and the
    // rows that arrived, so 50 announced but 48 strides received gives 48.
    const std::uint32_t rows = count < 0 ? 0 : static_cast<std::uint32_t>(count);
    std::uint32_t whole = got / stmt.stride;
    if (packed) {
        stmt.packedBlock.resize(got);
        whole = unpackBlock(stmt, std::min(rows, stmt.rowsPerBlock));
    }
    stmt.rowsInBlock = std::min(rows, whole);
    stmt.nextRow = 0;
    if (!readWholeValues(stmt, req)) {
        // When the whole values cannot be read, this block has no rows left to serve.
        stmt.rowsInBlock = 0;
        return SQL_ERROR;
    }
    // After a full block the next one is asked for at once: the server sends it while
    // the application works through this one. Not after a block with a row that warns or
    // fails: the request would make the server forget the diagnostics of those rows.
    if (rc == SQL_SUCCESS && stmt.rowsInBlock == stmt.rowsPerBlock && rowsAllSucceeded(stmt) &&
        !restLeftAtServer(stmt, stmt.rowsInBlock - 1))
        askAhead(stmt, static_cast<int>(qn::kBulkFetchRequest), static_cast<std::int32_t>(stmt.bulkRowsetSize), 1);
    return rc;
}

// Whether the block's layout still serves every bound column: an application may move a
// binding to another buffer between rows, but a column bound anew, or with another
// type or length, was not read into the blocks.
bool bindingsServable(const Statement &stmt) {
    std::size_t k = 0;
    const auto &laid = stmt.bulkColumns;
    for (std::size_t i = 0; i < stmt.columns.size(); ++i) {
        const bool inLayout = stmt.bulkWithBindings && k < laid.size() && laid[k].column == i;
        const Binding &b = stmt.columns[i];
        // A bound column outside the layout, or bound with another C type or length, makes the
        // blocks unusable; laid-out columns that are now unbound are allowed.
        if (b.bound() && (!inLayout || b.cType != laid[k].cType || b.length != laid[k].length))
            return false;
        if (inLayout)
            ++k;
    }
    return true;
}

SQLRETURN serveRow(Statement &stmt) {
    if (!bindingsServable(stmt)) {
        recordError(stmt.error, "S1000", 81);
        return SQL_ERROR;
    }
    const unsigned char *row = stmt.block.data() + static_cast<std::size_t>(stmt.nextRow) * stmt.stride;
    const SQLRETURN c = readI16(row);
    bool cut = false;
    if (c == SQL_SUCCESS || c == SQL_SUCCESS_WITH_INFO) {
        if (stmt.bulkWithBindings) {
            for (const Statement::BulkColumn &laid : stmt.bulkColumns) {
                Binding &b = stmt.columns[laid.column];
                if (!b.bound())
                    continue;
                const unsigned char *at = row + 2 + laid.offset;
                const SQLLEN ind = readI32(at);
                // cut notes a warning code on any bound column of the row.
                cut = cut || readI16(at + 4) == SQL_SUCCESS_WITH_INFO;
                if (b.indicator)
                    *b.indicator = ind;
                // A buffer is filled only for a usable binding with a positive length and an
                // indicator that isSpecial does not flag, and the whole bound length is copied.
                if (b.usable && b.data && !isSpecial(ind) && b.length > 0)
                    std::memcpy(b.data, at + 8, static_cast<std::size_t>(b.length));
            }
        } else {
            // Without bindings, the row minus its return code becomes the cache's current row,
            // which serveFromCache then reads.
            std::memcpy(stmt.cacheBuffer.data(), row + 2, stmt.stride - 2);
            stmt.cacheState = kCacheActive;
            newCachedRow(stmt, stmt.nextRow);
        }
    }
    ++stmt.nextRow;
    // bulkOnRow tells bulkRestAtServer and bulkSetPos that the last fetch served a real row of
    // this block.
    stmt.bulkOnRow = c == SQL_SUCCESS || c == SQL_SUCCESS_WITH_INFO;
    // A value cut to its buffer: the row's warning is told here, as the server's one
    // record for the whole block is gone by the time the application asks.
    if (c == SQL_SUCCESS_WITH_INFO && cut) {
        recordError(stmt.error, "01004", 29);
        stmt.link().setLastReplyCode(0);
    } else {
        stmt.link().setLastReplyCode(static_cast<std::int16_t>(c));
    }
    return c;
}

} // namespace

std::uint32_t unpackCompactBlock(const unsigned char *in, std::size_t size, std::uint32_t rows,
                                 const std::vector<Statement::BulkColumn> &columns, std::uint32_t stride,
                                 unsigned char *out) {
    std::size_t at = 0;
    for (std::uint32_t r = 0; r < rows; ++r) {
        unsigned char *row = out + static_cast<std::size_t>(r) * stride;
        // Each early return of r reports how many rows were fully unpacked; a short input stops at
        // that row.
        if (at + 2 > size || stride < 2)
            return r;
        std::memcpy(row, in + at, 2);
        at += 2;
        const std::int16_t code = readI16(row);
        // A row that failed carries only its code, and its value area keeps whatever the block
        // held before.
        if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO)
            continue;
        for (const Statement::BulkColumn &c : columns) {
            if (at + 8 > size)
                return r;
            const std::size_t n = compactBytes(c.cType, readI32(in + at), c.length);
            // Both the input and the row's area are checked before copying, so a value that would
            // run past either one ends the unpacking.
            if (at + 8 + n > size || std::size_t(2) + c.offset + 8 + n > stride)
                return r;
            std::memcpy(row + 2 + c.offset, in + at, 8 + n);
            at += 8 + n;
        }
    }
    return rows;
}

bool boundColumnsUsable(Statement &stmt) {
    for (const Binding &b : stmt.columns)
        if (b.bound() && !b.usable) {
            recordError(stmt.error, "08S01", 31);
            return false;
        }
    return true;
}

void recomputeCache(Statement &stmt) { stmt.cacheState = cacheUsable(stmt) ? kCacheArmed : kCacheOff; }

void exhaustCache(Statement &stmt) {
    if (stmt.cacheState == kCacheActive)
        stmt.cacheState = kCacheExhausted;
}

void forgetLearned(Statement &stmt, SQLUSMALLINT column) {
    if (column >= stmt.columns.size())
        return;
    Binding &b = stmt.columns[column];
    b.cached = false;
    b.getDataLength = 0;
    b.learnedCType = 0;
}

void cacheStep(Statement &stmt) {
    // Runs once per fetch. The first fetch after arming only switches to learning, and the next
    // one lays out the cache. Every fetch from then on reads the row's cached values from the
    // reply.
    if (stmt.cacheState == kCacheOff || !cacheUsable(stmt))
        return;
    if (stmt.cacheState == kCacheArmed) {
        stmt.cacheState = kCacheLearning;
        return;
    }
    if (stmt.cacheState == kCacheLearning) {
        stmt.cacheState = kCacheActive;
        try {
            layOutCache(stmt);
        } catch (const std::bad_alloc &) {
            stmt.cacheState = kCacheOff;
            return;
        }
    }
    // Read on the link itself: a broken block records no error.
    std::uint32_t got = 0;
    if (!stmt.link().getBinary(1, stmt.cacheBuffer.data(), stmt.cacheSize, got))
        stmt.cacheState = kCacheOff;
    newCachedRow(stmt);
}

bool serveFromCache(Statement &stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data, SQLLEN length,
                    SQLLEN *indicator, SQLRETURN &rc) {
    // Column 0, a column beyond the result, or a zero length leaves the call to the server.
    if (stmt.cacheState == kCacheOff || !cacheUsable(stmt) || column < 1 ||
        column > static_cast<SQLUSMALLINT>(stmt.columnCount) || column >= stmt.columns.size() || length == 0)
        return false;
    if (stmt.cacheState == kCacheLearning) {
        // While the cache is learning, the call is recorded and still goes to the server.
        learn(stmt, column, cType, length);
        return false;
    }
    Binding &b = stmt.columns[column];
    // The cache serves only a column laid out under the same C type whose area lies inside the
    // buffer.
    if (stmt.cacheState != kCacheActive || !b.cached || b.learnedCType != cType ||
        b.offset + 8u + static_cast<std::uint32_t>(b.getDataLength) > stmt.cacheBuffer.size())
        return false;
    const unsigned char *at = stmt.cacheBuffer.data() + b.offset;
    const SQLLEN ind = readI32(at);
    SQLRETURN c = readI16(at + 4);
    if (c == SQL_ERROR) {
        stmt.cacheState = kCacheExhausted;
        stmt.link().setLastReplyCode(SQL_ERROR);
        rc = SQL_ERROR;
        return true;
    }
    // A value is handed out in pieces as the caller's buffer allows; what the block
    // lacks of a value the server cut is still on the server, right after it.
    if (b.servedWhole) {
        // A value already handed out whole answers SQL_NO_DATA_FOUND on any further call.
        rc = SQL_NO_DATA_FOUND;
        stmt.link().setLastReplyCode(0);
        return true;
    }
    const bool text = cType == SQL_C_CHAR || cType == SQL_C_WCHAR;
    const SQLLEN unit = cType == SQL_C_WCHAR ? 2 : 1;
    // For text, the area's last unit held the terminator, so a 21-byte CHAR area holds at most 20
    // bytes of value.
    const SQLLEN area = b.getDataLength - (text ? unit : 0);
    const std::vector<unsigned char> *whole =
        b.whole >= 0 && static_cast<std::size_t>(b.whole) < stmt.wholeValues.size()
            ? &stmt.wholeValues[static_cast<std::size_t>(b.whole)].bytes
            : nullptr;
    if (whole && c == SQL_SUCCESS_WITH_INFO)
        c = SQL_SUCCESS; // nothing of it is left on the server
    const unsigned char *source = whole ? whole->data() : at + 8;
    // held is what the cache can give: the whole value when it arrived, 0 for NULL, the indicator
    // capped at the area, or the full area when the total is unknown.
    const SQLLEN held = whole                  ? static_cast<SQLLEN>(whole->size())
                        : ind == SQL_NULL_DATA ? 0
                        : ind >= 0             ? std::min<SQLLEN>(ind, area)
                                               : area;
    const SQLLEN rest = held - b.served;
    // When a variable-length value has been handed out to the end of the block but continues at
    // the server, the cache stops and the call goes to the server for the rest.
    if (fixedLength(cType) == 0 && rest <= 0 && b.served > 0 && c == SQL_SUCCESS_WITH_INFO) {
        stmt.cacheState = kCacheExhausted;
        return false;
    }
    SQLLEN piece = rest;
    if (fixedLength(cType) == 0 && data && length > 0)
        piece = std::min<SQLLEN>(rest, text ? (length - unit) / unit * unit : length);
    else if (fixedLength(cType) == 0)
        piece = 0;
    if (data && ind != SQL_NULL_DATA && length > 0) {
        std::memcpy(data, source + b.served, static_cast<std::size_t>(std::max<SQLLEN>(piece, 0)));
        if (text && length >= piece + unit)
            std::memset(static_cast<unsigned char *>(data) + piece, 0, static_cast<std::size_t>(unit));
    }
    const bool more = fixedLength(cType) == 0 && ind != SQL_NULL_DATA &&
                      (piece < rest || (!whole && (c == SQL_SUCCESS_WITH_INFO || ind == SQL_NO_TOTAL)));
    if (indicator) {
        if (ind == SQL_NULL_DATA || fixedLength(cType))
            *indicator = ind;
        else if (ind == SQL_NO_TOTAL)
            *indicator = whole && !more ? rest : SQL_NO_TOTAL;
        else
            *indicator = ind - b.served;
    }
    b.served += std::max<SQLLEN>(piece, 0);
    if (more) {
        // A cut found only here becomes a 01004 warning recorded locally; a warning the server
        // gave is left for SQLError to fetch.
        if (c == SQL_SUCCESS) {
            c = SQL_SUCCESS_WITH_INFO;
            recordError(stmt.error, "01004", 29);
            stmt.link().setLastReplyCode(0);
        } else {
            stmt.link().setLastReplyCode(static_cast<std::int16_t>(c)); // SQLError asks the server
        }
        rc = c;
        return true;
    }
    b.servedWhole = true;
    stmt.link().setLastReplyCode(0);
    rc = SQL_SUCCESS;
    return true;
}

void resetBulk(Statement &stmt) {
    // Any reply held or still due for the statement is settled and dropped before the block goes.
    dropAskedAhead(stmt);
    stmt.bulkColumns.clear();
    stmt.wholeValues.clear();
    stmt.bulkLaidOut = false;
    stmt.bulkWithBindings = false;
    stmt.rowsInBlock = 0;
    stmt.nextRow = 0;
    stmt.bulkOnRow = false;
    stmt.stride = 0;
    stmt.rowsPerBlock = 0;
    std::vector<unsigned char>().swap(stmt.block);
}

void updateBulkState(Statement &stmt, SQLRETURN code) {
    int &s = stmt.bulkState;
    // States 0 and 5 never change here. Otherwise end of data resets to 0, success moves 1 to 2
    // and the others to 3, and failure keeps 1 and moves the others to 4.
    if (s == 0 || s == 5)
        return;
    if (code == SQL_NO_DATA_FOUND)
        s = 0;
    else if (ok(code))
        s = s == 1 ? 2 : 3;
    else
        s = s == 1 ? 1 : 4;
}

bool bulkFetch(Statement &stmt, SQLRETURN &rc) {
    // Bulk reading is not tried without a bulk rowset size, once ruled out (state 5), in state 1
    // without local bindings, or with no columns.
    if (stmt.bulkRowsetSize == 0 || stmt.bulkState == 5 || (!stmt.localBindings && stmt.bulkState == 1) ||
        stmt.columns.empty())
        return false;
    if (!stmt.bulkLaidOut) {
        // A layout comes from bindings in state 1 or from learned lengths in state 2; any other
        // nonzero state rules bulk reading out for good.
        const bool byBindings = stmt.localBindings && stmt.bulkState == 1;
        const bool byLearning = !stmt.localBindings && stmt.bulkState == 2;
        if (!byBindings && !byLearning) {
            if (stmt.bulkState != 0)
                stmt.bulkState = 5;
            return false;
        }
        if (byBindings && !boundColumnsUsable(stmt)) {
            rc = SQL_ERROR;
            return true;
        }
        if (stmt.rowsetSize != 1 || !layOutBulk(stmt)) {
            stmt.bulkState = 5;
            return false;
        }
    }
    stmt.bulkOnRow = false;
    // A new block is read only once the current one is used up; when a block ends the data with no
    // rows, the answer is SQL_NO_DATA_FOUND.
    if (stmt.nextRow >= stmt.rowsInBlock) {
        rc = readBlock(stmt);
        if (!ok(rc) && rc != SQL_NO_DATA_FOUND)
            return true;
    }
    rc = stmt.nextRow < stmt.rowsInBlock ? serveRow(stmt) : SQL_NO_DATA_FOUND;
    return true;
}

bool bulkRestAtServer(const Statement &stmt, SQLUSMALLINT column, SQLSMALLINT cType) {
    // Only the block's last row, just served, with no next block asked for, can still have its
    // last column's rest at the server.
    if (!stmt.bulkLaidOut || !stmt.bulkOnRow || stmt.nextRow != stmt.rowsInBlock || stmt.bulkColumns.empty() ||
        stmt.replyHeld || stmt.connection->blockAskedFor == &stmt)
        return false;
    const Statement::BulkColumn &last = stmt.bulkColumns.back();
    return last.column == column && last.cType == cType && restLeftAtServer(stmt, stmt.nextRow - 1);
}

bool bulkSetPos(Statement &stmt, SQLUSMALLINT row, SQLUSMALLINT operation, SQLUSMALLINT lock, SQLRETURN &rc) {
    // The server's cursor is past this row; a one-row rowset of a read-only cursor is
    // positioned on it already, and refreshing it gives the values the block holds.
    // An application that asked for bulk reading itself keeps positioned work refused.
    if (!stmt.bulkFromKey || !stmt.bulkLaidOut || !stmt.bulkOnRow || !stmt.describeValid || stmt.nextRow == 0 || stmt.rowsetSize != 1 ||
        lock != SQL_LOCK_NO_CHANGE || !bindingsServable(stmt))
        return false;
    if (operation == SQL_POSITION && row == 1) {
        if (!stmt.bulkWithBindings && stmt.cacheState == kCacheActive)
            newCachedRow(stmt, stmt.nextRow - 1);
        stmt.link().setLastReplyCode(0);
        rc = SQL_SUCCESS;
        return true;
    }
    // Whether refreshing a row with a cut value warns again differs between back ends.
    const unsigned char *served = stmt.block.data() + static_cast<std::size_t>(stmt.nextRow - 1) * stmt.stride;
    // Refreshing steps back one row and serves it again from the block; only a row that succeeded
    // without warning is replayed.
    if (operation == SQL_REFRESH && row <= 1 && readI16(served) == SQL_SUCCESS) {
        --stmt.nextRow;
        rc = serveRow(stmt);
        return true;
    }
    return false;
}

SQLRETURN sendDeferredBindings(Statement &stmt) {
    if (!stmt.bindingsChanged)
        return SQL_SUCCESS;
    std::size_t n = 0;
    // n is one past the last bound column, so the entries cover every column up to it, bound or
    // not.
    for (std::size_t i = 0; i < stmt.columns.size(); ++i)
        if (stmt.columns[i].bound())
            n = i + 1;
    if (n > 0) {
        if (!requireConnected(*stmt.connection, stmt.error))
            return SQL_ERROR;
        std::vector<unsigned char> entries(n * kEntrySize, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const Binding &b = stmt.columns[i];
            unsigned char *e = entries.data() + i * kEntrySize;
            // Addresses travel as 32-bit presence values; the server only tests them for zero.
            qn::writeU32(e, b.data ? presenceOf(b.data) : 0);
            qn::writeU32(e + 4, static_cast<std::uint32_t>(b.length));
            qn::writeU32(e + 8, b.indicator ? presenceOf(b.indicator) : 0);
            qn::writeU32(e + 12, b.descriptor ? presenceOf(b.descriptor.get()) : 0);
            qn::writeU32(e + 16, static_cast<std::uint32_t>(b.getDataLength));
            qn::writeU32(e + 20, b.offset);
            qn::writeU32(e + 24, b.usable ? 1 : 0);
            qn::writeU32(e + 28, b.cached ? 1 : 0);
            // The C type goes as two little-endian bytes; bytes 34 and 35 stay zero.
            e[32] = static_cast<unsigned char>(b.cType & 0xFF);
            e[33] = static_cast<unsigned char>((b.cType >> 8) & 0xFF);
        }
        Request req(*stmt.connection, stmt.error);
        if (!req.begin(static_cast<int>(qn::kBindBlockRequest)))
            return SQL_ERROR;
        req.handle(ITEM_HSTMT, stmt.serverHandle).i16(static_cast<std::int16_t>(n));
        if (!req.binary(1, entries.data(), static_cast<std::uint32_t>(entries.size())))
            return SQL_ERROR;
        const SQLRETURN rc = req.run();
        // Anything but SQL_SUCCESS leaves bindingsChanged set, so the next call sends the bindings
        // again.
        if (rc != SQL_SUCCESS)
            return rc;
        // From here the columns count as bound at the server, and the cache is reconsidered, which
        // local bindings keep off.
        stmt.localBindings = true;
        recomputeCache(stmt);
    }
    stmt.bindingsChanged = false;
    return SQL_SUCCESS;
}

} // namespace qn::odbc
