// Fetching and statement options through unixODBC.
#include "ClientFixture.h"

#include <cstring>

namespace {

class Fetch2 : public Client2 {
protected:
    void SetUp() override {
        Client2::SetUp();
        table("cf_rows", "n INTEGER");
        run("INSERT INTO cf_rows VALUES(1),(2),(3),(4),(5),(6),(7)");
    }
};

class Fetch3 : public Client {
protected:
    void SetUp() override {
        Client::SetUp();
        table("cf_rows3", "n INTEGER");
        run("INSERT INTO cf_rows3 VALUES(1),(2),(3),(4),(5),(6),(7)");
    }
};

} // namespace

// An application may mix SQLFetch and SQLFetchScroll on one result set, as it can
// against the data source directly; the driver manager hands the second to the
// driver's SQLExtendedFetch.
TEST_F(Fetch3, FetchThenFetchScrollOnOneResultSet) {
    SQLINTEGER n = 0;
    SQLLEN ind = 0;
    ASSERT_EQ(SQLBindCol(s, 1, SQL_C_SLONG, &n, 0, &ind), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT n FROM cf_rows3 ORDER BY n"))) << errors();
    ASSERT_EQ(SQLFetch(s), SQL_SUCCESS) << errors();
    EXPECT_EQ(n, 1);
    ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_NEXT, 0), SQL_SUCCESS) << errors();
    EXPECT_EQ(n, 2);
    ASSERT_EQ(SQLFetch(s), SQL_SUCCESS) << errors();
    EXPECT_EQ(n, 3);
    ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_NEXT, 0), SQL_SUCCESS) << errors();
    EXPECT_EQ(n, 4);
}

// A rowset of SQL_ROWSET_SIZE rows through SQLExtendedFetch, with the row status of a
// short last rowset.
TEST_F(Fetch2, ExtendedFetchRowsets) {
    ASSERT_EQ(SQLSetStmtOption(s, SQL_ROWSET_SIZE, 3), SQL_SUCCESS) << errors();
    SQLINTEGER n[3] = {};
    SQLLEN ind[3] = {};
    ASSERT_EQ(SQLBindCol(s, 1, SQL_C_SLONG, n, 0, ind), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT n FROM cf_rows ORDER BY n"))) << errors();
    SQLULEN fetched = 0;
    SQLUSMALLINT status[3] = {};
    int seen = 0;
    SQLRETURN rc;
    while ((rc = SQLExtendedFetch(s, SQL_FETCH_NEXT, 0, &fetched, status)) == SQL_SUCCESS) {
        for (SQLULEN i = 0; i < fetched; ++i)
            EXPECT_EQ(n[i], ++seen);
        if (fetched < 3) {
            EXPECT_EQ(status[fetched], SQL_ROW_NOROW);
        }
    }
    EXPECT_EQ(rc, SQL_NO_DATA) << errors();
    EXPECT_EQ(seen, 7);
}

// An ODBC 3 application asking for an array of rows gets it from SQLFetch.
TEST_F(Fetch3, RowArraySizeGivesWholeRowsetsToSqlFetch) {
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(s, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(4), 0)))
        << errors();
    SQLINTEGER n[4] = {};
    SQLLEN ind[4] = {};
    ASSERT_EQ(SQLBindCol(s, 1, SQL_C_SLONG, n, 0, ind), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT n FROM cf_rows3 ORDER BY n"))) << errors();
    ASSERT_EQ(SQLFetch(s), SQL_SUCCESS) << errors();
    EXPECT_EQ(n[0], 1);
    EXPECT_EQ(n[3], 4);
    ASSERT_EQ(SQLFetch(s), SQL_SUCCESS) << errors();
    EXPECT_EQ(n[0], 5);
    EXPECT_EQ(n[2], 7);
    EXPECT_EQ(SQLFetch(s), SQL_NO_DATA);
}

// SQLFetchScroll of an ODBC 3 application, with its rows-fetched and status areas.
TEST_F(Fetch3, FetchScrollFillsRowsFetchedAndStatus) {
    SQLULEN fetched = 0;
    SQLUSMALLINT status[4] = {};
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(s, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(4), 0)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(s, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(s, SQL_ATTR_ROW_STATUS_PTR, status, 0)));
    SQLINTEGER n[4] = {};
    SQLLEN ind[4] = {};
    ASSERT_EQ(SQLBindCol(s, 1, SQL_C_SLONG, n, 0, ind), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT n FROM cf_rows3 ORDER BY n"))) << errors();
    ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_NEXT, 0), SQL_SUCCESS) << errors();
    EXPECT_EQ(fetched, 4u);
    ASSERT_EQ(SQLFetchScroll(s, SQL_FETCH_NEXT, 0), SQL_SUCCESS) << errors();
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(n[2], 7);
    EXPECT_EQ(status[2], SQL_ROW_SUCCESS);
    EXPECT_EQ(status[3], SQL_ROW_NOROW);
}
