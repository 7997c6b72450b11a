/*
 * Holds the binding tables of a statement and moves the values of bound buffers into and out of
 * request items. It maps SQL types to C types and sizes and checks buffers by probing one byte.
 * Tables are grown in steps of 16. putBoundItems and readBoundItems handle a whole set of rows,
 * while putRowItems and readRowItems handle one 1-based row of a rowset. For each bound position
 * the item index is position + 1, and indicators go as 32-bit values, 4 bytes each, ahead of the
 * data. The reading side must walk the table in the same order as the writing side.
 */
#include "Binding.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cstring>
#include <limits>

namespace qn::odbc {

// Numeric, decimal and bigint values are carried as text. Any type not listed travels as binary.
SQLSMALLINT defaultCType(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_CHAR: case SQL_NUMERIC: case SQL_DECIMAL: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_BIGINT:
        return SQL_C_CHAR;
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_SMALLINT: return SQL_C_SSHORT;
    case SQL_FLOAT: case SQL_DOUBLE: return SQL_C_DOUBLE;
    case SQL_REAL: return SQL_C_FLOAT;
    case SQL_DATE: case SQL_TYPE_DATE: return SQL_C_DATE;
    case SQL_TIME: case SQL_TYPE_TIME: return SQL_C_TIME;
    case SQL_TIMESTAMP: case SQL_TYPE_TIMESTAMP: return SQL_C_TIMESTAMP;
    case SQL_BIT: return SQL_C_BIT;
    case SQL_TINYINT: return SQL_C_STINYINT;
    // Wide text defaults like 8-bit text, as its data sources give it to 8-bit calls.
    case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR: return SQL_C_CHAR;
    default: return SQL_C_BINARY;
    }
}

// A result of 0 marks a variable-length type whose size comes from the caller's buffer length.
SQLLEN fixedLength(SQLSMALLINT cType) {
    switch (cType) {
    case SQL_C_LONG: case SQL_C_SLONG: case SQL_C_ULONG: case SQL_C_FLOAT: return 4;
    case SQL_C_SHORT: case SQL_C_SSHORT: case SQL_C_USHORT: return 2;
    case SQL_C_DOUBLE: case SQL_C_SBIGINT: case SQL_C_UBIGINT: return 8;
    case SQL_C_DATE: case SQL_C_TIME: case SQL_C_TYPE_DATE: case SQL_C_TYPE_TIME: return 6;
    case SQL_C_TIMESTAMP: case SQL_C_TYPE_TIMESTAMP: return 16;
    case SQL_C_BIT: case SQL_C_TINYINT: case SQL_C_STINYINT: case SQL_C_UTINYINT: return 1;
    case SQL_C_NUMERIC: return sizeof(SQL_NUMERIC_STRUCT);
    case SQL_C_GUID: return sizeof(SQLGUID);
    case SQL_C_INTERVAL_YEAR: case SQL_C_INTERVAL_MONTH: case SQL_C_INTERVAL_DAY: case SQL_C_INTERVAL_HOUR:
    case SQL_C_INTERVAL_MINUTE: case SQL_C_INTERVAL_SECOND: case SQL_C_INTERVAL_YEAR_TO_MONTH:
    case SQL_C_INTERVAL_DAY_TO_HOUR: case SQL_C_INTERVAL_DAY_TO_MINUTE: case SQL_C_INTERVAL_DAY_TO_SECOND:
    case SQL_C_INTERVAL_HOUR_TO_MINUTE: case SQL_C_INTERVAL_HOUR_TO_SECOND: case SQL_C_INTERVAL_MINUTE_TO_SECOND:
        return sizeof(SQL_INTERVAL_STRUCT);
    default: return 0;
    }
}

bool cTypeSupported(SQLSMALLINT cType) {
    switch (cType) {
    case SQL_C_CHAR: case SQL_C_WCHAR: case SQL_C_BINARY: case SQL_C_DEFAULT:
        return true;
    default:
        // Interval types are ODBC 3's: the Unicode build carries them.
        if (cType >= SQL_C_INTERVAL_YEAR && cType <= SQL_C_INTERVAL_MINUTE_TO_SECOND)
            return gWideTypes;
        // Any other C type is accepted exactly when fixedLength knows its width.
        return fixedLength(cType) > 0;
    }
}

// Returns a byte count without the terminator. For wide text it counts 2-byte units only while a
// whole unit fits below capacity. With capacity 6 it looks at units 0 to 2 at most, so the result
// is at most 6.
SQLLEN textBytes(const void *data, SQLLEN capacity, bool wide) {
    if (!data || capacity <= 0)
        return 0;
    if (!wide)
        return static_cast<SQLLEN>(strnlen(static_cast<const char *>(data), static_cast<std::size_t>(capacity)));
    const auto *w = static_cast<const SQLWCHAR *>(data);
    SQLLEN units = 0;
    while (units * 2 + 1 < capacity && w[units] != 0)
        ++units;
    return units * 2;
}

