// SQLBrowseConnect: the input gathered over several calls, what it resolved to, and
// the final output kept when it did not fit the caller's buffer.
#pragma once

#include <sql.h>

#include <string>

namespace qn::odbc {

struct Connection;

struct BrowseValue {
    std::string value;
    bool given = false;
};

struct BrowseState {
    std::string accumulated;
    long total = 0;
    std::string forwarded;
    bool haveForwarded = false;
    BrowseValue driver, dsn, networkAddr, storedIp, port, encryption, timeout;
    std::string kept;
    bool haveKept = false;
};

SQLRETURN browseConnect(Connection &conn, const SQLCHAR *input, SQLSMALLINT inputLength, SQLCHAR *out,
                        SQLSMALLINT capacity, SQLSMALLINT *outLen);

// Every "DSN=" of the server's output becomes "QNETDSN=", every "DRIVER=" "QNETDRV=".
std::string rewriteServerOutput(const std::string &output);

// The list of what a browse without a data source still lacks, without the final ";".
std::string missingKeywords(bool haveAddress, bool havePort, bool haveServerDsn, bool haveEncryption);

} // namespace qn::odbc
