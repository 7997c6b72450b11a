// Bulk reading as applications meet it: after a full block the driver asks for the next
// one at once. Whatever the application does before it reads on, its rows come in
// order, none twice or lost, and nothing waits for a reply that will not come.
#include "ClientFixture.h"
#include "Proxy.h"

#include <vector>

namespace {

constexpr int kRows = 30;

int fixturePort() {
    std::ifstream in(std::string(std::getenv("ODBCSYSINI")) + "/port");
    int port = 0;
    in >> port;
    return port;
}

class Bulk : public Client {
protected:
    std::string connectionString() const override { return "DSN=quill;BulkRowset=4"; }
    void SetUp() override {
        Client::SetUp();
        table("bulk_seq", "id INTEGER");
        run("INSERT INTO bulk_seq WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kRows) + ") SELECT i FROM n");
    }
    void open(SQLHSTMT h, const char *order) {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(h, sqlText((std::string("SELECT id FROM bulk_seq ORDER BY id ") + order).c_str()), SQL_NTS)))
            << diagnostics(SQL_HANDLE_STMT, h);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(h, 1, SQL_C_SLONG, &id, 0, &indicator)));
    }
    SQLINTEGER id = 0;
    SQLLEN indicator = 0;
};

TEST_F(Bulk, RowsKeepTheirOrderWhileOtherRequestsGoFirst) {
    SQLHSTMT other = SQL_NULL_HSTMT;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &other)));
    open(s, "");
    std::vector<SQLINTEGER> seen;
    for (SQLRETURN rc; (rc = SQLFetch(s)) != SQL_NO_DATA;) {
        ASSERT_EQ(rc, SQL_SUCCESS) << errors();
        seen.push_back(id);
        // Between rows: another statement's whole query, a call on this statement that
        // reaches the server, and one on the connection.
        if (id % 3 == 0) {
            ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(other, sqlText("SELECT COUNT(*) FROM bulk_seq"), SQL_NTS)));
            SQLINTEGER count = 0;
            ASSERT_EQ(SQLFetch(other), SQL_SUCCESS);
            SQLGetData(other, 1, SQL_C_SLONG, &count, 0, nullptr);
            EXPECT_EQ(count, kRows);
            SQLFreeStmt(other, SQL_CLOSE);
        }
        if (id % 4 == 1) {
            SQLSMALLINT columns = 0;
            EXPECT_TRUE(SQL_SUCCEEDED(SQLNumResultCols(s, &columns)));
            EXPECT_EQ(columns, 1);
        }
        if (id % 5 == 2) {
            SQLUINTEGER commit = 0;
            EXPECT_TRUE(SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &commit, 0, nullptr)));
        }
    }
    std::vector<SQLINTEGER> expected;
    for (int i = 1; i <= kRows; ++i)
        expected.push_back(i);
    EXPECT_EQ(seen, expected);
    SQLFreeHandle(SQL_HANDLE_STMT, other);
}

TEST_F(Bulk, BindingMovedBetweenRowsIsServedAndANewOneRefused) {
    // Applications that bind each row into the next element of their own array.
    SQLINTEGER ids[kRows] = {}, twice = 0;
    SQLLEN indicators[kRows] = {}, twiceIndicator = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT id, id * 2 FROM bulk_seq ORDER BY id")));
    int row = 0;
    for (; row < kRows; ++row) {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(s, 1, SQL_C_SLONG, &ids[row], 0, &indicators[row])));
        if (row == kRows / 2)
            break;
        ASSERT_EQ(SQLFetch(s), SQL_SUCCESS) << errors();
        EXPECT_EQ(ids[row], row + 1);
        EXPECT_EQ(indicators[row], SQLLEN(sizeof(SQLINTEGER)));
    }
    // A column bound only now, or bound with another type, was not read into the blocks:
    // the fetch is refused and the row stays where it was.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(s, 2, SQL_C_SLONG, &twice, 0, &twiceIndicator)));
    EXPECT_EQ(SQLFetch(s), SQL_ERROR);
    EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, s, true), "HY000 "); // S1000 as an ODBC 3 application sees it
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(s, 2, SQL_C_SLONG, nullptr, 0, nullptr)));
    char text[16] = {};
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(s, 1, SQL_C_CHAR, text, sizeof text, nullptr)));
    EXPECT_EQ(SQLFetch(s), SQL_ERROR);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(s, 1, SQL_C_SLONG, &ids[row], 0, &indicators[row])));
    for (; row < kRows; ++row) {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(s, 1, SQL_C_SLONG, &ids[row], 0, &indicators[row])));
        ASSERT_EQ(SQLFetch(s), SQL_SUCCESS) << errors();
        EXPECT_EQ(ids[row], row + 1);
    }
    EXPECT_EQ(SQLFetch(s), SQL_NO_DATA);
}

