/*
 * Checks two text helpers of the browse-connect path: missingKeywords, which lists the keywords
 * still unknown as a browse request, and rewriteServerOutput, which renames the server's data
 * source and driver keywords to the driver's own.
 */
#include "driver/odbc/Browse.h"

#include <gtest/gtest.h>

namespace qn::odbc {
namespace {

TEST(BrowseText, MissingKeywordsInTheirOrderWithoutTheLastSeparator) {
    // Address stands for both QNETSRV and the optional *QNETIP, and serverDsn for both QNETDSN and
    // *QNETDRV; entries keep a fixed order and are joined by ';'.
    struct Case {
        bool address, port, serverDsn, encryption;
        const char *expected;
    } cases[] = {
        {false, false, false, false,
         "QNETSRV:NetworkAddress=?;*QNETIP:IPAddress=?;QNETPORT:ServerPort=?;QNETDSN:ServerDSN=?;"
         "*QNETDRV:ServerDriver=?;QNETENCR:Encryption=?"},
        {true, false, true, true, "QNETPORT:ServerPort=?"},
        {true, true, false, false, "QNETDSN:ServerDSN=?;*QNETDRV:ServerDriver=?;QNETENCR:Encryption=?"},
        {true, true, true, false, "QNETENCR:Encryption=?"},
        {true, true, true, true, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(missingKeywords(c.address, c.port, c.serverDsn, c.encryption), c.expected);
}

TEST(BrowseText, TheServersDataSourceAndDriverBecomeTheDriversKeywords) {
    EXPECT_EQ(rewriteServerOutput("DSN=sales;UID=u;DRIVER={SQLite3};"), "QNETDSN=sales;UID=u;QNETDRV={SQLite3};");
    EXPECT_EQ(rewriteServerOutput("QNETDSN:Server Data Source={a,b}"), "QNETDSN:Server Data Source={a,b}");
    EXPECT_EQ(rewriteServerOutput("XDSN=1"), "XQNETDSN=1"); // every occurrence, as written
    EXPECT_EQ(rewriteServerOutput(""), "");
}

} // namespace
} // namespace qn::odbc
