// How many rows of a parameter array go in one request when the whole array does not fit.
#include "driver/odbc/ParamArrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace qn::odbc;

namespace {

// An integer and a text column of `rows` rows bound column-wise, each text `textLength`
// characters long in a buffer of 8,000 bytes (as pyodbc binds).
struct Array {
    std::vector<SQLINTEGER> ns;
    std::vector<SQLLEN> nInd, tInd;
    std::vector<char> ts;
    Statement stmt;

    Array(SQLULEN rows, std::size_t textLength) : ns(rows), nInd(rows, 0), tInd(rows), ts(rows * 8000, 0) {
        stmt.paramSetSize = rows;
        stmt.params.resize(3);
        for (SQLULEN r = 0; r < rows; ++r) {
            std::fill_n(&ts[r * 8000], textLength, 'x');
            tInd[r] = SQL_NTS;
        }
        bind(1, ns.data(), 4, nInd.data(), SQL_C_SLONG);
        bind(2, ts.data(), 8000, tInd.data(), SQL_C_CHAR);
    }
    void bind(std::size_t pos, void *data, SQLLEN length, SQLLEN *indicator, SQLSMALLINT cType) {
        Binding &b = stmt.params[pos];
        b.data = data;
        b.length = length;
        b.indicator = indicator;
        b.usable = true;
        b.cType = cType;
        b.parameter = true;
    }
};

TEST(ParamArrays, RowsPerMessage) {
    struct Case {
        const char *name;
        SQLULEN rows;
        std::size_t textLength;
        std::uint32_t maxSize;
        SQLULEN expected;
    };
    // A row costs 4 + 4 (the integer) and 4 + the longest text with its terminator; the
    // rest is 256 bytes and 64 for each parameter.
    const Case cases[] = {
        {"all rows fit", 1000, 10, 1 << 20, 0},
        {"one row never splits", 1, 7000, 1024, 0},
        {"whole hundreds of 63-byte rows", 20000, 50, 1 << 20, 16600},
        {"fewer than a hundred rows a part", 1000, 4000, 64 * 1024, 16},
        {"no room beside the rest", 1000, 10, 300, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Array a(c.rows, c.textLength);
        const SQLULEN part = rowsPerMessage(a.stmt, SIZE_MAX, 256, c.maxSize);
        EXPECT_EQ(part, c.expected);
    }
}

TEST(ParamArrays, ValuesSentAtExecutionKeepTheArrayWhole) {
    Array a(20000, 50);
    a.tInd[12345] = SQL_DATA_AT_EXEC;
    EXPECT_EQ(rowsPerMessage(a.stmt, SIZE_MAX, 256, 1 << 20), 0u);
}

// A part that starts further on reads its rows from there, bound either way.
TEST(ParamArrays, APartGathersItsOwnRows) {
    Array a(500, 5);
    for (SQLULEN r = 0; r < 500; ++r)
        a.ns[r] = static_cast<SQLINTEGER>(r * 3);
    a.stmt.paramSetSize = 1;
    a.stmt.paramFirstRow = 321;
    ColumnWiseParams copies;
    ASSERT_TRUE(gatherParams(a.stmt, SIZE_MAX, copies));
    SQLINTEGER n = 0;
    std::memcpy(&n, copies.table[1].data, sizeof n);
    EXPECT_EQ(n, 963);
}

} // namespace