TEST_F(Bulk, EveryRowCutToItsBufferCarriesItsWarning) {
    char text[6] = {};
    SQLLEN length = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT 'item number ' || id FROM bulk_seq ORDER BY id")));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindCol(s, 1, SQL_C_CHAR, text, sizeof text, &length)));
    int rows = 0;
    for (SQLRETURN rc; (rc = SQLFetch(s)) != SQL_NO_DATA; ++rows) {
        ASSERT_EQ(rc, SQL_SUCCESS_WITH_INFO) << rows;
        EXPECT_EQ(std::string(text), "item ");
        EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, s, true), "01004 ") << "row " << rows + 1;
    }
    EXPECT_EQ(rows, kRows);
}

TEST_F(Bulk, ResultEndsWithTheNextBlockAskedFor) {
    struct Case {
        const char *what;
        void (*end)(SQLHDBC, SQLHSTMT &);
    } cases[] = {
        {"closed", [](SQLHDBC, SQLHSTMT &h) { EXPECT_TRUE(SQL_SUCCEEDED(SQLFreeStmt(h, SQL_CLOSE))); }},
        {"cancelled", [](SQLHDBC, SQLHSTMT &h) {
             EXPECT_TRUE(SQL_SUCCEEDED(SQLCancel(h)));
             SQLFreeStmt(h, SQL_CLOSE);
         }},
        {"freed", [](SQLHDBC dbc, SQLHSTMT &h) {
             EXPECT_TRUE(SQL_SUCCEEDED(SQLFreeHandle(SQL_HANDLE_STMT, h)));
             ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h)));
         }},
    };
    for (const Case &c : cases) {
        open(s, "");
        for (int i = 1; i <= 5; ++i) {
            ASSERT_EQ(SQLFetch(s), SQL_SUCCESS) << c.what << "\n" << errors();
            EXPECT_EQ(id, i) << c.what;
        }
        c.end(dbc, s);
        open(s, "DESC");
        for (int i = kRows; i > kRows - 6; --i) {
            ASSERT_EQ(SQLFetch(s), SQL_SUCCESS) << c.what << "\n" << errors();
            EXPECT_EQ(id, i) << c.what;
        }
        SQLFreeStmt(s, SQL_CLOSE);
        SQLFreeStmt(s, SQL_UNBIND);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM bulk_seq"), std::to_string(kRows)) << c.what;
    }
}

TEST_F(Bulk, LostConnectionWithABlockAskedFor) {
    Proxy relay(fixturePort());
    SQLHDBC lost = SQL_NULL_HDBC;
    SQLHSTMT h = SQL_NULL_HSTMT;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &lost)));
    const std::string in = "DSN=quill;BulkRowset=4;QNETPORT=" + std::to_string(relay.port());
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLDriverConnect(lost, nullptr, sqlText(in.c_str()), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        << diagnostics(SQL_HANDLE_DBC, lost);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, lost, &h)));
    open(h, "");
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS) << diagnostics(SQL_HANDLE_STMT, h);
    relay.resetAll();
    // The rows of the blocks that arrived are served; then the lost connection shows.
    SQLRETURN rc = SQL_SUCCESS;
    int rows = 1;
    while ((rc = SQLFetch(h)) == SQL_SUCCESS)
        ++rows;
    EXPECT_EQ(rc, SQL_ERROR);
    EXPECT_TRUE(rows == 4 || rows == 8) << rows; // the block asked for may have come before the loss
    EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, h, true).substr(0, 5), "08S01");
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    SQLDisconnect(lost);
    SQLFreeHandle(SQL_HANDLE_DBC, lost);
}

} // namespace
