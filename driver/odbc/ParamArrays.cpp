#include "ParamArrays.h"

#include "Binding.h"
#include "Request.h"

#include <algorithm>
#include <cstring>

namespace qn::odbc {

namespace {

constexpr std::uint16_t kStatusUntouched = 0xFFFF;

char *rowOf(void *base, const Statement &stmt, SQLULEN row, SQLLEN elementSize) {
    if (!base)
        return nullptr;
    const SQLULEN offset = stmt.paramBindOffset ? *stmt.paramBindOffset : 0;
    const SQLULEN stride = stmt.paramBindType != SQL_PARAM_BIND_BY_COLUMN ? stmt.paramBindType
                                                                         : static_cast<SQLULEN>(elementSize);
    return static_cast<char *>(base) + offset + (stmt.paramFirstRow + row) * stride;
}

// An input array of text or bytes travels with each value as long as the longest one
// (and its terminator), not the whole buffer: a driver may bind 8,000 bytes per value.
SQLLEN longestValue(const Statement &stmt, const Binding &b, const SQLLEN *indicators) {
    const bool text = b.cType == SQL_C_CHAR || b.cType == SQL_C_WCHAR;
    if (!text && b.cType != SQL_C_BINARY)
        return b.length;
    const SQLLEN terminator = b.cType == SQL_C_WCHAR ? 2 : text ? 1 : 0;
    SQLLEN longest = terminator > 0 ? terminator : 1;
    for (SQLULEN r = 0; r < stmt.paramSetSize; ++r) {
        const SQLLEN ind = indicators ? indicators[r] : SQL_NTS;
        SQLLEN n = 0;
        if (ind == SQL_NTS)
            n = text ? textBytes(rowOf(b.data, stmt, r, b.length), b.length, b.cType == SQL_C_WCHAR) + terminator
                     : b.length;
        else if (ind >= 0)
            n = ind + terminator;
        else if (ind <= SQL_LEN_DATA_AT_EXEC_OFFSET || ind == SQL_DATA_AT_EXEC)
            return b.length;
        longest = std::max(longest, std::min(n, b.length));
    }
    return longest;
}

} // namespace

bool gatherParams(const Statement &stmt, std::size_t last, ColumnWiseParams &out) {
    const bool offset = stmt.paramBindOffset && *stmt.paramBindOffset != 0;
    const SQLULEN rows = stmt.paramSetSize;
    if (stmt.paramBindType == SQL_PARAM_BIND_BY_COLUMN && !offset && rows <= 1 && stmt.paramFirstRow == 0)
        return false;
    const std::size_t n = std::min(stmt.params.size(), last == SIZE_MAX ? stmt.params.size() : last + 1);
    out.table.resize(n);
    out.data.resize(n);
    out.indicators.resize(n);
    for (std::size_t pos = 0; pos < n; ++pos) {
        const Binding &b = stmt.params[pos];
        if (!b.bound())
            continue;
        Binding &c = out.table[pos];
        c.length = b.length;
        // With an offset the bound address is relative (pyodbc binds so): its buffer is
        // known only now.
        c.usable = offset ? pointerReadable(rowOf(b.data, stmt, 0, b.length)) : b.usable;
        c.cType = b.cType;
        c.ioType = b.ioType;
        c.parameter = true;
        if (b.indicator) {
            out.indicators[pos].resize(rows);
            for (SQLULEN r = 0; r < rows; ++r)
                std::memcpy(&out.indicators[pos][r], rowOf(b.indicator, stmt, r, sizeof(SQLLEN)), sizeof(SQLLEN));
            c.indicator = out.indicators[pos].data();
        }
        if (b.data) {
            if (c.usable && b.inputOnly())
                c.length = longestValue(stmt, b, c.indicator);
            const auto stride = static_cast<std::size_t>(c.length);
            // Two zero bytes after the last value stop a text read by its terminator.
            out.data[pos].assign(static_cast<std::size_t>(rows) * stride + 2, 0);
            for (SQLULEN r = 0; r < rows && c.usable; ++r)
                std::memcpy(out.data[pos].data() + r * stride, rowOf(b.data, stmt, r, b.length), stride);
            c.data = out.data[pos].data();
        }
    }
    return true;
}

SQLULEN rowsPerMessage(const Statement &stmt, std::size_t last, std::size_t fixed, std::uint32_t maxSize) {
    const SQLULEN rows = stmt.paramSetSize;
    if (rows <= 1)
        return 0;
    // An item's own header on the wire, with room to spare.
    constexpr std::size_t kItemOverhead = 32;
    std::size_t perRow = 0;
    const std::size_t n = std::min(stmt.params.size(), last == SIZE_MAX ? stmt.params.size() : last + 1);
    std::vector<SQLLEN> indicators;
    for (std::size_t pos = 0; pos < n; ++pos) {
        const Binding &b = stmt.params[pos];
        if (!b.bound())
            continue;
        fixed += 2 * kItemOverhead;
        const SQLLEN *ind = nullptr;
        if (b.indicator) {
            indicators.resize(rows);
            for (SQLULEN r = 0; r < rows; ++r) {
                std::memcpy(&indicators[r], rowOf(b.indicator, stmt, r, sizeof(SQLLEN)), sizeof(SQLLEN));
                // Values sent at execution take their own path: such an array stays whole.
                if (indicators[r] == SQL_DATA_AT_EXEC || indicators[r] <= SQL_LEN_DATA_AT_EXEC_OFFSET)
                    return 0;
            }
            ind = indicators.data();
            perRow += 4;
        }
        if (b.data && b.length > 0) {
            const bool usable = stmt.paramBindOffset && *stmt.paramBindOffset != 0
                                    ? pointerReadable(rowOf(b.data, stmt, 0, b.length))
                                    : b.usable;
            perRow += static_cast<std::size_t>(usable && b.inputOnly() ? longestValue(stmt, b, ind) : b.length);
        }
    }
    if (perRow == 0 || fixed >= maxSize || fixed + perRow * rows <= maxSize)
        return 0;
    SQLULEN part = (maxSize - fixed) / perRow;
    // Whole hundreds: a back end that sends an array in batches of a hundred rows
    // (PostgreSQL's driver does) meets the same batches as with the whole array, so a
    // failing row ends the same batch and leaves the same statuses.
    if (part >= 100)
        part -= part % 100;
    return part;
}

void scatterParams(Statement &stmt, const ColumnWiseParams &copies) {
    for (std::size_t pos = 0; pos < copies.table.size() && pos < stmt.params.size(); ++pos) {
        const Binding &b = stmt.params[pos];
        if (!b.bound() || b.inputOnly() || !copies.table[pos].usable)
            continue;
        for (SQLULEN r = 0; r < stmt.paramSetSize; ++r) {
            if (b.data && !copies.data[pos].empty())
                std::memcpy(rowOf(b.data, stmt, r, b.length),
                            copies.data[pos].data() + r * static_cast<SQLULEN>(b.length), static_cast<std::size_t>(b.length));
            if (b.indicator && !copies.indicators[pos].empty())
                std::memcpy(rowOf(b.indicator, stmt, r, sizeof(SQLLEN)), &copies.indicators[pos][r], sizeof(SQLLEN));
        }
    }
}

bool readParamStatus(Statement &stmt, Request &req) {
    if (!stmt.paramStatus || req.peekIndex() != 1)
        return true;
    std::vector<std::uint16_t> statuses(stmt.paramSetSize, kStatusUntouched);
    std::uint32_t got = 0;
    if (!req.getBlock(statuses.data(), static_cast<std::uint32_t>(statuses.size() * 2), got))
        return false;
    // The data source's driver may fill only some entries, or none: the rest stay as
    // the application left them.
    for (std::size_t i = 0; i < statuses.size() && i * 2 < got; ++i)
        if (statuses[i] != kStatusUntouched)
            stmt.paramStatus[i] = statuses[i];
    return true;
}

} // namespace qn::odbc
