// Parameters directly and through the bridge: only the statement's own parameters are
// read, and output parameters (return values of procedure calls) come back.
#include "ParityFixture.h"

#include <string>

namespace {

class Parameters : public ParityTest {};

// A parameter bound for an earlier statement whose indicator has since gone out of
// scope: a statement without markers must not read it.
std::string runAfterStaleBinding(const std::string &dsn, bool wide, const char *sql) {
    Session c(dsn, SQL_OV_ODBC3, wide);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    static char value[16] = "abc";
    // Stands for the dead stack slot: whatever it holds, nothing may read it.
    static SQLLEN dead = 0;
    dead = 3;
    if (!SQL_SUCCEEDED(SQLBindParameter(c.s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, value, sizeof value,
                                        &dead)))
        return "bind: " + diagnostics(SQL_HANDLE_STMT, c.s);
    if (!SQL_SUCCEEDED(SQLExecDirect(c.s, sqlText("SELECT ? AS v"), SQL_NTS)))
        return "first: " + diagnostics(SQL_HANDLE_STMT, c.s);
    SQLFreeStmt(c.s, SQL_CLOSE);
    dead = 0x7FFFFFF0; // what the stack slot holds by now
    std::string out;
    SQLRETURN rc = SQLExecDirect(c.s, sqlText(sql), SQL_NTS);
    out += "exec " + std::to_string(SQL_SUCCEEDED(rc)) + ";";
    if (!SQL_SUCCEEDED(rc))
        return out + diagnostics(SQL_HANDLE_STMT, c.s);
    while (SQL_SUCCEEDED(SQLFetch(c.s))) {
        char buf[64] = {};
        SQLLEN ind = 0;
        SQLGetData(c.s, 1, SQL_C_CHAR, buf, sizeof buf, &ind);
        out += std::string(buf) + ";";
    }
    return out;
}

TEST_P(Parameters, StatementsReadOnlyTheirOwnParameters) {
    const char *statements[] = {
        "SELECT 42 AS answer",
        "SELECT 'a ? in a literal' AS t",
        "SELECT 1 AS one /* a ? in a comment */",
    };
    for (const char *sql : statements) {
        SCOPED_TRACE(sql);
        const std::string direct = runAfterStaleBinding(pair().direct, pair().wideBuild, sql);
        EXPECT_EQ(runAfterStaleBinding(pair().bridge, pair().wideBuild, sql), direct);
    }
}

// The same after SQLPrepare: the prepared statement's markers count.
TEST_P(Parameters, PreparedStatementsReadOnlyTheirOwnParameters) {
    auto run = [&](const std::string &dsn) {
        Session c(dsn, SQL_OV_ODBC3, pair().wideBuild);
        if (!c.failure.empty())
            return "connect: " + c.failure;
        static char a[8] = "7", b[8] = "8";
        static SQLLEN ia = SQL_NTS, ib = SQL_NTS;
        ia = ib = SQL_NTS;
        SQLBindParameter(c.s, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0, a, sizeof a, &ia);
        SQLBindParameter(c.s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0, b, sizeof b, &ib);
        if (!SQL_SUCCEEDED(SQLPrepare(c.s, sqlText("SELECT ? AS v"), SQL_NTS)))
            return "prepare: " + diagnostics(SQL_HANDLE_STMT, c.s);
        ib = 0x7FFFFFF0;
        std::string out;
        if (!SQL_SUCCEEDED(SQLExecute(c.s)))
            return "execute: " + diagnostics(SQL_HANDLE_STMT, c.s);
        char buf[16] = {};
        SQLLEN ind = 0;
        SQLFetch(c.s);
        SQLGetData(c.s, 1, SQL_C_CHAR, buf, sizeof buf, &ind);
        return std::string(buf);
    };
    const std::string direct = run(pair().direct);
    EXPECT_EQ(direct, "7");
    EXPECT_EQ(run(pair().bridge), direct);
}

INSTANTIATE_TEST_SUITE_P(All, Parameters, ::testing::ValuesIn(kAllPairs), pairName);

class ReturnValues : public ParityTest {};

// {? = call f(...)} with the return value bound as an output parameter.
std::string callForReturnValue(const std::string &dsn, bool wide, const char *sql, int inputs, bool prepared,
                               SQLSMALLINT sqlType, SQLINTEGER version) {
    Session c(dsn, version, wide);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    char result[32] = {};
    SQLLEN resultInd = 0;
    char in1[8] = "foo", in2[8] = "bar";
    SQLLEN ind1 = SQL_NTS, ind2 = SQL_NTS;
    // A prepared call is bound after its preparation.
    if (prepared && !SQL_SUCCEEDED(SQLPrepare(c.s, sqlText(sql), SQL_NTS)))
        return "prepare: " + diagnostics(SQL_HANDLE_STMT, c.s);
    // SQL_CHAR: bound the way the back end's own tests bind it, without an indicator.
    const bool noIndicator = sqlType == SQL_CHAR;
    if (!SQL_SUCCEEDED(SQLBindParameter(c.s, 1, SQL_PARAM_OUTPUT, SQL_C_CHAR, sqlType, noIndicator ? 6 : 30, 0,
                                        result, noIndicator ? 9 : sizeof result, noIndicator ? nullptr : &resultInd)))
        return "bind: " + diagnostics(SQL_HANDLE_STMT, c.s);
    if (inputs > 0)
        SQLBindParameter(c.s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0, in1, sizeof in1, &ind1);
    if (inputs > 1)
        SQLBindParameter(c.s, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0, in2, sizeof in2, &ind2);
    const SQLRETURN rc = prepared ? SQLExecute(c.s)
                                  : SQLExecDirect(c.s, sqlText(sql), SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
        return "exec: " + diagnostics(SQL_HANDLE_STMT, c.s);
    // An application may read the value right after the execute, after reading the
    // rows, or after the results.
    std::string out = std::string(result) + "/" + std::to_string(resultInd);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(c.s, &columns);
    out += " columns " + std::to_string(columns);
    while (columns > 0 && SQL_SUCCEEDED(SQLFetch(c.s))) {
        char buf[32] = {};
        SQLLEN ind = 0;
        SQLGetData(c.s, 1, SQL_C_CHAR, buf, sizeof buf, &ind);
        out += " row " + std::string(buf);
    }
    out += " fetched " + std::string(result);
    while (SQLMoreResults(c.s) == SQL_SUCCESS) {
    }
    out += " then " + std::string(result);
    SQLFreeStmt(c.s, SQL_CLOSE);
    return out + " closed " + std::string(result);
}

TEST_P(ReturnValues, ReturnValueOfACallArrives) {
    struct Case {
        const char *sql;
        int inputs;
    } cases[] = {
        {"{? = call length('foo')}", 0},
        {"{? = call concat(?::text, ?::text)}", 2},
    };
    for (const Case &k : cases)
        for (bool prepared : {false, true})
            for (SQLSMALLINT type : {SQL_VARCHAR, SQL_INTEGER, SQL_CHAR})
                for (SQLINTEGER version : {SQL_OV_ODBC3, SQL_OV_ODBC2}) {
                    SCOPED_TRACE(std::string(k.sql) + (prepared ? " prepared" : "") + " type " + std::to_string(type) +
                                 " ODBC " + std::to_string(version));
                    const std::string direct =
                        callForReturnValue(pair().direct, pair().wideBuild, k.sql, k.inputs, prepared, type, version);
                    EXPECT_NE(direct.find(k.inputs ? "foobar" : "3"), std::string::npos) << direct;
                    EXPECT_EQ(
                        callForReturnValue(pair().bridge, pair().wideBuild, k.sql, k.inputs, prepared, type, version),
                        direct);
                    // Reading in blocks changes nothing.
                    EXPECT_EQ(callForReturnValue(std::string(pair().bridge) + ";BulkRowset=50", pair().wideBuild,
                                                 k.sql, k.inputs, prepared, type, version),
                              direct);
                }
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, ReturnValues, ::testing::ValuesIn(kPostgresPairs), pairName);

} // namespace
