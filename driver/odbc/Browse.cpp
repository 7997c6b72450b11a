/*
 * Runs a browse connect over several calls, with its state kept in conn.browse between them. Each
 * call adds its input to an accumulated connect string. Until the connection is made, resolve
 * fills the settings from the data source profile and the input's QNET keywords. It opens a server
 * session once an address, a port and a server target are known. exchange then sends the filtered
 * string to the server and returns the server's reply, with DSN= and DRIVER= renamed to QNETDSN=
 * and QNETDRV=. A final output too long for the caller's buffer is kept and handed back whole on
 * the next call.
 */
#include "Browse.h"

#include "ConnString.h"
#include "Connect.h"
#include "Errors.h"
#include "Request.h"
#include "SessionGlue.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qn::odbc {

namespace {


// Copies `text` cut to the capacity and terminated; true when it fitted whole.
bool copyOut(const std::string &text, SQLCHAR *out, SQLSMALLINT capacity, SQLSMALLINT *outLen) {
    // With text "ABCDE" and capacity 4 it writes "ABC" plus a terminator, sets *outLen to 5
    // (capped at 32767) and returns false.
    if (out && capacity > 0) {
        const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity) - 1);
        std::memcpy(out, text.data(), n);
        out[n] = 0;
    }
    if (outLen)
        *outLen = static_cast<SQLSMALLINT>(std::min<std::size_t>(text.size(), 32767));
    return static_cast<long>(text.size()) < capacity;
}

// Overwrites v only when the keyword is present. given marks the value as coming from the caller,
// not the profile.
void takeKeyword(const std::string &input, const char *keyword, BrowseValue &v) {
    std::string found;
    if (findKeyword(input, keyword, found)) {
        v.value = found;
        v.given = true;
    }
}

// A value starting with '0' turns the bits off. Any other value, including an empty one, turns
// them on.
std::uint32_t optionBitsOf(const std::string &value, std::uint32_t bits) {
    return value.rfind('0', 0) == 0 ? 0u : bits;
}

// Step 4 of the browse: what this input and the data source give, and the session when
// they are enough. SQL_SUCCESS to go on, SQL_NEED_DATA or SQL_ERROR to answer now.
SQLRETURN resolve(Connection &conn, const std::string &input, SQLCHAR *out, SQLSMALLINT capacity,
                  SQLSMALLINT *outLen) {
    BrowseState &b = conn.browse;
    takeKeyword(input, "DSN", b.dsn);
    takeKeyword(input, "DRIVER", b.driver);
    std::string v;
    // Profile values are stored with given false, so finalOutput never repeats them. Only
    // encryption keeps its earlier given flag. The QNET keywords read below override these profile
    // values.
    if (b.dsn.given && !b.dsn.value.empty()) {
        const std::string &dsn = b.dsn.value;
        conn.dsn = dsn;
        conn.serverDsn = profile(dsn, "ServerDSN");
        conn.serverName = profile(dsn, "ServerName");
        b.networkAddr = {profile(dsn, "NetworkAddr"), false};
        // Any value not starting with a capital 'N' enables TryIP. The default "No" leaves it off.
        conn.tryIp = profile(dsn, "TryIP", "No").rfind('N', 0) != 0;
        b.storedIp = {conn.tryIp ? profile(dsn, "StoredIP") : std::string(), false};
        conn.requestedOptions |= optionBitsOf(profile(dsn, "AllowGetData", "1"), 1u | 2u);
        conn.requestedOptions |= optionBitsOf(profile(dsn, "AllowDataDict", "1"), 1u | 16u);
        b.port = {profile(dsn, "ServerPort"), false};
        b.encryption = {profile(dsn, "Encryption"), b.encryption.given};
        b.timeout = {profile(dsn, "Timeout", "0"), false};
        // Profile credentials join the accumulated string only when the input names neither UID
        // nor PWD.
        if (!findKeyword(input, "UID", v) && !findKeyword(input, "PWD", v)) {
            const std::string user = profile(dsn, "UID"), password = profile(dsn, "PWD");
            if (!user.empty()) {
                if (!b.accumulated.empty() && b.accumulated.back() != ';')
                    b.accumulated += ';';
                b.accumulated += "UID=" + user;
                if (!password.empty())
                    b.accumulated += ";PWD=" + password;
            }
        }
    }
    // A QNETDSN keyword from any earlier step overrides the profile's ServerDSN.
    if (findKeyword(b.accumulated, "QNETDSN", v))
        conn.serverDsn = v;
    takeKeyword(input, "QNETSRV", b.networkAddr);
    takeKeyword(input, "QNETIP", b.storedIp);
    takeKeyword(input, "QNETPORT", b.port);
    takeKeyword(input, "QNETENCR", b.encryption);
    takeKeyword(input, "QNETTO", b.timeout);
    if (findKeyword(input, "QNETGETD", v))
        conn.requestedOptions |= optionBitsOf(v, 1u | 2u);
    if (findKeyword(input, "QNETDD", v))
        conn.requestedOptions |= optionBitsOf(v, 1u | 16u);

    const bool haveAddress = !b.networkAddr.value.empty() || !b.storedIp.value.empty();
    const bool havePort = !b.port.value.empty();
    const bool haveTarget = !conn.serverDsn.empty() || findKeyword(b.accumulated, "QNETDRV", v);
    if (haveAddress && havePort && haveTarget) {
        conn.networkAddr = b.networkAddr.value;
        conn.storedIp = b.storedIp.value;
        conn.port = b.port.value;
        conn.encryption = b.encryption.value;
        conn.timeout = b.timeout.value;
        const SQLRETURN opened = openServerSession(conn);
        if (opened != SQL_SUCCESS)
            return opened;
        // The forwarded string is built from everything accumulated so far, not only this call's
        // input.
        b.forwarded = forwardFilter(b.accumulated, conn.serverDsn, false);
        b.haveForwarded = true;
        return SQL_SUCCESS;
    }
    // Without a DSN the caller is asked for what is missing. With a DSN whose settings still fall
    // short, the browse fails with IM002.
    if (!b.dsn.given || b.dsn.value.empty()) {
        copyOut(missingKeywords(haveAddress, havePort, !conn.serverDsn.empty(), !b.encryption.value.empty()), out,
                capacity, outLen);
        return SQL_NEED_DATA;
    }
    recordError(conn.error, "IM002", 22);
    return SQL_ERROR;
}

