// Binding faults seen with real clients, each through unixODBC.
#include "ClientFixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Read-only memory, as a string literal or a constant is.
const char kReadOnlyText[] = "yes";
const SQLLEN kReadOnlyNts = SQL_NTS;

class Binding : public Client {};
class Binding2 : public Client2 {};

} // namespace

TEST_F(Binding, InputParametersMayLiveInReadOnlyMemory) {
    SQLLEN nts = SQL_NTS;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 5, 0,
                                               const_cast<char *>(kReadOnlyText), 0, &nts)))
        << errors();
    EXPECT_EQ(scalar("SELECT CAST(? AS text)"), "yes");
    // A read-only indicator too.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 5, 0,
                                               const_cast<char *>(kReadOnlyText), 0,
                                               const_cast<SQLLEN *>(&kReadOnlyNts))))
        << errors();
    EXPECT_EQ(scalar("SELECT CAST(? AS text)"), "yes");
    // The statement stays usable, with or without markers.
    EXPECT_EQ(scalar("SELECT 'after'"), "after");
}

TEST_F(Binding, OutputParameterInReadOnlyMemoryIsRefused) {
    SQLLEN ind = 0;
    EXPECT_EQ(SQLBindParameter(s, 1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 5, 0,
                               const_cast<char *>(kReadOnlyText), 4, &ind),
              SQL_ERROR);
    EXPECT_NE(errors().find("08S01"), std::string::npos) << errors();
}

// The indicator, or the terminator with SQL_NTS, gives an input value's length; neither
// the column size nor a buffer length of 0 cuts it.
TEST_F(Binding, InputTextIsNeverCutToTheColumnSize) {
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    struct Case {
        const char *value;
        SQLSMALLINT sqlType;
        SQLULEN columnSize;
        SQLSMALLINT digits;
        bool nts;
    } cases[] = {
        {"1234.56", SQL_NUMERIC, 6, 2, false},
        {"-1", SQL_NUMERIC, 1, 0, false},
        {"-0.005", SQL_DECIMAL, 3, 3, false},
        {thirty.c_str(), SQL_VARCHAR, 20, 0, false},
        {thirty.c_str(), SQL_VARCHAR, 20, 0, true},
        {thirty.c_str(), SQL_CHAR, 1, 0, true},
    };
    for (const Case &c : cases) {
        // Exactly the value's bytes, no terminator after them.
        const std::size_t n = std::strlen(c.value);
        std::string buffer(c.value, n);
        SQLLEN ind = c.nts ? SQL_NTS : static_cast<SQLLEN>(n);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, c.sqlType, c.columnSize,
                                                   c.digits, buffer.data(), 0, &ind)))
            << errors();
        EXPECT_EQ(scalar("SELECT CAST(? AS text)"), c.value) << c.sqlType << " size " << c.columnSize;
        SQLFreeStmt(s, SQL_RESET_PARAMS);
    }
}

// Values come back only into output parameters: an input buffer is never written.
TEST_F(Binding, InputBuffersAreNeverWritten) {
    char a[4] = "ab", b[4] = "cd", out[8] = "zz";
    SQLLEN ia = 2, ib = 2, io = 2;
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(s, 1, SQL_PARAM_INPUT_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 3, 0, a, sizeof a, &ia)));
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(s, 2, SQL_PARAM_INPUT_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 3, 0, b, sizeof b, &ib)));
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(s, 3, SQL_PARAM_INPUT_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 7, 0, out, sizeof out, &io)));
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT ?, ?, ?"))) << errors();
    SQLFreeStmt(s, SQL_CLOSE);

    // Rebound as input: two bytes each, then sentinels up to the column size.
    char x[12], y[12];
    std::memset(x, 'X', sizeof x);
    std::memset(y, 'Y', sizeof y);
    std::memcpy(x, "ef", 2);
    std::memcpy(y, "gh", 2);
    SQLLEN ix = 2, iy = 2;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, x, 0, &ix)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, y, 0, &iy)));
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT ? || ?, ?"))) << errors();
    EXPECT_EQ(fetchText(), "efgh");
    SQLFreeStmt(s, SQL_CLOSE);
    EXPECT_EQ(std::string(x, sizeof x), "efXXXXXXXXXX");
    EXPECT_EQ(std::string(y, sizeof y), "ghYYYYYYYYYY");
    EXPECT_EQ(ix, 2);
    EXPECT_EQ(iy, 2);
    // The buffers live on this stack frame only.
    SQLFreeStmt(s, SQL_RESET_PARAMS);
}

