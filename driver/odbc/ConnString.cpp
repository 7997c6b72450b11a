/*
 * Reads keyword values out of ODBC connection strings and rewrites those strings in both
 * directions. findKeyword looks up one value. forwardFilter turns the application's string into
 * the one sent to the server: it drops the driver's own keys and, on request, the credentials, and
 * renames QNETDSN and QNETDRV back to DSN and DRIVER. buildOutputString assembles the completed
 * string for the caller and reports its full length and whether it was cut.
 */
#include "ConnString.h"

#include <cstring>

namespace qn::odbc {

// A match counts only at the start or after ';' or ' '. For "QNETDSN=s;DSN=abc" and keyword "DSN",
// the hit inside QNETDSN follows 'T' and is passed over; the next one yields "abc". A value is cut
// to 255 characters.
bool findKeyword(const std::string &input, const std::string &keyword, std::string &value) {
    const std::string pattern = keyword + "=";
    for (std::size_t pos = input.find(pattern); pos != std::string::npos; pos = input.find(pattern, pos + 1)) {
        if (pos > 0 && input[pos - 1] != ';' && input[pos - 1] != ' ')
            continue;
        const std::size_t start = pos + pattern.size();
        // A keyword that ends the string with nothing after '=' gives false and stops the search.
        // "DSN=;" in the middle gives an empty value and true.
        if (start >= input.size())
            return false;
        std::size_t end = input.find(';', start);
        if (end == std::string::npos)
            end = input.size();
        value = input.substr(start, std::min<std::size_t>(end - start, 255));
        return true;
    }
    return false;
}

// When a server DSN is known it leads the output, and any QNETDSN pair in the input is dropped so
// the DSN is not sent twice.
std::string forwardFilter(const std::string &input, const std::string &serverDsn, bool dropCredentials) {
    static const char *const alwaysSkipped[] = {"DSN=",     "QNETIP=",   "QNETTO=",   "DRIVER=", "QNETPORT=",
                                                "QNETENCR=", "QNETSRV=", "QNETGETD=", "QNETDD="};
    std::string out;
    if (!serverDsn.empty())
        out = "DSN=" + serverDsn + ";";
    const std::size_t n = input.size();
    auto startsHere = [&](std::size_t i, const char *p) {
        const std::size_t len = std::strlen(p);
        // At least two characters must follow the prefix. A key at the very end with zero or one
        // value character is not matched and is copied through as ordinary text.
        return input.compare(i, len, p) == 0 && n - i - len >= 2;
    };
    auto skipPair = [&](std::size_t i) {
        const std::size_t semi = input.find(';', i);
        // Moves past the pair's ';', or to the end when no ';' follows.
        return semi == std::string::npos ? n : semi + 1;
    };
    std::size_t i = 0;
    while (i < n) {
        bool skip = false;
        for (const char *p : alwaysSkipped)
            skip = skip || startsHere(i, p);
        if (dropCredentials && (startsHere(i, "UID=") || startsHere(i, "PWD=")))
            skip = true;
        // The driver's own key, whatever its value's length: the server refuses it.
        if (input.compare(i, 11, "BulkRowset=") == 0)
            skip = true;
        if (startsHere(i, "QNETDSN=")) {
            if (!serverDsn.empty()) {
                skip = true;
            } else {
                // Only the keyword is rewritten; the value is then copied character by character
                // by the loop below.
                out += "DSN=";
                i += 8;
                continue;
            }
        }
        if (skip) {
            i = skipPair(i);
            continue;
        }
        if (startsHere(i, "QNETDRV=")) {
            out += "DRIVER=";
            i += 8;
            continue;
        }
        // Keys are tested at every position, not only where a pair begins, so a key name inside a
        // value is also acted on.
        out += input[i++];
    }
    return out;
}

// Pairs with empty values are left out. For capacity 20, "DSN=ab;" (7) is appended, and
// "QNETPORT=1234;" brings fullLength to 21, so it is not. Because fullLength only grows, no later
// pair gets in either, and the kept text always leaves room for a terminator.
std::string buildOutputString(const std::vector<OutputPair> &pairs, long capacity, bool haveBuffer,
                              long &fullLength, bool &truncated) {
    std::string out;
    fullLength = 0;
    for (const OutputPair &p : pairs) {
        if (p.value.empty())
            continue;
        const std::string pair = std::string(p.keyword) + p.value + ";";
        fullLength += static_cast<long>(pair.size());
        if (fullLength < capacity)
            out += pair;
    }
    // Truncation is reported only when there is a buffer to truncate into.
    truncated = haveBuffer && fullLength >= capacity;
    return out;
}

} // namespace qn::odbc