namespace {

// Probing through the kernel reports a bad address as an error instead of a fault.
bool probe(const void *p, bool write) {
    // process_vm_readv copies one byte of this process into a local byte. For write checks that
    // same byte is written back, so the buffer keeps its contents.
    if (!p)
        return false;
    unsigned char byte = 0;
    iovec local{&byte, 1};
    iovec remote{const_cast<void *>(p), 1};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != 1)
        return false;
    return !write || process_vm_writev(getpid(), &local, 1, &remote, 1, 0) == 1;
}

} // namespace

bool pointerUsable(const void *p) { return probe(p, true); }
bool pointerReadable(const void *p) { return probe(p, false); }

// The table grows to 16 past its old size, or 16 past position when that is further. With size 16
// and position 40: 32 is too small, so 56. An allocation failure returns false and leaves the
// table as it was.
bool ensureBinding(std::vector<Binding> &table, std::size_t position) {
    if (position < table.size())
        return true;
    try {
        std::size_t size = table.size() + 16;
        if (size <= position)
            size = position + 16;
        table.resize(size);
    } catch (...) {
        return false;
    }
    return true;
}

Binding *storeBinding(std::vector<Binding> &table, std::size_t position, void *data, SQLLEN length,
                      SQLLEN *indicator, SQLSMALLINT cType, ErrorRecord &rec, bool readOnly) {
    if (!ensureBinding(table, position)) {
        recordError(rec, "S1001", 14);
        return nullptr;
    }
    Binding &b = table[position];
    b.data = data;
    b.length = length;
    b.indicator = indicator;
    // The probe runs once at bind time. Later transfers touch data only when usable is true.
    b.usable = readOnly ? pointerReadable(data) : pointerUsable(data);
    b.cType = cType;
    return &b;
}

// With count 0 this returns true, so no data item follows.
bool allSpecial(const SQLLEN *indicators, SQLULEN count) {
    for (SQLULEN i = 0; i < count; ++i)
        if (!isSpecial(indicators[i]))
            return false;
    return true;
}

namespace {

// Length of a single value: the string with its terminator, or the indicator plus a
// terminator, never beyond the buffer. Fixed-size values always travel whole.
SQLLEN singleLength(const Binding &b) {
    // Precondition: b.indicator is not null. With indicator 5 and length 10 the result is 6. With
    // SQL_NTS and "abc" it is 4. With indicator 20 it is capped at 10.
    if (fixedLength(b.cType) > 0)
        return b.length;
    const bool wide = b.cType == SQL_C_WCHAR;
    const SQLLEN terminator = wide ? 2 : 1;
    const SQLLEN ind = *b.indicator;
    SQLLEN n = ind + terminator;
    if (ind == SQL_NTS)
        n = textBytes(b.data, b.length, wide) + terminator;
    return n < b.length ? n : b.length;
}

// An input value is as long as its indicator says (or its terminator shows), whatever
// the buffer or column size; nothing past it is read.
SQLLEN inputLength(const Binding &b) {
    // A null indicator counts as SQL_NTS. Non-text with SQL_NTS sends the whole buffer. Text is
    // scanned for its terminator without the buffer length as a limit.
    if (fixedLength(b.cType) > 0)
        return b.length;
    const bool text = b.cType == SQL_C_CHAR || b.cType == SQL_C_WCHAR;
    const SQLLEN ind = b.indicator ? *b.indicator : SQL_NTS;
    if (ind != SQL_NTS)
        return ind;
    if (!text)
        return b.length;
    const bool wide = b.cType == SQL_C_WCHAR;
    return textBytes(b.data, std::numeric_limits<SQLLEN>::max() / 2, wide) + (wide ? 2 : 1);
}

// Each indicator is cut to 32 bits to match the 4-byte slots on the wire.
std::vector<std::int32_t> narrow(const SQLLEN *ind, SQLULEN count) {
    std::vector<std::int32_t> out(count);
    for (SQLULEN i = 0; i < count; ++i)
        out[i] = static_cast<std::int32_t>(ind[i]);
    return out;
}

} // namespace

// For each bound position up to last, this writes the indicator item for s rows, then the data
// item. Data is left out when the buffer is unusable, its length is 0, or every indicator is
// special.
bool putBoundItems(Request &req, const std::vector<Binding> &table, SQLULEN s, std::size_t last) {
    for (std::size_t pos = 0; pos < table.size() && pos <= last; ++pos) {
        const Binding &b = table[pos];
        if (!b.bound())
            continue;
        const auto index = static_cast<std::uint32_t>(pos + 1);
        if (b.indicator) {
            auto ind = narrow(b.indicator, s);
            if (!req.binary(index, ind.data(), static_cast<std::uint32_t>(s * 4)))
                return false;
        }
        // A single-row input-only parameter sends only its actual value length from inputLength,
        // not the whole buffer.
        if (s == 1 && b.inputOnly()) {
            if (b.usable && !(b.indicator && isSpecial(*b.indicator)) &&
                !req.binary(index, b.data, static_cast<std::uint32_t>(inputLength(b))))
                return false;
            continue;
        }
        if (b.usable && b.length > 0 && (!b.indicator || !allSpecial(b.indicator, s))) {
            // A set of s rows sends s × length bytes, for example 3 × 8 = 24. A single row with an
            // indicator sends only singleLength.
            const SQLLEN len = (s == 1 && b.indicator) ? singleLength(b) : static_cast<SQLLEN>(s) * b.length;
            if (!req.binary(index, b.data, static_cast<std::uint32_t>(len)))
                return false;
        }
    }
    return true;
}

