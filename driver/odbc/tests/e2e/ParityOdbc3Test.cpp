// ODBC 3 behaviour of the Unicode build against the back end's own: interval types and
// SQL_NO_DATA for a searched UPDATE or DELETE that touched nothing.
#include "ParityFixture.h"

#include <string>

namespace {

// Compares ODBC 3 answers of a data source reached directly with the same source through the
// bridge's Unicode build. Each helper opens its own ODBC 3 wide session and returns one string:
// the values read, or the failing stage with its diagnostics. The interval helpers read a
// day-to-second interval and send a day interval back as a parameter, while changeNothing collects
// the return code of each change. Tests are instantiated only for the wide pairs.
class Odbc3Behaviour : public ParityTest {};

std::string intervalRead(const std::string &dsn) {
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    if (!SQL_SUCCEEDED(SQLExecDirect(c.s, sqlText("SELECT interval '3 days 04:05:06' AS i"), SQL_NTS)) ||
        !SQL_SUCCEEDED(SQLFetch(c.s)))
        return "select: " + diagnostics(SQL_HANDLE_STMT, c.s);
    SQL_INTERVAL_STRUCT iv = {};
    SQLLEN ind = 0;
    // The string built below includes interval_type and the indicator, so a different type or
    // length from the bridge fails the comparison as much as a different value.
    const SQLRETURN rc = SQLGetData(c.s, 1, SQL_C_INTERVAL_DAY_TO_SECOND, &iv, sizeof iv, &ind);
    if (!SQL_SUCCEEDED(rc))
        return "getdata: " + diagnostics(SQL_HANDLE_STMT, c.s);
    const auto &d = iv.intval.day_second;
    return std::to_string(iv.interval_type) + " " + std::to_string(d.day) + "d " + std::to_string(d.hour) + ":" +
           std::to_string(d.minute) + ":" + std::to_string(d.second) + " ind " + std::to_string(ind);
}

std::string intervalParameter(const std::string &dsn) {
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    SQL_INTERVAL_STRUCT iv = {};
    iv.interval_type = SQL_IS_DAY;
    iv.intval.day_second.day = 12;
    SQLLEN ind = sizeof iv;
    // Column size 2 is the leading precision of the day field, enough for 12.
    if (!SQL_SUCCEEDED(SQLBindParameter(c.s, 1, SQL_PARAM_INPUT, SQL_C_INTERVAL_DAY, SQL_INTERVAL_DAY, 2, 0, &iv,
                                        sizeof iv, &ind)))
        return "bind: " + diagnostics(SQL_HANDLE_STMT, c.s);
    // 12 days plus 1 day, read back through a day-interval column: both sides should give 13 and
    // SQL_IS_DAY's value.
    if (!SQL_SUCCEEDED(SQLExecDirect(c.s, sqlText("SELECT CAST(? AS interval) + interval '1 day' AS v"), SQL_NTS)))
        return "exec: " + diagnostics(SQL_HANDLE_STMT, c.s);
    SQL_INTERVAL_STRUCT out = {};
    SQLLEN outInd = 0;
    if (!SQL_SUCCEEDED(SQLBindCol(c.s, 1, SQL_C_INTERVAL_DAY, &out, sizeof out, &outInd)) ||
        !SQL_SUCCEEDED(SQLFetch(c.s)))
        return "fetch: " + diagnostics(SQL_HANDLE_STMT, c.s);
    return std::to_string(out.interval_type) + " " + std::to_string(out.intval.day_second.day);
}

TEST_P(Odbc3Behaviour, IntervalTypesPassBothWays) {
    if (!pair().postgres)
        GTEST_SKIP() << "SQLite has no interval type";
    EXPECT_EQ(intervalRead(pair().bridge), intervalRead(pair().direct));
    const std::string param = intervalParameter(pair().direct);
    EXPECT_EQ(intervalParameter(pair().bridge), param);
}

std::string changeNothing(const std::string &dsn) {
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    // Recreated each call so every run starts from the single row n = 1.
    c.run("DROP TABLE IF EXISTS untouched");
    c.run("CREATE TABLE untouched(n INTEGER)");
    c.run("INSERT INTO untouched VALUES(1)");
    std::string out;
    // Two statements match no row, the third matches n = 1, and the others vary case, leading
    // spaces and a leading comment; each code is recorded in turn.
    for (const char *sql : {"UPDATE untouched SET n = 2 WHERE n = 5", "DELETE FROM untouched WHERE n = 5",
                            "  update untouched SET n = 3 WHERE n = 1", "/* x */ DELETE FROM untouched WHERE n = 7"}) {
        const SQLRETURN rc = SQLExecDirect(c.s, sqlText(sql), SQL_NTS);
        out += std::to_string(rc) + " ";
        // Closed between statements so each SQLExecDirect starts on a statement with no open
        // cursor.
        SQLFreeStmt(c.s, SQL_CLOSE);
    }
    return out;
}

TEST_P(Odbc3Behaviour, SearchedChangeOfNoRowsReturnsNoData) {
    const std::string direct = changeNothing(pair().direct);
    EXPECT_EQ(changeNothing(pair().bridge), direct);
}

INSTANTIATE_TEST_SUITE_P(Wide, Odbc3Behaviour, ::testing::ValuesIn(kWidePairs), pairName);

} // namespace
