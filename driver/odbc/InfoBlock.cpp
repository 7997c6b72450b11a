/*
 * Answers SQLGetInfo requests locally from the info block stored on the connection, without a
 * round trip. The block starts with a 32-bit mask that says which entries are present. Numeric
 * answers come from the `kNumbers` table, which gives each entry's type, mask bit, offset and
 * width. Y/N answers come from the flags word at `kFlagsOffset`, and the identifier quote comes
 * from a fixed-size text field. `cachedInfo` returns false whenever the block cannot answer, and
 * then writes nothing.
 */
#include "InfoBlock.h"

#include "driver/wire/InfoBlockLayout.h"
#include "driver/wire/MessageBuffer.h"

#include <cstring>

namespace qn::odbc {

namespace {

// Writes a number 16 or 32 bits wide by the capacity; false for other capacities.
bool writeNumber(std::uint32_t value, int ownWidth, SQLPOINTER buffer, SQLSMALLINT capacity, SQLSMALLINT *length) {
    // A capacity of 0 means the caller gave no width, so the entry's own width is used; a 4-byte
    // entry asked with capacity 2 keeps only its low 16 bits.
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

// A `maxStatements` of 0 means no limit, and nothing changes. A capacity of 4 is read as 32 bits;
// any other capacity is read as 16 bits. With a limit of 10, a value of 0 or 25 becomes 10 and a
// value of 5 stays 5.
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
    // The block is used only when option bit 8 was granted, the block has arrived, and at least
    // one entry is present.
    if (!(conn.grantedOptions & 8u) || !conn.infoReceived || mask == 0 || !buffer)
        return false;
    for (const qn::info::Number &n : qn::info::kNumbers) {
        if (n.type != type)
            continue;
        // A matching entry whose bit is clear ends the search, so no later table is consulted.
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
    const std::uint32_t flags = qn::readU32(block + qn::info::kFlagsOffset);
    for (const qn::info::Flag &f : qn::info::kFlags) {
        if (f.type != type)
            continue;
        // The answer needs two bytes: 'Y' or 'N' and a terminator.
        if (!(flags & f.validBit) || capacity <= 1)
            return false;
        static_cast<char *>(buffer)[0] = (flags & f.valueBit) ? 'Y' : 'N';
        static_cast<char *>(buffer)[1] = 0;
        if (length)
            *length = 1;
        return true;
    }
    if (type == SQL_IDENTIFIER_QUOTE_CHAR && (mask & qn::info::kQuoteBit)) {
        const char *quote = reinterpret_cast<const char *>(block + qn::info::kQuoteOffset);
        const std::size_t n = strnlen(quote, qn::info::kQuoteSize);
        // No terminator inside the field, or no room for text plus terminator in the caller's
        // buffer, means the block cannot answer.
        if (n >= qn::info::kQuoteSize || static_cast<long>(n) >= capacity)
            return false;
        std::memcpy(buffer, quote, n + 1);
        if (length)
            *length = static_cast<SQLSMALLINT>(n);
        return true;
    }
    return false;
}

} // namespace qn::odbc
