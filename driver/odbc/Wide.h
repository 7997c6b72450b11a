// Shared work of the wide-character entry points: UTF-16 arguments as UTF-8, and
// UTF-8 answers copied back as UTF-16 with the driver's truncation warning.
#pragma once

#include "Errors.h"
#include "Records.h"
#include "driver/wire/Utf16.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace qn::odbc::wide {

static_assert(sizeof(SQLWCHAR) == 2, "unixODBC's SQLWCHAR is 16 bits");

// A wide argument as UTF-8; `present` is false for a null pointer.
struct Narrow {
    bool present = false;
    std::string text;

    Narrow(const SQLWCHAR *w, long length) : present(w != nullptr) {
        if (w)
            text = qn::toUtf8(reinterpret_cast<const std::uint16_t *>(w),
                              qn::utf16Length(reinterpret_cast<const std::uint16_t *>(w), length));
    }
    SQLCHAR *ptr() { return present ? reinterpret_cast<SQLCHAR *>(text.data()) : nullptr; }
    SQLSMALLINT len16() const { return present ? static_cast<SQLSMALLINT>(text.size()) : 0; }
    SQLINTEGER len32() const { return present ? static_cast<SQLINTEGER>(text.size()) : 0; }
};

// Room for an 8-bit answer of at most `units` wide characters (UTF-8 needs up to 3
// bytes per unit); never less than a name or message needs.
inline std::vector<char> narrowRoom(long units) {
    return std::vector<char>(static_cast<std::size_t>(std::max<long>(units, 0)) * 3 + 1024, '\0');
}

// Copies UTF-8 `text` into a wide buffer of `capacity` units, terminated; returns the
// full length in units and sets `cut` when it did not fit.
inline long copyWide(const std::string &text, SQLWCHAR *dest, long capacity, bool &cut) {
    const qn::Utf16 wide = qn::toUtf16(text);
    cut = false;
    if (dest && capacity > 0) {
        std::size_t n = std::min<std::size_t>(wide.size(), static_cast<std::size_t>(capacity - 1));
        // Never end on the first half of a surrogate pair.
        if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF)
            --n;
        std::memcpy(dest, wide.data(), n * sizeof(SQLWCHAR));
        dest[n] = 0;
        cut = n < wide.size();
    } else if (dest || capacity > 0) {
        cut = !wide.empty();
    }
    return static_cast<long>(wide.size());
}

// The 8-bit answer of a call, given back as wide characters.
struct Answer {
    std::vector<char> room;
    explicit Answer(long units) : room(narrowRoom(units)) {}
    SQLCHAR *ptr() { return reinterpret_cast<SQLCHAR *>(room.data()); }
    SQLSMALLINT size16() const { return static_cast<SQLSMALLINT>(std::min<std::size_t>(room.size(), 32767)); }
    // Copies it into `capacity` units at `dest` and its full length (in units, times
    // `unitBytes` for lengths that count bytes) to `length`; true when it was cut.
    template <typename Length> bool give(SQLWCHAR *dest, long capacity, Length *length, long unitBytes = 1) {
        bool cut = false;
        const long units = copyWide(std::string(room.data()), dest, capacity, cut);
        if (length)
            *length = static_cast<Length>(units * unitBytes);
        return cut;
    }
};

// A cut answer: SQL_SUCCESS becomes SQL_SUCCESS_WITH_INFO with "01004" on the handle.
inline SQLRETURN truncated(SQLRETURN rc, bool cut, std::mutex &lock, ErrorRecord &rec) {
    if (!cut || rc != SQL_SUCCESS)
        return rc;
    std::lock_guard<std::mutex> guard(lock);
    recordError(rec, "01004", 29);
    return SQL_SUCCESS_WITH_INFO;
}

inline SQLRETURN truncatedOn(SQLHSTMT h, SQLRETURN rc, bool cut) {
    if (!h)
        return rc;
    auto &s = *static_cast<Statement *>(h);
    return truncated(rc, cut, s.connection->lock, s.error);
}

inline SQLRETURN truncatedOnConnection(SQLHDBC h, SQLRETURN rc, bool cut) {
    if (!h)
        return rc;
    auto &c = *static_cast<Connection *>(h);
    return truncated(rc, cut, c.lock, c.error);
}

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Column attributes whose answer is text.
inline bool textAttribute(SQLUSMALLINT field) {
    switch (field) {
    case SQL_COLUMN_NAME: case SQL_COLUMN_TYPE_NAME: case SQL_COLUMN_TABLE_NAME: case SQL_COLUMN_OWNER_NAME:
    case SQL_COLUMN_QUALIFIER_NAME: case SQL_COLUMN_LABEL: case SQL_DESC_BASE_COLUMN_NAME:
    case SQL_DESC_BASE_TABLE_NAME: case SQL_DESC_LITERAL_PREFIX: case SQL_DESC_LITERAL_SUFFIX:
    case SQL_DESC_LOCAL_TYPE_NAME: case SQL_DESC_NAME:
        return true;
    default:
        return false;
    }
}

} // namespace qn::odbc::wide

