// Parameter arrays of an ODBC 3 application, directly and through the Unicode build:
// one execution for all rows, a status per row, the rows processed, and each row's
// result set through SQLMoreResults.
#include "ParityFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class ParamArrays : public ParityTest {};

struct ArrayRun {
    std::string outcome;
    SQLULEN processed = 0;
    std::vector<SQLUSMALLINT> status;
    std::string table; // what the table holds afterwards: count, sum and a few values
    SQLLEN count = -2; // SQLRowCount after the execution
    bool operator==(const ArrayRun &o) const {
        return outcome == o.outcome && processed == o.processed && status == o.status && table == o.table &&
               count == o.count;
    }
};

std::string show(const ArrayRun &r) {
    std::string s = r.outcome + " processed " + std::to_string(r.processed) + " count " + std::to_string(r.count) +
                    " statuses";
    for (std::size_t i = 0; i < r.status.size() && i < 12; ++i)
        s += " " + std::to_string(r.status[i]);
    // Where a long array goes wrong: the first status that differs from its first one.
    for (std::size_t i = 1; i < r.status.size(); ++i)
        if (r.status[i] != r.status[0]) {
            s += " ... [" + std::to_string(i) + "]=" + std::to_string(r.status[i]);
            break;
        }
    return s + " table " + r.table;
}

