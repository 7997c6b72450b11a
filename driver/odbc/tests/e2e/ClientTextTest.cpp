// Text that is not plain ASCII through the wide entry points, as a Unicode application
// (or pyodbc) uses them: names, statement text, parameters, values and messages.
#include "ClientFixture.h"

#include <sqlucode.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Wide = std::u16string;

SQLWCHAR *w(Wide &s) { return reinterpret_cast<SQLWCHAR *>(s.data()); }

std::string errorsW(SQLSMALLINT type, SQLHANDLE h) {
    std::string all;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {}, text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, h, i, state, &native, text, 512, &len)))
            break;
        Wide t(reinterpret_cast<char16_t *>(text), static_cast<std::size_t>(len));
        for (char16_t c : t) {
            // Enough of UTF-8 for the test's characters.
            if (c < 0x80) {
                all += static_cast<char>(c);
            } else if (c < 0x800) {
                all += static_cast<char>(0xC0 | (c >> 6));
                all += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                all += static_cast<char>(0xE0 | (c >> 12));
                all += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                all += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        all += "\n";
    }
    return all;
}

class WideText : public ::testing::TestWithParam<const char *> {
protected:
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT s = SQL_NULL_HSTMT;

    void SetUp() override {
        if (std::string(GetParam()) == "quillpg" &&
            !std::ifstream(std::string(std::getenv("ODBCSYSINI")) + "/pg/port").good())
            GTEST_SKIP() << "no PostgreSQL on this machine (package postgresql)";
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        const std::string dsn = std::string("DSN=") + GetParam();
        Wide in(dsn.begin(), dsn.end());
        ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, w(in), SQL_NTS, nullptr, 0, nullptr,
                                                    SQL_DRIVER_NOPROMPT)))
            << errorsW(SQL_HANDLE_DBC, dbc);
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s);
    }
    void TearDown() override {
        if (s)
            SQLFreeHandle(SQL_HANDLE_STMT, s);
        if (dbc) {
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    SQLRETURN exec(Wide sql) { return SQLExecDirectW(s, w(sql), SQL_NTS); }
    void run(Wide sql) {
        ASSERT_TRUE(SQL_SUCCEEDED(exec(sql))) << errorsW(SQL_HANDLE_STMT, s);
        SQLFreeStmt(s, SQL_CLOSE);
    }
};

} // namespace

TEST_P(WideText, NamesStatementsParametersAndValuesRoundTrip) {
    run(u"DROP TABLE IF EXISTS qn_wide");
    run(u"CREATE TABLE qn_wide(\"K\u00e4ufer\" VARCHAR(40), item VARCHAR(40))");
    // A literal in the statement text, and the same values as wide parameters.
    run(u"INSERT INTO qn_wide VALUES('Zo\u00eb', '\u00d6lgem\u00e4lde \u20ac')");
    Wide buyer = u"Zo\u00eb", item = u"\u00d6lgem\u00e4lde \u20ac";
    SQLLEN buyerLen = static_cast<SQLLEN>(buyer.size() * 2), itemLen = SQL_NTS;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, w(buyer),
                                               0, &buyerLen)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, w(item),
                                               0, &itemLen)));
    run(u"INSERT INTO qn_wide VALUES(?, ?)");
    ASSERT_TRUE(SQL_SUCCEEDED(exec(u"SELECT \"K\u00e4ufer\", item FROM qn_wide WHERE \"K\u00e4ufer\" = ?")))
        << errorsW(SQL_HANDLE_STMT, s);
    SQLFreeStmt(s, SQL_RESET_PARAMS);

    SQLWCHAR name[32] = {};
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDescribeColW(s, 1, name, 32, &nameLen, &type, &size, &digits, &nullable)));
    EXPECT_EQ(Wide(reinterpret_cast<char16_t *>(name), static_cast<std::size_t>(nameLen)), u"K\u00e4ufer");

    SQLWCHAR got[2][41] = {};
    SQLLEN gotLen[2] = {};
    for (SQLUSMALLINT c = 1; c <= 2; ++c)
        ASSERT_EQ(SQLBindCol(s, c, SQL_C_WCHAR, got[c - 1], sizeof got[0], &gotLen[c - 1]), SQL_SUCCESS);
    int rows = 0;
    while (SQL_SUCCEEDED(SQLFetch(s))) {
        ++rows;
        EXPECT_EQ(Wide(reinterpret_cast<char16_t *>(got[0]), static_cast<std::size_t>(gotLen[0] / 2)), buyer);
        EXPECT_EQ(Wide(reinterpret_cast<char16_t *>(got[1]), static_cast<std::size_t>(gotLen[1] / 2)), item);
    }
    EXPECT_EQ(rows, 2) << "the literal and the parameter stored the same text";
}

TEST_P(WideText, MessagesKeepTheirCharacters) {
    EXPECT_EQ(exec(u"SELECT * FROM nicht_da_\u00f6"), SQL_ERROR);
    EXPECT_NE(errorsW(SQL_HANDLE_STMT, s).find("nicht_da_\xc3\xb6"), std::string::npos) << errorsW(SQL_HANDLE_STMT, s);
}

INSTANTIATE_TEST_SUITE_P(Bridge, WideText, ::testing::Values("quill", "quillpg"));