// Only caller-given, non-empty values are listed, in this fixed order, before the server's reply.
// DSN "x" and QNETPORT "9" give "DSN=x;QNETPORT=9;" followed by the reply.
std::string finalOutput(const BrowseState &b, const std::string &server) {
    std::string s;
    const std::pair<const char *, const BrowseValue *> pairs[] = {
        {"DRIVER=", &b.driver},   {"DSN=", &b.dsn},         {"QNETSRV=", &b.networkAddr}, {"QNETIP=", &b.storedIp},
        {"QNETPORT=", &b.port},   {"QNETENCR=", &b.encryption}, {"QNETTO=", &b.timeout}};
    for (const auto &p : pairs)
        if (p.second->given && !p.second->value.empty())
            s += std::string(p.first) + p.second->value + ";";
    return s + server;
}

SQLRETURN exchange(Connection &conn, bool haveInput, SQLCHAR *out, SQLSMALLINT capacity, SQLSMALLINT *outLen) {
    BrowseState &b = conn.browse;
    if (!requireConnected(conn, conn.error))
        return SQL_ERROR;
    // The forwarded string is consumed here, so a later call must build it again.
    const std::string forwarded = b.forwarded;
    b.forwarded.clear();
    b.haveForwarded = false;
    // The reply buffer takes the larger of capacity and the total input seen, capped at 32767.
    // Capacity 100 with a total of 250 gives 250, plus one byte for a terminator.
    const long room = std::min<long>(std::max<long>(capacity, b.total), 32767);
    std::vector<char> reply(static_cast<std::size_t>(room) + 1, 0);
    SQLSMALLINT replyLength = 0;
    Request req(conn, conn.error);
    if (!req.begin(SQL_API_SQLBROWSECONNECT))
        return SQL_ERROR;
    req.scrambled(forwarded.c_str(), static_cast<long>(forwarded.size()))
        .i16(static_cast<std::int16_t>(forwarded.size()))
        .output(ITEM_OUT_STRING, static_cast<std::uint32_t>(room), reply.data())
        .i16(static_cast<std::int16_t>(room))
        .output(ITEM_OUT_SHORT, 2, &replyLength);
    SQLRETURN rc = req.run();
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NEED_DATA) {
        // The server's own error is fetched only for a call with input whose request itself went
        // through.
        if (rc == SQL_ERROR && haveInput && req.ok())
            fetchServerError(conn, conn.error, 0);
        return rc;
    }
    // Once the server accepts a step, the accumulated string is released and the browse is marked
    // complete.
    b.accumulated.clear();
    b.accumulated.shrink_to_fit();
    conn.browseComplete = true;
    std::uint32_t got = 0;
    std::int16_t length = 0;
    if (!req.getString(reply.data(), static_cast<std::uint32_t>(room), got, true) || !req.get16(length))
        return SQL_ERROR;
    // Connect blocks are read only on the final step, not while the server still asks for more.
    if (rc != SQL_NEED_DATA)
        readConnectBlocks(conn, req);
    const std::string server = rewriteServerOutput(std::string(reply.data(), strnlen(reply.data(), room)));
    const bool serverFits = static_cast<long>(server.size()) < capacity;
    if (!serverFits) {
        recordError(conn.error, "01004", 29);
        if (rc == SQL_SUCCESS)
            rc = SQL_SUCCESS_WITH_INFO;
    }
    if (rc == SQL_NEED_DATA) {
        copyOut(server, out, capacity, outLen);
        return SQL_NEED_DATA;
    }
    // Reaching this point means the browse finished, so the connection counts as made at the
    // server even if the output is cut short.
    const std::string final = finalOutput(b, server);
    conn.connectedAtServer = true;
    if (!copyOut(final, out, capacity, outLen)) {
        // The untruncated output is kept, and browseConnect returns it on the next call.
        b.kept = final;
        b.haveKept = true;
        recordError(conn.error, "01004", 29);
        return SQL_SUCCESS_WITH_INFO;
    }
    return rc;
}

} // namespace