std::string tableContents(Session &c) {
    SQLFreeStmt(c.s, SQL_CLOSE);
    SQLFreeStmt(c.s, SQL_RESET_PARAMS);
    SQLSetStmtAttr(c.s, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    const char *sql = "SELECT COUNT(*), SUM(n), MIN(t), MAX(t) FROM param_rows";
    if (!SQL_SUCCEEDED(SQLExecDirect(c.s, sqlText(sql), SQL_NTS)) || !SQL_SUCCEEDED(SQLFetch(c.s)))
        return "select failed: " + diagnostics(SQL_HANDLE_STMT, c.s);
    std::string out;
    for (SQLUSMALLINT col = 1; col <= 4; ++col) {
        char buf[64] = {};
        SQLLEN ind = 0;
        SQLGetData(c.s, col, SQL_C_CHAR, buf, sizeof buf, &ind);
        out += (ind == SQL_NULL_DATA ? std::string("null") : std::string(buf)) + ";";
    }
    SQLFreeStmt(c.s, SQL_CLOSE);
    return out;
}

struct ArrayShape {
    std::size_t width = 20; // the text column's size; longer values are padded to it
    bool rolledBack = false; // autocommit off, and the transaction rolled back afterwards
};

// Inserts `rows` rows in one execution, bound column-wise or row-wise; row `duplicate`
// (when not negative) repeats row 0's key and fails on its own.
ArrayRun insertArray(const std::string &dsn, SQLULEN rows, bool rowWise, long duplicate, ArrayShape shape = {}) {
    ArrayRun run;
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty()) {
        run.outcome = "connect: " + c.failure;
        return run;
    }
    if (!c.run("DROP TABLE IF EXISTS param_rows") ||
        !c.run("CREATE TABLE param_rows(n INTEGER PRIMARY KEY, t VARCHAR(" + std::to_string(shape.width) + "))")) {
        run.outcome = "create: " + diagnostics(SQL_HANDLE_STMT, c.s);
        return run;
    }
    struct Row {
        SQLINTEGER n;
        SQLLEN nInd;
        char t[21];
        SQLLEN tInd;
    };
    const std::size_t w = shape.width + 1;
    std::vector<Row> byRow(rows);
    std::vector<SQLINTEGER> ns(rows);
    std::vector<SQLLEN> nInd(rows), tInd(rows);
    std::vector<char> ts(rows * w, 0);
    for (SQLULEN i = 0; i < rows; ++i) {
        const SQLINTEGER key = static_cast<long>(i) == duplicate ? 0 : static_cast<SQLINTEGER>(i);
        std::string text = i % 7 == 3 ? "" : "row " + std::to_string(i);
        if (!text.empty() && shape.width > 20)
            text.resize(shape.width - i % 3, 'x');
        ns[i] = byRow[i].n = key;
        nInd[i] = byRow[i].nInd = 0;
        std::memcpy(&ts[i * w], text.c_str(), text.size() + 1);
        if (text.size() < sizeof byRow[i].t)
            std::memcpy(byRow[i].t, text.c_str(), text.size() + 1);
        tInd[i] = byRow[i].tInd = i % 11 == 5 ? SQL_NULL_DATA : SQL_NTS;
    }
    if (shape.rolledBack)
        SQLSetConnectAttr(c.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    run.status.assign(rows, 999);
    SQLSetStmtAttr(c.s, SQL_ATTR_PARAM_BIND_TYPE,
                   reinterpret_cast<SQLPOINTER>(rowWise ? sizeof(Row) : SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(c.s, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
    SQLSetStmtAttr(c.s, SQL_ATTR_PARAM_STATUS_PTR, run.status.data(), 0);
    SQLSetStmtAttr(c.s, SQL_ATTR_PARAMS_PROCESSED_PTR, &run.processed, 0);
    if (rowWise) {
        SQLBindParameter(c.s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &byRow[0].n, 0, &byRow[0].nInd);
        SQLBindParameter(c.s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, byRow[0].t, 21, &byRow[0].tInd);
    } else {
        SQLBindParameter(c.s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, ns.data(), 0, nInd.data());
        SQLBindParameter(c.s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, shape.width, 0, ts.data(),
                         static_cast<SQLLEN>(w), tInd.data());
    }
    const SQLRETURN rc = SQLExecDirect(c.s, sqlText("INSERT INTO param_rows VALUES(?, ?)"), SQL_NTS);
    run.outcome = "rc " + std::to_string(rc == SQL_ERROR ? -1 : rc);
    SQLRowCount(c.s, &run.count);
    if (shape.rolledBack) {
        SQLFreeStmt(c.s, SQL_CLOSE);
        SQLEndTran(SQL_HANDLE_DBC, c.dbc, SQL_ROLLBACK);
    }
    // The areas stay the statement's: a copy of them before the next statement.
    ArrayRun result = run;
    SQLSetStmtAttr(c.s, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(c.s, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    result.table = tableContents(c);
    return result;
}

// SQLite writes every row of an array in a transaction of its own: fewer rows there.
TEST_P(ParamArrays, TenThousandRowsBoundByColumnGoInOneExecution) {
    const SQLULEN rows = pair().postgres ? 10000 : 100;
    const ArrayRun direct = insertArray(pair().direct, rows, false, -1);
    EXPECT_EQ(direct.processed, rows) << show(direct);
    const ArrayRun bridge = insertArray(pair().bridge, rows, false, -1);
    EXPECT_TRUE(bridge == direct) << "bridge " << show(bridge) << "\ndirectly " << show(direct);
}

TEST_P(ParamArrays, RowsBoundByRowArriveAsTheyWereBound) {
    const ArrayRun direct = insertArray(pair().direct, 50, true, -1);
    EXPECT_EQ(direct.processed, 50u) << show(direct);
    const ArrayRun bridge = insertArray(pair().bridge, 50, true, -1);
    EXPECT_TRUE(bridge == direct) << "bridge " << show(bridge) << "\ndirectly " << show(direct);
}

TEST_P(ParamArrays, AFailingRowHasItsOwnStatus) {
    const ArrayRun direct = insertArray(pair().direct, 8, false, 5);
    const ArrayRun bridge = insertArray(pair().bridge, 8, false, 5);
    EXPECT_TRUE(bridge == direct) << "bridge " << show(bridge) << "\ndirectly " << show(direct);
}

// A SELECT with an array of three parameter sets: each set's rows as the back end gives
// them, result set after result set.
std::string selectPerRow(const std::string &dsn) {
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    SQLINTEGER keys[3] = {10, 20, 30};
    SQLLEN ind[3] = {0, 0, 0};
    SQLULEN processed = 0;
    SQLSetStmtAttr(c.s, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0);
    SQLSetStmtAttr(c.s, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    SQLBindParameter(c.s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, keys, 0, ind);
    SQLRETURN rc = SQLExecDirect(c.s, sqlText("SELECT ? + 1 AS v"), SQL_NTS);
    std::string out = "rc " + std::to_string(rc) + " processed " + std::to_string(processed) + ":";
    if (!SQL_SUCCEEDED(rc))
        return out + diagnostics(SQL_HANDLE_STMT, c.s);
    do {
        out += " [";
        while (SQL_SUCCEEDED(SQLFetch(c.s))) {
            char buf[16] = {};
            SQLLEN n = 0;
            SQLGetData(c.s, 1, SQL_C_CHAR, buf, sizeof buf, &n);
            out += std::string(buf) + " ";
        }
        out += "]";
    } while (SQL_SUCCEEDED(SQLMoreResults(c.s)));
    return out;
}

TEST_P(ParamArrays, EachParameterSetsResultComesThroughMoreResults) {
    const std::string direct = selectPerRow(pair().direct);
    EXPECT_EQ(selectPerRow(pair().bridge), direct);
}

// Rows that do not fit one message of the bridge (1 MiB by default) still behave as one
// array: every row once, a status each, the total processed, the back end's outcome.
struct LongArrayCase {
    const char *name;
    SQLULEN rows;
    std::size_t width;
    long duplicate;
    bool rolledBack;
};

TEST_P(ParamArrays, AnArrayLargerThanAMessageBehavesAsOne) {
    if (!pair().postgres)
        GTEST_SKIP() << "SQLite writes each row of an array in a transaction of its own";
    const LongArrayCase cases[] = {
        {"20000 rows of 50 characters", 20000, 50, -1, false},
        {"fewer rows of long text", 3000, 1000, -1, false},
        {"a failing row in a later part", 20000, 50, 17000, false},
        {"in a transaction rolled back", 20000, 50, -1, true},
        {"a failing row in a transaction", 20000, 50, 17000, true},
    };
    for (const LongArrayCase &k : cases) {
        SCOPED_TRACE(k.name);
        const ArrayShape shape{k.width, k.rolledBack};
        const ArrayRun direct = insertArray(pair().direct, k.rows, false, k.duplicate, shape);
        if (k.duplicate < 0 && !k.rolledBack) {
            EXPECT_EQ(direct.processed, k.rows) << show(direct);
        }
        const ArrayRun bridge = insertArray(pair().bridge, k.rows, false, k.duplicate, shape);
        EXPECT_TRUE(bridge == direct) << "bridge " << show(bridge) << "\ndirectly " << show(direct);
    }
}

INSTANTIATE_TEST_SUITE_P(Wide, ParamArrays, ::testing::ValuesIn(kWidePairs), pairName);

} // namespace
