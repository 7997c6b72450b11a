// SQLGetDiagRec and SQLGetDiagField over the driver's SQLError. SQLError hands each
// record out once, so the records of the latest failure are kept per handle; asking for
// record 1 while the driver holds new ones starts the list afresh (the driver manager
// reads them right after each failing call).
#include "Odbc3.h"

#include "driver/odbc/Connect.h"
#include "driver/odbc/Errors.h"
#include "driver/odbc/Records.h"
#include "driver/odbc/Wide.h"
#include "driver/wire/Export.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace qn::odbc;

namespace {

struct Diag {
    std::string state;
    SQLINTEGER native = 0;
    std::string message;
    bool pieces = false; // the data source gives it in pieces of the reader's buffer
};

// The records as the data source gives them to a reader with buffers of `units`: a
// message it hands out in pieces becomes one record per piece.
std::vector<Diag> inPieces(const std::vector<Diag> &list, long units) {
    if (units < 2)
        return list;
    const auto piece = static_cast<std::size_t>(units - 1);
    std::vector<Diag> out;
    for (const Diag &d : list) {
        if (!d.pieces || d.message.size() <= piece) {
            out.push_back(d);
            continue;
        }
        for (std::size_t at = 0; at < d.message.size();) {
            std::size_t n = std::min(piece, d.message.size() - at);
            // Whole characters only.
            while (n > 1 && at + n < d.message.size() && (static_cast<unsigned char>(d.message[at + n]) & 0xC0) == 0x80)
                --n;
            Diag p = d;
            p.message = d.message.substr(at, n);
            out.push_back(p);
            at += n;
        }
    }
    return out;
}

constexpr SQLSMALLINT kPullRoom = 4096;
constexpr std::size_t kServerPiece = 511;

std::mutex gLock;
std::map<SQLHANDLE, std::vector<Diag>> &kept() {
    static std::map<SQLHANDLE, std::vector<Diag>> map;
    return map;
}

// ODBC 3 names of the 2.x states the driver reports.
std::string odbc3State(std::string s) {
    if (s.size() == 5 && s.compare(0, 2, "S1") == 0)
        return "HY" + s.substr(2);
    if (s.size() == 5 && s.compare(0, 3, "S00") == 0)
        return "42S" + s.substr(3);
    if (s == "01S03" || s == "01S04")
        return "01001";
    return s;
}

bool pull(SQLSMALLINT type, SQLHANDLE handle, Diag &out) {
    SQLCHAR state[6] = {};
    std::vector<char> text(kPullRoom, '\0');
    SQLSMALLINT got = 0;
    auto *message = reinterpret_cast<SQLCHAR *>(text.data());
    SQLRETURN rc;
    if (type == SQL_HANDLE_STMT) {
        auto &s = *static_cast<Statement *>(handle);
        std::lock_guard<std::mutex> guard(s.connection->lock);
        rc = errorFor(*s.connection, &s, state, &out.native, message, kPullRoom, &got, &out.pieces);
    } else {
        auto &c = *static_cast<Connection *>(handle);
        std::lock_guard<std::mutex> guard(c.lock);
        rc = errorFor(c, nullptr, state, &out.native, message, kPullRoom, &got, &out.pieces);
    }
    if (!wide::succeeded(rc))
        return false;
    out.state = odbc3State(reinterpret_cast<char *>(state));
    out.message = text.data();
    return true;
}

// The records for `record`: a new set when the driver has one and record 1 (or the
// count) is asked for; the rest of the set otherwise.
std::vector<Diag> records(SQLSMALLINT type, SQLHANDLE handle, bool fresh) {
    if (type == SQL_HANDLE_DESC) {
        handle = qn::odbc3::descriptorStatement(handle);
        type = SQL_HANDLE_STMT;
        if (!handle)
            return {};
    }
    if (type != SQL_HANDLE_STMT && type != SQL_HANDLE_DBC)
        return {};
    std::lock_guard<std::mutex> guard(gLock);
    std::vector<Diag> &list = kept()[handle];
    Diag d;
    // The server gives a message of the kind that comes in pieces in pieces of at most
    // 511 bytes: they are one record again here.
    bool continues = false;
    auto add = [&](const Diag &piece) {
        if (continues && piece.pieces && list.back().state == piece.state && list.back().native == piece.native)
            list.back().message += piece.message;
        else
            list.push_back(piece);
        continues = piece.pieces && piece.message.size() == kServerPiece;
    };
    if (fresh && pull(type, handle, d)) {
        list.clear();
        add(d);
    }
    // A bound on the records of one call, should a source repeat itself.
    while (list.size() < 64 && pull(type, handle, d))
        add(d);
    return list;
}

template <typename Char> SQLSMALLINT copyText(const std::string &text, Char *dest, long units, bool &cut);

template <> SQLSMALLINT copyText<SQLCHAR>(const std::string &text, SQLCHAR *dest, long units, bool &cut) {
    cut = !copyOut(text, dest, units) && !(text.empty() && units > 0 && dest);
    if (!dest || units <= 0)
        cut = !text.empty();
    return static_cast<SQLSMALLINT>(text.size());
}

template <> SQLSMALLINT copyText<SQLWCHAR>(const std::string &text, SQLWCHAR *dest, long units, bool &cut) {
    return static_cast<SQLSMALLINT>(wide::copyWide(text, dest, units, cut));
}

template <typename Char>
SQLRETURN diagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, Char *state, SQLINTEGER *native,
                  Char *message, SQLSMALLINT capacity, SQLSMALLINT *length) {
    if (!handle)
        return SQL_INVALID_HANDLE;
    if (record < 1 || capacity < 0)
        return SQL_ERROR;
    const std::vector<Diag> list = inPieces(records(type, handle, record == 1), message ? capacity : 0);
    if (static_cast<std::size_t>(record) > list.size())
        return SQL_NO_DATA;
    const Diag &d = list[static_cast<std::size_t>(record - 1)];
    bool cut = false;
    if (state)
        copyText(d.state, state, 6, cut);
    if (native)
        *native = d.native;
    const SQLSMALLINT n = copyText(d.message, message, capacity, cut);
    if (length)
        *length = n;
    return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

template <typename Char>
SQLRETURN diagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                    SQLSMALLINT capacity, SQLSMALLINT *length) {
    if (!handle)
        return SQL_INVALID_HANDLE;
    const long units = static_cast<long>(capacity) / static_cast<long>(sizeof(Char));
    auto text = [&](const std::string &s) {
        bool cut = false;
        const SQLSMALLINT n = copyText(s, static_cast<Char *>(value), units, cut);
        if (length)
            *length = static_cast<SQLSMALLINT>(n * static_cast<SQLSMALLINT>(sizeof(Char)));
        return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    };
    auto number = [&](SQLINTEGER n) {
        if (value)
            std::memcpy(value, &n, sizeof n);
        return SQLRETURN(SQL_SUCCESS);
    };
    if (record == 0) {
        if (field != SQL_DIAG_NUMBER)
            return SQL_ERROR;
        return number(static_cast<SQLINTEGER>(records(type, handle, true).size()));
    }
    const std::vector<Diag> list = records(type, handle, false);
    if (record < 0 || static_cast<std::size_t>(record) > list.size())
        return SQL_NO_DATA;
    const Diag &d = list[static_cast<std::size_t>(record - 1)];
    switch (field) {
    case SQL_DIAG_SQLSTATE: return text(d.state);
    case SQL_DIAG_MESSAGE_TEXT: return text(d.message);
    case SQL_DIAG_NATIVE: return number(d.native);
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN: return text(d.state.compare(0, 2, "IM") == 0 ? "ODBC 3.0" : "ISO 9075");
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME: return text("");
    case SQL_DIAG_ROW_NUMBER: return number(SQL_ROW_NUMBER_UNKNOWN);
    case SQL_DIAG_COLUMN_NUMBER: return number(SQL_COLUMN_NUMBER_UNKNOWN);
    default: return SQL_ERROR;
    }
}

} // namespace