// An output parameter bound after the statement ran gets nothing from that execution.
TEST_F(Binding, OutputParameterBoundAfterTheExecutionIsLeftAlone) {
    char in[8] = "abc";
    SQLLEN inLen = SQL_NTS;
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(s, 1, SQL_PARAM_INPUT_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 7, 0, in, sizeof in, &inLen)));
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT ?"))) << errors();
    char late[8] = "ZZZZZZZ";
    SQLLEN lateLen = 77;
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(s, 2, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 7, 0, late, sizeof late, &lateLen)));
    SQLFreeStmt(s, SQL_CLOSE);
    EXPECT_STREQ(late, "ZZZZZZZ");
    EXPECT_EQ(lateLen, 77);
    SQLFreeStmt(s, SQL_RESET_PARAMS);
}

// A null target unbinds the column (indicator and all, as ODBC 2.x has it): the next
// fetch leaves it to SQLGetData.
TEST_F(Binding, NullTargetUnbindsTheColumn) {
    char small[3] = {};
    SQLLEN ind = 0;
    ASSERT_EQ(SQLBindCol(s, 1, SQL_C_CHAR, small, sizeof small, &ind), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT 'abcdef'"))) << errors();
    EXPECT_EQ(SQLFetch(s), SQL_SUCCESS_WITH_INFO);
    SQLFreeStmt(s, SQL_CLOSE);

    ASSERT_EQ(SQLBindCol(s, 1, SQL_C_CHAR, nullptr, 0, &ind), SQL_SUCCESS) << errors();
    std::memcpy(small, "QQ", 3);
    ind = 1234;
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT 'abcdef'"))) << errors();
    ASSERT_EQ(SQLFetch(s), SQL_SUCCESS) << errors();
    EXPECT_STREQ(small, "QQ") << "the old buffer is left alone";
    EXPECT_EQ(ind, 1234) << "and so is the old indicator";
    char whole[16] = {};
    ASSERT_EQ(SQLGetData(s, 1, SQL_C_CHAR, whole, sizeof whole, &ind), SQL_SUCCESS);
    EXPECT_STREQ(whole, "abcdef");
}

// 64-bit integers as pyodbc binds them (column size 0), at their limits.
TEST_F(Binding, BigIntegerParametersArriveExactly) {
    struct Case {
        SQLSMALLINT cType;
        long long value;
        const char *text;
    } cases[] = {
        {SQL_C_SBIGINT, 4294967295LL, "4294967295"},
        {SQL_C_SBIGINT, -9223372036854775807LL - 1, "-9223372036854775808"},
        {SQL_C_SBIGINT, 9223372036854775807LL, "9223372036854775807"},
        {SQL_C_UBIGINT, 4294967296LL, "4294967296"},
    };
    for (const Case &c : cases) {
        long long v = c.value;
        SQLLEN ind = 0;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(s, 1, SQL_PARAM_INPUT, c.cType, SQL_BIGINT, 0, 0, &v, 0, &ind)))
            << errors();
        EXPECT_EQ(scalar("SELECT CAST(? AS text)"), c.text);
    }
}

TEST_F(Binding, BigIntegerAndNumericResultsArriveExactly) {
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT 9223372036854775807, -12345"))) << errors();
    ASSERT_EQ(SQLFetch(s), SQL_SUCCESS) << errors();
    long long big = 0;
    SQLLEN ind = 0;
    ASSERT_EQ(SQLGetData(s, 1, SQL_C_SBIGINT, &big, 0, &ind), SQL_SUCCESS) << errors();
    EXPECT_EQ(big, 9223372036854775807LL);
    SQL_NUMERIC_STRUCT num;
    std::memset(&num, 0xAB, sizeof num);
    const SQLRETURN rc = SQLGetData(s, 2, SQL_C_NUMERIC, &num, 0, &ind);
    // Either exact, or refused as the back end refuses it directly (SQLite's driver
    // has no numeric structure): never accepted with the buffer left as it was.
    if (SQL_SUCCEEDED(rc)) {
        EXPECT_EQ(num.sign, 0) << "negative";
        EXPECT_EQ(num.val[0] | (num.val[1] << 8), 12345);
    } else {
        EXPECT_EQ(rc, SQL_ERROR);
    }
}

// C types the driver cannot carry are refused, never taken and garbled.
TEST_F(Binding2, UnsupportedCTypesAreRefused) {
    SQL_INTERVAL_STRUCT interval{};
    SQLLEN ind = 0;
    EXPECT_EQ(SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_INTERVAL_DAY, SQL_INTERVAL_DAY, 2, 0, &interval, 0,
                               &ind),
              SQL_ERROR);
    EXPECT_EQ(errors().substr(0, 5), "S1003") << errors();
    EXPECT_EQ(SQLBindCol(s, 1, SQL_C_INTERVAL_YEAR, &interval, sizeof interval, &ind), SQL_ERROR);
    EXPECT_EQ(errors().substr(0, 5), "S1003") << errors();
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT 1"))) << errors();
    ASSERT_EQ(SQLFetch(s), SQL_SUCCESS);
    EXPECT_EQ(SQLGetData(s, 1, SQL_C_INTERVAL_DAY, &interval, sizeof interval, &ind), SQL_ERROR);
    EXPECT_EQ(errors().substr(0, 5), "S1003") << errors();
}

