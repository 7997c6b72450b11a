#include "InfoBlock.h"

#include "driver/wire/MessageBuffer.h"

#include <cstring>

namespace qn::odbc {

namespace {

struct NumberSlot {
    SQLUSMALLINT type;
    int offset;
    int width;
    std::uint32_t bit;
};

const NumberSlot kNumbers[] = {
    {SQL_CURSOR_COMMIT_BEHAVIOR, 8, 2, 0x4},       {SQL_CURSOR_ROLLBACK_BEHAVIOR, 10, 2, 0x8},
    {SQL_GETDATA_EXTENSIONS, 12, 4, 0x10},         {SQL_GROUP_BY, 16, 2, 0x20},
    {SQL_IDENTIFIER_CASE, 18, 2, 0x40},            {SQL_MAX_COLUMN_NAME_LEN, 24, 2, 0x100},
    {SQL_MAX_CURSOR_NAME_LEN, 26, 2, 0x200},       {SQL_MAX_OWNER_NAME_LEN, 28, 2, 0x400},
    {SQL_MAX_PROCEDURE_NAME_LEN, 30, 2, 0x800},    {SQL_MAX_QUALIFIER_NAME_LEN, 32, 2, 0x1000},
    {SQL_MAX_TABLE_NAME_LEN, 34, 2, 0x2000},       {SQL_NUMERIC_FUNCTIONS, 36, 4, 0x4000},
    {SQL_ODBC_API_CONFORMANCE, 40, 2, 0x8000},     {SQL_ODBC_SQL_CONFORMANCE, 42, 2, 0x10000},
    {SQL_POS_OPERATIONS, 44, 4, 0x20000},          {SQL_POSITIONED_STATEMENTS, 48, 4, 0x40000},
    {SQL_SCROLL_CONCURRENCY, 52, 4, 0x80000},      {SQL_SCROLL_OPTIONS, 56, 4, 0x100000},
    {SQL_STRING_FUNCTIONS, 60, 4, 0x200000},       {SQL_TIMEDATE_FUNCTIONS, 64, 4, 0x400000},
    {SQL_TXN_CAPABLE, 68, 2, 0x800000},            {SQL_OUTER_JOINS, 70, 2, 0x1000000},
    {SQL_ACTIVE_CONNECTIONS, 72, 2, 0x1},          {SQL_ACTIVE_STATEMENTS, 74, 2, 0x2},
};

struct FlagSlot {
    SQLUSMALLINT type;
    std::uint32_t validBit;
    std::uint32_t valueBit;
};

const FlagSlot kFlags[] = {
    {SQL_COLUMN_ALIAS, 0x2, 0x1},
    {SQL_DATA_SOURCE_READ_ONLY, 0x8, 0x4},
    {SQL_EXPRESSIONS_IN_ORDERBY, 0x20, 0x10},
    {SQL_MULT_RESULT_SETS, 0x80, 0x40},
};

// Writes a number 16 or 32 bits wide by the capacity; false for other capacities.
bool writeNumber(std::uint32_t value, int ownWidth, SQLPOINTER buffer, SQLSMALLINT capacity, SQLSMALLINT *length) {
    const int width = capacity == 0 ? ownWidth : capacity;
    if (width == 2) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(buffer, &v, 2);
    } else if (width == 4) {
        std::memcpy(buffer, &value, 4);
    } else {
        return false;
    }
    if (length)
        *length = static_cast<SQLSMALLINT>(width);
    return true;
}

} // namespace

void applyStatementLimit(const Connection &conn, SQLPOINTER buffer, SQLSMALLINT capacity) {
    if (!conn.maxStatements || !buffer)
        return;
    if (capacity == 4) {
        std::uint32_t v = 0;
        std::memcpy(&v, buffer, 4);
        if (v == 0 || v > conn.maxStatements)
            std::memcpy(buffer, &conn.maxStatements, 4);
        return;
    }
    std::uint16_t v = 0;
    std::memcpy(&v, buffer, 2);
    if (v == 0 || v > conn.maxStatements) {
        v = static_cast<std::uint16_t>(conn.maxStatements);
        std::memcpy(buffer, &v, 2);
    }
}

bool cachedInfo(Connection &conn, SQLUSMALLINT type, SQLPOINTER buffer, SQLSMALLINT capacity,
                SQLSMALLINT *length) {
    const unsigned char *block = conn.infoBlock.data();
    const std::uint32_t mask = qn::readU32(block);
    if (!(conn.grantedOptions & 8u) || !conn.infoReceived || mask == 0 || !buffer)
        return false;
    for (const NumberSlot &n : kNumbers) {
        if (n.type != type)
            continue;
        if (!(mask & n.bit))
            return false;
        const std::uint32_t value = n.width == 4 ? qn::readU32(block + n.offset)
                                                 : static_cast<std::uint32_t>(block[n.offset] | block[n.offset + 1] << 8);
        if (!writeNumber(value, n.width, buffer, capacity, length))
            return false;
        if (type == SQL_ACTIVE_STATEMENTS)
            applyStatementLimit(conn, buffer, capacity == 0 ? 2 : capacity);
        return true;
    }
    const std::uint32_t flags = qn::readU32(block + 4);
    for (const FlagSlot &f : kFlags) {
        if (f.type != type)
            continue;
        if (!(flags & f.validBit) || capacity <= 1)
            return false;
        static_cast<char *>(buffer)[0] = (flags & f.valueBit) ? 'Y' : 'N';
        static_cast<char *>(buffer)[1] = 0;
        if (length)
            *length = 1;
        return true;
    }
    if (type == SQL_IDENTIFIER_QUOTE_CHAR && (mask & 0x80)) {
        const char *quote = reinterpret_cast<const char *>(block + 20);
        const std::size_t n = strnlen(quote, 4);
        if (n >= 4 || static_cast<long>(n) >= capacity)
            return false;
        std::memcpy(buffer, quote, n + 1);
        if (length)
            *length = static_cast<SQLSMALLINT>(n);
        return true;
    }
    return false;
}

} // namespace qn::odbc
