// A Unicode application on a wide connection, directly and through the Unicode build:
// statement text beyond the Basic Multilingual Plane and the SQL types of text columns.
#include "ParityFixture.h"

#include <cstdio>
#include <string>

namespace {

using Wide = std::u16string;

SQLWCHAR *w(Wide &s) { return reinterpret_cast<SQLWCHAR *>(s.data()); }

class WideConnection : public ParityTest {};

// The value of `SELECT <literal>` read back as UTF-16.
Wide selectLiteral(const std::string &dsn, Wide literal) {
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty())
        return u"connect failed";
    Wide sql = u"SELECT '" + literal + u"' AS v";
    if (!SQL_SUCCEEDED(SQLExecDirectW(c.s, w(sql), SQL_NTS)) || !SQL_SUCCEEDED(SQLFetch(c.s)))
        return u"failed";
    SQLWCHAR buf[64] = {};
    SQLLEN ind = 0;
    if (!SQL_SUCCEEDED(SQLGetData(c.s, 1, SQL_C_WCHAR, buf, sizeof buf, &ind)))
        return u"getdata failed";
    return Wide(reinterpret_cast<char16_t *>(buf));
}

// Code units in hexadecimal, for readable failures.
std::string units(const Wide &s) {
    std::string out;
    char buf[8];
    for (char16_t c : s) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

TEST_P(WideConnection, StatementTextKeepsCharactersBeyondTheBasicPlane) {
    const Wide cases[] = {u"x \U0001F31C z", u"\U0001D11E", u"Zo\u00EB \u20AC \U00010348"};
    for (const Wide &literal : cases) {
        // Directly, the driver manager narrows wide text byte by byte for SQLite's driver
        // and the characters are lost; the bridge keeps them there.
        if (pair().postgres) {
            EXPECT_EQ(units(selectLiteral(pair().direct, literal)), units(literal));
        }
        EXPECT_EQ(units(selectLiteral(pair().bridge, literal)), units(literal));
    }
}

// The SQL type of a text column, by SQLDescribeColW and SQLColAttributeW.
std::string textColumnTypes(const std::string &dsn, const char *select, bool concise) {
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    const std::string narrow(select);
    Wide sql(narrow.begin(), narrow.end());
    if (!SQL_SUCCEEDED(SQLExecDirectW(c.s, w(sql), SQL_NTS)))
        return "exec: " + diagnostics(SQL_HANDLE_STMT, c.s);
    SQLWCHAR name[32] = {};
    SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeColW(c.s, 1, name, 32, &nameLen, &type, &size, &scale, &nullable);
    SQLLEN descType = 0, conciseType = 0;
    SQLColAttributeW(c.s, 1, SQL_DESC_TYPE, nullptr, 0, nullptr, &descType);
    if (concise)
        SQLColAttributeW(c.s, 1, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &conciseType);
    return std::to_string(type) + " " + std::to_string(descType) + " " + std::to_string(conciseType);
}

TEST_P(WideConnection, TextColumnsHaveTheTypesTheBackEndGivesAWideConnection) {
    const char *select = pair().postgres ? "SELECT 'abc'::varchar(20) AS v, 'x'::text AS t" : "SELECT 'abc' AS v";
    // SQLite's driver gives a concise type of its own (SQL_CHAR for a varchar): left out.
    const std::string direct = textColumnTypes(pair().direct, select, pair().postgres);
    EXPECT_EQ(textColumnTypes(pair().bridge, select, pair().postgres), direct);
}

INSTANTIATE_TEST_SUITE_P(Wide, WideConnection, ::testing::ValuesIn(kWidePairs), pairName);

} // namespace