// Matches are case-sensitive and found at any position. "DSN=a;DRIVER=b" becomes
// "QNETDSN=a;QNETDRV=b".
std::string rewriteServerOutput(const std::string &output) {
    std::string s;
    for (std::size_t i = 0; i < output.size();) {
        if (output.compare(i, 4, "DSN=") == 0) {
            s += "QNETDSN=";
            i += 4;
        } else if (output.compare(i, 7, "DRIVER=") == 0) {
            s += "QNETDRV=";
            i += 7;
        } else {
            s += output[i++];
        }
    }
    return s;
}

// Entries marked '*' are alternatives. The trailing ';' is dropped, so with nothing missing the
// result is empty.
std::string missingKeywords(bool haveAddress, bool havePort, bool haveServerDsn, bool haveEncryption) {
    std::string s;
    if (!haveAddress)
        s += "QNETSRV:NetworkAddress=?;*QNETIP:IPAddress=?;";
    if (!havePort)
        s += "QNETPORT:ServerPort=?;";
    if (!haveServerDsn)
        s += "QNETDSN:ServerDSN=?;*QNETDRV:ServerDriver=?;";
    if (!haveEncryption)
        s += "QNETENCR:Encryption=?;";
    if (!s.empty())
        s.pop_back();
    return s;
}

SQLRETURN browseConnect(Connection &conn, const SQLCHAR *input, SQLSMALLINT inputLength, SQLCHAR *out,
                        SQLSMALLINT capacity, SQLSMALLINT *outLen) {
    BrowseState &b = conn.browse;
    // Output kept from the last step is returned before any new input is looked at. If it still
    // does not fit, it stays kept.
    if (b.haveKept) {
        if (copyOut(b.kept, out, capacity, outLen)) {
            b.kept.clear();
            b.haveKept = false;
            return SQL_SUCCESS;
        }
        recordError(conn.error, "01004", 29);
        return SQL_SUCCESS_WITH_INFO;
    }
    const bool haveInput = input != nullptr;
    // A failing call with input disconnects. The error record is saved around disconnect so the
    // caller sees the error that caused it.
    auto failed = [&](SQLRETURN rc) {
        if (rc == SQL_ERROR && haveInput) {
            ErrorRecord kept = conn.error;
            disconnect(conn);
            conn.error = kept;
        }
        return rc;
    };
    if (!input || capacity <= 0) {
        recordError(conn.error, "S1090", 25);
        return failed(SQL_ERROR);
    }
    const char *text = reinterpret_cast<const char *>(input);
    // Any negative length is read as a terminated string.
    const std::string in =
        inputLength == SQL_NTS || inputLength < 0 ? std::string(text) : std::string(text, std::size_t(inputLength));
    // total counts every input plus one separator, and sets the size of exchange's reply buffer.
    b.total += static_cast<long>(in.size()) + 1;
    if (!conn.optionsApplied) {
        if (!b.accumulated.empty() && b.accumulated.back() != ';')
            b.accumulated += ';';
        if (b.accumulated.capacity() < b.accumulated.size() + in.size())
            b.accumulated.reserve(std::max(b.accumulated.capacity() * 2, b.accumulated.size() + in.size() + 32));
        b.accumulated += in;
    }
    // Once connected, later steps skip resolve and go straight to the server.
    if (!conn.connected) {
        const SQLRETURN rc = resolve(conn, in, out, capacity, outLen);
        if (rc != SQL_SUCCESS)
            return failed(rc);
    }
    // When resolve built no forwarded string, only this call's filtered input is sent.
    if (!b.haveForwarded) {
        b.forwarded = forwardFilter(in, std::string(), false);
        b.haveForwarded = true;
    }
    return failed(exchange(conn, haveInput, out, capacity, outLen));
}

} // namespace qn::odbc
