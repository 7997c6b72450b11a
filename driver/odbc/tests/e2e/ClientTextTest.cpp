// Text that is not plain ASCII through the wide entry points, as a Unicode application
// (or pyodbc) uses them: names, statement text, parameters, values and messages.
#include "ClientFixture.h"

#include <sqlucode.h>

#include <memory>
#include <string>

namespace {

using Wide = std::u16string;

// The casts here and below treat `SQLWCHAR` as a 16-bit unit laid out like `char16_t`.
SQLWCHAR *w(Wide &s) { return reinterpret_cast<SQLWCHAR *>(s.data()); }

// Works like `diagnostics`, but through `SQLGetDiagRecW`, keeping messages only and not states.
// Each message is converted to UTF-8 on a line of its own. `len` counts characters, and the buffer
// holds 512.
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
                // For example, U+00F6 takes the two-byte branch: 0xC0|(0xF6>>6) is 0xC3 and
                // 0x80|(0xF6&0x3F) is 0xB6. This matches the "\xc3\xb6" that
                // `MessagesKeepTheirCharacters` expects.
                all += static_cast<char>(0xE0 | (c >> 12));
                all += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                all += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        all += "\n";
    }
    return all;
}

// Parameterised by DSN, each test connects through `SQLDriverConnectW` as an ODBC 3 application.
// `s` aliases the session's statement, which the `Session` destructor frees.
class WideText : public ::testing::TestWithParam<const char *> {
protected:
    std::unique_ptr<Session> c;
    SQLHSTMT s = SQL_NULL_HSTMT;

    void SetUp() override {
        if (std::string(GetParam()) == "quillpg" && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL on this machine (package postgresql)";
        c = std::make_unique<Session>(GetParam(), SQL_OV_ODBC3, true);
        ASSERT_EQ(c->failure, "");
        s = c->s;
    }
    // Takes `sql` by value so that `w` can hand the driver a non-const pointer into a copy.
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
    // The length is in bytes, so the three characters of "Zoë" give 6. `item` instead relies on
    // the `u16string`'s terminator through `SQL_NTS`.
    SQLLEN buyerLen = static_cast<SQLLEN>(buyer.size() * 2), itemLen = SQL_NTS;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, w(buyer),
                                               0, &buyerLen)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, w(item),
                                               0, &itemLen)));
    run(u"INSERT INTO qn_wide VALUES(?, ?)");
    // The earlier parameter 1, `buyer`, is still bound, because `run` only closes the cursor. It
    // therefore supplies the `WHERE` value, and only afterwards are the parameters reset.
    ASSERT_TRUE(SQL_SUCCEEDED(exec(u"SELECT \"K\u00e4ufer\", item FROM qn_wide WHERE \"K\u00e4ufer\" = ?")))
        << errorsW(SQL_HANDLE_STMT, s);
    SQLFreeStmt(s, SQL_RESET_PARAMS);

    SQLWCHAR name[32] = {};
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDescribeColW(s, 1, name, 32, &nameLen, &type, &size, &digits, &nullable)));
    EXPECT_EQ(Wide(reinterpret_cast<char16_t *>(name), static_cast<std::size_t>(nameLen)), u"K\u00e4ufer");

    // Each column holds 40 characters plus a terminator. `gotLen` is in bytes and is halved to get
    // character counts.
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
    // The error must carry the missing table's name in UTF-8, not mangled by a narrow conversion.
    EXPECT_EQ(exec(u"SELECT * FROM nicht_da_\u00f6"), SQL_ERROR);
    EXPECT_NE(errorsW(SQL_HANDLE_STMT, s).find("nicht_da_\xc3\xb6"), std::string::npos) << errorsW(SQL_HANDLE_STMT, s);
}

INSTANTIATE_TEST_SUITE_P(Bridge, WideText, ::testing::Values("quill", "quillpg"));

namespace {

// The SQL types of three text columns, and the bytes the first gives to SQL_C_DEFAULT.
std::string defaultBytes(const std::string &dsn) {
    // Connects as a narrow ODBC 3 application. On any failure it returns the diagnostics instead,
    // so a mismatch in the test shows them.
    Session c(dsn);
    if (!c.failure.empty())
        return c.failure;
    char buf[64] = {};
    SQLLEN ind = 0;
    SQLSMALLINT types[3] = {};
    const bool ran = SQL_SUCCEEDED(SQLExecDirect(
        c.s, sqlText("SELECT CAST('Zo\xc3\xab' AS text), CAST('a' AS varchar(9)), CAST('b' AS char(2))"), SQL_NTS));
    for (SQLUSMALLINT col = 1; ran && col <= 3; ++col)
        SQLDescribeCol(c.s, col, nullptr, 0, nullptr, &types[col - 1], nullptr, nullptr, nullptr);
    if (!ran || !SQL_SUCCEEDED(SQLFetch(c.s)) || !SQL_SUCCEEDED(SQLGetData(c.s, 1, SQL_C_DEFAULT, buf, sizeof buf, &ind)))
        return diagnostics(SQL_HANDLE_STMT, c.s);
    // A negative indicator, such as NULL, is clamped to 0 and contributes no bytes.
    return std::to_string(types[0]) + "," + std::to_string(types[1]) + "," + std::to_string(types[2]) + ": " +
           std::string(buf, static_cast<std::size_t>(std::max<SQLLEN>(ind, 0)));
}

} // namespace

// Text columns are described and read as SQL_C_DEFAULT as their data source does directly
// for an 8-bit connection, though the server connects its back end through wide calls.
TEST(WideDefault, TextColumnsDefaultAsTheyDoDirectly) {
    // "pgdb" is the direct connection and "quillpg" the bridged one; both the type codes and the
    // default bytes must match.
    if (!postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL on this machine (package postgresql)";
    const std::string direct = defaultBytes("pgdb");
    EXPECT_EQ(defaultBytes("quillpg"), direct);
}