namespace {

// Only entries the reply really covers are copied. If got is 8, two indicators are stored and the
// rest keep their values.
bool readIndicators(Request &req, Binding &b, std::uint32_t index, SQLULEN count, SQLULEN first) {
    std::vector<std::int32_t> ind(count);
    std::uint32_t got = 0;
    if (!req.getBound(index, ind.data(), static_cast<std::uint32_t>(count * 4), got))
        return false;
    for (SQLULEN i = 0; i < count && i * 4 < got; ++i)
        b.indicator[first + i] = ind[i];
    return true;
}

} // namespace

bool readBoundItems(Request &req, std::vector<Binding> &table, SQLULEN s, bool outputParams, std::size_t last) {
    std::uint32_t previous = 0;
    for (std::size_t pos = 0; pos < table.size() && pos <= last; ++pos) {
        Binding &b = table[pos];
        if (!b.bound())
            continue;
        const auto index = static_cast<std::uint32_t>(pos + 1);
        if (outputParams) {
            // For output parameters the reply may leave entries out. peekIndex shows the next
            // item's index. Index 0, an index past the table, or a repeat of the last one handled
            // ends reading successfully. Entries with a lower index than the next item are passed
            // over.
            const std::uint32_t next = req.peekIndex();
            if (next == 0 || next > table.size() || next == previous)
                return true;
            if (next != index)
                continue;
            previous = next;
            // An input parameter's buffers are the caller's and only read: an item for
            // one is passed over.
            if (b.inputOnly()) {
                // An input-only entry can have an indicator item and a data item. The second skip
                // runs only while the next item still carries the same index.
                if (!req.skipItem(index) || (req.peekIndex() == index && !req.skipItem(index)))
                    return false;
                continue;
            }
            // An output buffer that no longer probes as writable ends reading without touching it.
            if ((b.data && !pointerUsable(b.data)) || (b.indicator && !pointerUsable(b.indicator)))
                return true;
        }
        if (b.indicator && !readIndicators(req, b, index, s, 0))
            return false;
        if (b.usable && b.length > 0 && (!b.indicator || !allSpecial(b.indicator, s))) {
            std::uint32_t got = 0;
            // Up to s × length bytes are received straight into the caller's buffer.
            if (!req.getBound(index, b.data, static_cast<std::uint32_t>(s * b.length), got))
                return false;
        }
    }
    return true;
}

bool putRowItems(Request &req, const std::vector<Binding> &table, SQLULEN row) {
    for (std::size_t pos = 0; pos < table.size(); ++pos) {
        const Binding &b = table[pos];
        if (!b.bound())
            continue;
        const auto index = static_cast<std::uint32_t>(pos + 1);
        // row is 1-based. Without an indicator array, the buffer length itself is sent as the
        // row's indicator.
        const SQLLEN ind = b.indicator ? b.indicator[row - 1] : b.length;
        const auto ind32 = static_cast<std::int32_t>(ind);
        if (!req.binary(index, &ind32, 4))
            return false;
        if (b.usable && !isSpecial(ind)) {
            Binding one = {};
            // A one-row Binding with a copy of that row's indicator lets singleLength measure just
            // this row. Row 3 with length 10 starts at byte offset 20.
            one.data = static_cast<char *>(b.data) + b.length * static_cast<SQLLEN>(row - 1);
            one.length = b.length;
            one.cType = b.cType;
            SQLLEN rowInd = ind;
            one.indicator = &rowInd;
            const SQLLEN len = singleLength(one);
            if (!req.binary(index, one.data, static_cast<std::uint32_t>(len)))
                return false;
        }
    }
    return true;
}

bool readRowItems(Request &req, std::vector<Binding> &table, SQLULEN row) {
    for (std::size_t pos = 0; pos < table.size(); ++pos) {
        Binding &b = table[pos];
        if (!b.bound())
            continue;
        const auto index = static_cast<std::uint32_t>(pos + 1);
        // The indicator always arrives first. The data item is read only when the indicator is not
        // special.
        std::int32_t ind = 0;
        std::uint32_t got = 0;
        if (!req.getBound(index, &ind, 4, got))
            return false;
        if (b.indicator)
            b.indicator[row - 1] = ind;
        if (b.usable && !isSpecial(ind)) {
            // The row's slot lies at length × (row − 1). At most length bytes are received into
            // it.
            char *dest = static_cast<char *>(b.data) + b.length * static_cast<SQLLEN>(row - 1);
            if (!req.getBound(index, dest, static_cast<std::uint32_t>(b.length), got))
                return false;
        }
    }
    return true;
}

} // namespace qn::odbc