namespace qn::odbc3 {
void forgetDiagnostics(SQLSMALLINT, SQLHANDLE handle) {
    std::lock_guard<std::mutex> guard(gLock);
    kept().erase(handle);
}
} // namespace qn::odbc3

QN_EXPORT SQLRETURN SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR *state,
                                  SQLINTEGER *native, SQLCHAR *message, SQLSMALLINT capacity, SQLSMALLINT *length) {
    return diagRec(type, handle, record, state, native, message, capacity, length);
}

QN_EXPORT SQLRETURN SQLGetDiagRecW(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLWCHAR *state,
                                   SQLINTEGER *native, SQLWCHAR *message, SQLSMALLINT capacity,
                                   SQLSMALLINT *length) {
    return diagRec(type, handle, record, state, native, message, capacity, length);
}

QN_EXPORT SQLRETURN SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                                    SQLPOINTER value, SQLSMALLINT capacity, SQLSMALLINT *length) {
    return diagField<SQLCHAR>(type, handle, record, field, value, capacity, length);
}

QN_EXPORT SQLRETURN SQLGetDiagFieldW(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                                     SQLPOINTER value, SQLSMALLINT capacity, SQLSMALLINT *length) {
    return diagField<SQLWCHAR>(type, handle, record, field, value, capacity, length);
}
