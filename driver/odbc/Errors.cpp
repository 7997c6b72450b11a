/*
 * Fills and hands out the per-handle error record behind SQLError. The first error of a call wins:
 * later ones leave a set record alone. Messages are built from a common prefix and a string-table
 * entry, cut to 511 characters. Channel failures add the channel's own text, and loss codes also
 * mark the connection as gone and detach its link.
 */
#include "Errors.h"

#include "StringTable.h"

#include <cstring>

namespace qn::odbc {

namespace {
constexpr std::size_t kMaxMessage = 511; // 512 bytes with the terminator
}

void recordError(ErrorRecord &rec, const char *state, int messageId, SQLINTEGER native) {
    if (rec.set)
        return;
    rec.state = state;
    // A message longer than 511 characters is cut, so it fits a 512-byte buffer with its
    // terminator.
    rec.message = (messagePrefix() + stringEntry(messageId)).substr(0, kMaxMessage);
    rec.native = native;
    rec.set = true;
}

void recordCommError(Connection &conn, ErrorRecord &rec, SQLINTEGER native, const char *state) {
    // Without a link, code 301 is reported.
    recordCommErrorCode(conn, rec, native, state, conn.link ? conn.link->error() : 301u);
}

void recordCommErrorCode(Connection &conn, ErrorRecord &rec, SQLINTEGER native, const char *state, unsigned code) {
    // The record is filled only when unset, but the loss handling below runs either way.
    if (!rec.set) {
        rec.state = state;
        rec.message = (messagePrefix() + stringEntry(15) + communicationText(code)).substr(0, kMaxMessage);
        rec.native = native;
        rec.set = true;
    }
    // All four session flags drop together, so a later connect reopens from scratch.
    if (isConnectionLossCode(code)) {
        conn.connected = false;
        conn.handshakeDone = false;
        conn.optionsApplied = false;
        conn.connectedAtServer = false;
        // The socket of a lost session is released now rather than at the next connect.
        loseAskedAhead(conn);
        if (conn.link)
            conn.link->detach();
    }
}

bool requireConnected(Connection &conn, ErrorRecord &rec) {
    if (conn.connected)
        return true;
    recordError(rec, "08S01", 30);
    return false;
}

bool copyOut(const std::string &text, SQLCHAR *dest, long capacity) {
    if (!dest || capacity <= 0)
        return text.empty() && dest != nullptr && capacity > 0;
    // At most capacity minus one bytes are copied. "abcdef" with capacity 4 gives "abc" and false.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(dest, text.data(), n);
    dest[n] = 0;
    return n == text.size();
}

SQLRETURN returnRecord(ErrorRecord &rec, SQLCHAR *state, SQLINTEGER *native, SQLCHAR *message,
                       SQLSMALLINT capacity, SQLSMALLINT *length) {
    if (state) {
        // The state area is always six bytes, zero-filled, holding up to five characters.
        std::memset(state, 0, 6);
        std::memcpy(state, rec.state.data(), std::min<std::size_t>(rec.state.size(), 5));
    }
    if (native)
        *native = rec.native;
    std::size_t copied = 0;
    if (message && capacity > 0) {
        copied = std::min<std::size_t>(rec.message.size(), static_cast<std::size_t>(capacity - 1));
        std::memcpy(message, rec.message.data(), copied);
        message[copied] = 0;
    }
    if (length)
        *length = static_cast<SQLSMALLINT>(copied);
    // The record is cleared so the next SQLError call moves on.
    rec.clear();
    return SQL_SUCCESS;
}

} // namespace qn::odbc