// Option values of ODBC 2.x are 32 bits: nothing past them is written.
TEST_F(Binding, StatementAndConnectionOptionsWriteThirtyTwoBits) {
    struct Guarded {
        SQLUINTEGER value;
        SQLUINTEGER guard;
    };
    for (SQLINTEGER attribute : {SQL_ATTR_CURSOR_TYPE, SQL_ATTR_ASYNC_ENABLE, SQL_ATTR_MAX_ROWS,
                                 SQL_ATTR_QUERY_TIMEOUT, SQL_ATTR_CONCURRENCY}) {
        Guarded g{77, 0xDEADBEEF};
        ASSERT_TRUE(SQL_SUCCEEDED(SQLGetStmtAttr(s, attribute, &g.value, 0, nullptr))) << attribute << errors();
        EXPECT_EQ(g.guard, 0xDEADBEEF) << "attribute " << attribute;
        EXPECT_NE(g.value, 77u);
    }
    for (SQLINTEGER attribute : {SQL_ATTR_AUTOCOMMIT, SQL_ATTR_TXN_ISOLATION, SQL_ATTR_ACCESS_MODE}) {
        Guarded g{77, 0xDEADBEEF};
        ASSERT_TRUE(SQL_SUCCEEDED(SQLGetConnectAttr(dbc, attribute, &g.value, 0, nullptr)))
            << attribute << diagnostics(SQL_HANDLE_DBC, dbc);
        EXPECT_EQ(g.guard, 0xDEADBEEF) << "attribute " << attribute;
    }
}

TEST_F(Binding2, DriverOwnOptionsWriteThirtyTwoBits) {
    struct {
        SQLUINTEGER value;
        SQLUINTEGER guard;
    } g{77, 0xDEADBEEF};
    ASSERT_EQ(SQLGetStmtOption(s, 4287, &g.value), SQL_SUCCESS) << errors();
    EXPECT_EQ(g.value, 1000u); // a data source without a BulkRowset key reads blocks of 1000 rows
    EXPECT_EQ(g.guard, 0xDEADBEEF);
    g = {77, 0xDEADBEEF};
    ASSERT_EQ(SQLGetConnectOption(dbc, 4286, &g.value), SQL_SUCCESS);
    EXPECT_EQ(g.value, 0u);
    EXPECT_EQ(g.guard, 0xDEADBEEF);
}

namespace {

// SQLGetData into a numeric structure: return code and the structure's bytes.
std::string numericResult(const std::string &dsn) {
    Session c(dsn);
    if (!c.failure.empty())
        return c.failure;
    SQL_NUMERIC_STRUCT num;
    std::memset(&num, 0xAB, sizeof num);
    SQLLEN ind = 0;
    SQLRETURN rc = SQLExecDirect(c.s, sqlText("SELECT CAST(-12345.67 AS numeric(10,2))"), SQL_NTS);
    if (SQL_SUCCEEDED(rc))
        rc = SQLFetch(c.s);
    if (SQL_SUCCEEDED(rc))
        rc = SQLGetData(c.s, 1, SQL_C_NUMERIC, &num, sizeof num, &ind);
    std::string out = std::to_string(rc) + ":" + std::string(reinterpret_cast<char *>(&num), sizeof num);
    // The same bound to the column.
    SQLFreeStmt(c.s, SQL_CLOSE);
    SQL_NUMERIC_STRUCT bound;
    std::memset(&bound, 0xAB, sizeof bound);
    rc = SQLBindCol(c.s, 1, SQL_C_NUMERIC, &bound, sizeof bound, &ind);
    if (SQL_SUCCEEDED(rc))
        rc = SQLExecDirect(c.s, sqlText("SELECT CAST(-12345.67 AS numeric(10,2))"), SQL_NTS);
    if (SQL_SUCCEEDED(rc))
        rc = SQLFetch(c.s);
    out += " bound " + std::to_string(rc) + ":" + std::string(reinterpret_cast<char *>(&bound), sizeof bound);
    SQLFreeStmt(c.s, SQL_UNBIND);
    return out;
}

} // namespace

// A numeric structure arrives as the data source fills it directly.
TEST(NumericStructure, ArrivesAsDirectly) {
    if (!postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL on this machine (package postgresql)";
    const std::string direct = numericResult("pgdb");
    EXPECT_EQ(direct.substr(0, 2), "0:") << "the data source fills it";
    EXPECT_EQ(numericResult("quillpg"), direct);
}
