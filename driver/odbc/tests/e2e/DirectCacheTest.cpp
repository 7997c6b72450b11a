// Information answers from the connect blocks, the GetData cache, bulk reading and
// deferred binding, with the relay counting what reaches the server.
#include "StatementFixture.h"

#include <cstring>
#include <string>

namespace {

constexpr SQLUSMALLINT kDeferredBind = 4286;
constexpr SQLUSMALLINT kBulkRead = 4287;

class Caches : public Statements {
protected:
    // The GetData cache and deferred binding alone: no bulk reading by default.
    std::string extraKeys() const override { return ";BulkRowset=0"; }
    // A table of n rows: id 1..n, name "name<id>", price id * 0.5.
    void rows(const char *name, int n) {
        table(name, "id INTEGER, name VARCHAR(50), price DOUBLE");
        run("BEGIN");
        for (int i = 1; i <= n; ++i) {
            const std::string insert = std::string("INSERT INTO ") + name + " VALUES(" + std::to_string(i) +
                                       ", 'name" + std::to_string(i) + "', " + std::to_string(i * 0.5) + ")";
            run(insert.c_str());
        }
        run("COMMIT");
    }
    void select(const char *name) {
        run((std::string("SELECT id, name, price FROM ") + name + " ORDER BY id").c_str());
    }
    // Reads the current row with SQLGetData per column and checks it is row `id`.
    void expectRowByGetData(int id) {
        SQLINTEGER got = 0;
        char name[51] = {};
        double price = 0;
        SQLLEN ind = 0;
        ASSERT_EQ(api.SQLGetData(s, 1, SQL_C_SLONG, &got, 0, &ind), SQL_SUCCESS) << stmtError().message;
        EXPECT_EQ(got, id);
        ASSERT_EQ(api.SQLGetData(s, 2, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
        EXPECT_EQ(std::string(name), "name" + std::to_string(id));
        EXPECT_EQ(ind, static_cast<SQLLEN>(std::strlen(name)));
        ASSERT_EQ(api.SQLGetData(s, 3, SQL_C_DOUBLE, &price, 0, &ind), SQL_SUCCESS);
        EXPECT_DOUBLE_EQ(price, id * 0.5);
    }
};

} // namespace

TEST_F(Caches, InformationFromTheConnectBlocks) {
    const long before = proxy->requests();
    SQLUSMALLINT txn = 99;
    SQLSMALLINT len = 0;
    EXPECT_EQ(api.SQLGetInfo(dbc, SQL_TXN_CAPABLE, &txn, sizeof txn, &len), SQL_SUCCESS);
    EXPECT_EQ(len, 2);
    EXPECT_NE(txn, 99);
    // The server is limited to 6 statements: the block says no more.
    SQLUINTEGER active = 0;
    EXPECT_EQ(api.SQLGetInfo(dbc, SQL_ACTIVE_STATEMENTS, &active, 4, &len), SQL_SUCCESS);
    EXPECT_EQ(len, 4);
    EXPECT_GE(active, 1u);
    EXPECT_LE(active, 6u);
    char yn[4] = {};
    EXPECT_EQ(api.SQLGetInfo(dbc, SQL_COLUMN_ALIAS, yn, sizeof yn, &len), SQL_SUCCESS);
    EXPECT_EQ(len, 1);
    EXPECT_TRUE(std::string(yn) == "Y" || std::string(yn) == "N") << yn;
    char quote[4] = {};
    EXPECT_EQ(api.SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &len), SQL_SUCCESS);
    EXPECT_EQ(std::string(quote), "\"");
    char name[16] = {};
    EXPECT_EQ(api.SQLGetInfo(dbc, SQL_DRIVER_NAME, name, 13, &len), SQL_SUCCESS);
    EXPECT_EQ(proxy->requests(), before) << "answered without a round trip";

    // A capacity that is neither 2 nor 4 goes to the server.
    char wide[8] = {};
    EXPECT_TRUE(api.SQLGetInfo(dbc, SQL_TXN_CAPABLE, wide, 8, &len) != SQL_INVALID_HANDLE);
    EXPECT_EQ(proxy->requests(), before + 1);
    // The back end is an ODBC 3 driver; this driver stays "02.50".
    char ver[8] = {};
    EXPECT_EQ(api.SQLGetInfo(dbc, SQL_DRIVER_ODBC_VER, ver, sizeof ver, &len), SQL_SUCCESS);
    EXPECT_STREQ(ver, "02.50");
    EXPECT_EQ(len, 5);
    SQLUSMALLINT supported = 0;
    EXPECT_EQ(api.SQLGetFunctions(dbc, SQL_API_SQLTABLES, &supported), SQL_SUCCESS);
    EXPECT_EQ(supported, SQL_TRUE);
    EXPECT_EQ(proxy->requests(), before + 2) << "only the server's version was asked";
}

TEST_F(Caches, GetDataCacheAnswersFromTheSecondRowOn) {
    rows("gdc", 4);
    select("gdc");
    long before = proxy->requests();
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    expectRowByGetData(1);
    EXPECT_EQ(proxy->requests(), before + 4) << "the first row learns: every call goes to the server";
    for (int id = 2; id <= 3; ++id) {
        before = proxy->requests();
        ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
        expectRowByGetData(id);
        EXPECT_EQ(proxy->requests(), before + 1) << "one fetch, values from the cache block";
    }
    // Another C type than learned goes to the server.
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    before = proxy->requests();
    char id[8] = {};
    SQLLEN ind = 0;
    ASSERT_EQ(api.SQLGetData(s, 1, SQL_C_CHAR, id, sizeof id, &ind), SQL_SUCCESS);
    EXPECT_STREQ(id, "4");
    EXPECT_EQ(proxy->requests(), before + 1);
    EXPECT_EQ(api.SQLFetch(s), SQL_NO_DATA_FOUND);
}

TEST_F(Caches, CachedValueComesInPiecesAndTheServerSendsWhatTheBlockLacks) {
    table("gdt", "name VARCHAR(50)");
    run("INSERT INTO gdt VALUES('abcdefghij')");
    run("INSERT INTO gdt VALUES('klmnopqrst')");
    run("INSERT INTO gdt VALUES('0123456789012345678901234567890123456789')");
    run("SELECT name FROM gdt ORDER BY name DESC");
    char buf[32] = {};
    SQLLEN ind = 0;
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    ASSERT_EQ(api.SQLGetData(s, 1, SQL_C_CHAR, buf, 20, &ind), SQL_SUCCESS); // learns 20 bytes
    EXPECT_STREQ(buf, "klmnopqrst");
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    const long before = proxy->requests();
    struct Piece {
        SQLRETURN rc;
        const char *text;
        SQLLEN indicator;
    } pieces[] = {{SQL_SUCCESS_WITH_INFO, "abcd", 10}, {SQL_SUCCESS_WITH_INFO, "efgh", 6}, {SQL_SUCCESS, "ij", 2}};
    for (const Piece &p : pieces) {
        char small[5] = {};
        EXPECT_EQ(api.SQLGetData(s, 1, SQL_C_CHAR, small, sizeof small, &ind), p.rc) << p.text;
        EXPECT_STREQ(small, p.text);
        EXPECT_EQ(ind, p.indicator);
        if (p.rc == SQL_SUCCESS_WITH_INFO) {
            EXPECT_EQ(stmtError().state, "01004");
        }
    }
    EXPECT_EQ(api.SQLGetData(s, 1, SQL_C_CHAR, buf, sizeof buf, &ind), SQL_NO_DATA_FOUND) << "read whole";
    EXPECT_EQ(proxy->requests(), before) << "every piece from the cache block";

    // A value longer than the learned 20 bytes: 19 characters in the block, the rest
    // from the server, which stands right after them.
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    char part[32] = {};
    EXPECT_EQ(api.SQLGetData(s, 1, SQL_C_CHAR, part, sizeof part, &ind), SQL_SUCCESS_WITH_INFO);
    EXPECT_STREQ(part, "0123456789012345678");
    EXPECT_EQ(api.SQLGetData(s, 1, SQL_C_CHAR, part, sizeof part, &ind), SQL_SUCCESS) << stmtError().message;
    EXPECT_STREQ(part, "901234567890123456789");
    EXPECT_EQ(api.SQLFetch(s), SQL_NO_DATA_FOUND);
}

TEST_F(Caches, BulkReadingWithBoundColumns) {
    rows("bulkb", 250);
    ASSERT_EQ(api.SQLSetStmtOption(s, kBulkRead, 100), SQL_SUCCESS);
    select("bulkb");
    SQLINTEGER id = 0;
    char name[51] = {};
    double price = 0;
    SQLLEN idInd = 0, nameInd = 0, priceInd = 0;
    ASSERT_EQ(api.SQLBindCol(s, 1, SQL_C_SLONG, &id, 0, &idInd), SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindCol(s, 2, SQL_C_CHAR, name, sizeof name, &nameInd), SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindCol(s, 3, SQL_C_DOUBLE, &price, 0, &priceInd), SQL_SUCCESS);
    const long before = proxy->requests();
    int n = 0;
    SQLRETURN rc;
    while ((rc = api.SQLFetch(s)) == SQL_SUCCESS) {
        ++n;
        ASSERT_EQ(id, n);
        ASSERT_EQ(std::string(name), "name" + std::to_string(n));
        ASSERT_EQ(nameInd, static_cast<SQLLEN>(std::strlen(name)));
        ASSERT_DOUBLE_EQ(price, n * 0.5);
    }
    EXPECT_EQ(rc, SQL_NO_DATA_FOUND) << stmtError().message;
    EXPECT_EQ(n, 250);
    // Blocks of 100: three with rows, one that says there are none left.
    EXPECT_EQ(proxy->requests(), before + 4);
    // Positioned work is refused while bulk reading is on.
    EXPECT_EQ(api.SQLSetPos(s, 1, SQL_REFRESH, SQL_LOCK_NO_CHANGE), SQL_ERROR);
    // So is a column the blocks do not carry: the server is no longer on the row.
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindCol(s, 3, SQL_C_DOUBLE, nullptr, 0, nullptr), SQL_SUCCESS);
    select("bulkb");
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    EXPECT_EQ(id, 2);
    SQLLEN ind = 0;
    EXPECT_EQ(api.SQLGetData(s, 3, SQL_C_CHAR, name, sizeof name, &ind), SQL_ERROR);
    EXPECT_EQ(stmtError().state, "S1000");
}

TEST_F(Caches, BulkReadingAfterAFirstRowReadWithGetData) {
    rows("bulkg", 120);
    ASSERT_EQ(api.SQLSetStmtOption(s, kBulkRead, 50), SQL_SUCCESS);
    select("bulkg");
    const long before = proxy->requests();
    int n = 0;
    SQLRETURN rc;
    while ((rc = api.SQLFetch(s)) == SQL_SUCCESS) {
        ++n;
        expectRowByGetData(n);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(rc, SQL_NO_DATA_FOUND);
    EXPECT_EQ(n, 120);
    // The first row and its three SQLGetData calls, then blocks of 50 for the 119 others.
    EXPECT_EQ(proxy->requests(), before + 4 + 3 + 1);
}

TEST_F(Caches, BulkRowsGiveLongValuesWholeAndNoWrongRowForWhatTheBlockLacks) {
    rows("bulkcut", 10);
    ASSERT_EQ(api.SQLSetStmtOption(s, kBulkRead, 5), SQL_SUCCESS);
    select("bulkcut");
    char name[6] = {};
    SQLLEN ind = 0;
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    ASSERT_EQ(api.SQLGetData(s, 2, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
    EXPECT_STREQ(name, "name1");
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS); // from a block of learned columns
    ASSERT_EQ(api.SQLGetData(s, 2, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
    EXPECT_STREQ(name, "name2");
    for (int id = 3; id <= 10; ++id)
        ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    // "name10" does not fit the learned six bytes: the server read it whole for the
    // block, and it comes in pieces as from the data source.
    EXPECT_EQ(api.SQLGetData(s, 2, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS_WITH_INFO);
    EXPECT_STREQ(name, "name1");
    EXPECT_EQ(ind, 6);
    EXPECT_EQ(stmtError().state, "01004");
    EXPECT_EQ(api.SQLGetData(s, 2, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
    EXPECT_STREQ(name, "0");
    EXPECT_EQ(ind, 1);
    EXPECT_EQ(api.SQLGetData(s, 2, SQL_C_CHAR, name, sizeof name, &ind), SQL_NO_DATA_FOUND);
    // A column never read on the first row is not in the blocks: refused rather than
    // read from the row the server stands on.
    SQLINTEGER id = 0;
    EXPECT_EQ(api.SQLGetData(s, 1, SQL_C_SLONG, &id, 0, &ind), SQL_ERROR);
    EXPECT_EQ(api.SQLFetch(s), SQL_NO_DATA_FOUND);
}

TEST_F(Caches, DeferredBindingSendsOneBlockBeforeTheFetch) {
    rows("defer", 3);
    ASSERT_EQ(api.SQLSetStmtOption(s, kDeferredBind, 1), SQL_SUCCESS);
    select("defer");
    SQLINTEGER id = 0;
    char name[51] = {};
    double price = 0;
    SQLLEN idInd = 0, nameInd = 0, priceInd = 0;
    long before = proxy->requests();
    ASSERT_EQ(api.SQLBindCol(s, 1, SQL_C_SLONG, &id, 0, &idInd), SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindCol(s, 2, SQL_C_CHAR, name, sizeof name, &nameInd), SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindCol(s, 3, SQL_C_DOUBLE, &price, 0, &priceInd), SQL_SUCCESS);
    EXPECT_EQ(proxy->requests(), before) << "bindings are kept locally";
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS) << stmtError().message;
    EXPECT_EQ(proxy->requests(), before + 2) << "one bind block, one fetch";
    EXPECT_EQ(id, 1);
    EXPECT_STREQ(name, "name1");
    EXPECT_DOUBLE_EQ(price, 0.5);
    before = proxy->requests();
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    EXPECT_EQ(proxy->requests(), before + 1);
    EXPECT_EQ(id, 2);
}

TEST_F(Caches, CatalogCallsReturnRows) {
    table("cat_items", "id INTEGER PRIMARY KEY, title VARCHAR(40)");
    ASSERT_EQ(api.SQLTables(s, nullptr, 0, nullptr, 0, sql("cat_items"), SQL_NTS, nullptr, 0), SQL_SUCCESS);
    char name[64] = {};
    SQLLEN ind = 0;
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    ASSERT_EQ(api.SQLGetData(s, 3, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
    EXPECT_STREQ(name, "cat_items");
    EXPECT_EQ(api.SQLFetch(s), SQL_NO_DATA_FOUND);
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);
    ASSERT_EQ(api.SQLColumns(s, nullptr, 0, nullptr, 0, sql("cat_items"), SQL_NTS, nullptr, 0), SQL_SUCCESS);
    std::string columns;
    while (api.SQLFetch(s) == SQL_SUCCESS) {
        ASSERT_EQ(api.SQLGetData(s, 4, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
        columns += std::string(name) + ",";
    }
    EXPECT_EQ(columns, "id,title,");
}

namespace {

class BulkKey : public Caches {
protected:
    std::string extraKeys() const override { return ";BulkRowset=40"; }
};

} // namespace

TEST_F(BulkKey, EveryStatementReadsInBlocks) {
    SQLULEN bulk = 0;
    ASSERT_EQ(api.SQLGetStmtOption(s, kBulkRead, &bulk), SQL_SUCCESS);
    EXPECT_EQ(bulk, 40u);
    rows("keyed", 100);
    select("keyed");
    const long before = proxy->requests();
    int n = 0;
    while (api.SQLFetch(s) == SQL_SUCCESS) {
        ++n;
        expectRowByGetData(n);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(n, 100);
    EXPECT_EQ(proxy->requests(), before + 4 + 3 + 1);
}

TEST_F(BulkKey, StepsAsideForRowsetsAndPositionedWork) {
    rows("aside", 5);
    select("aside");
    SQLULEN fetched = 0;
    SQLUSMALLINT status[1] = {};
    SQLINTEGER id = 0;
    SQLLEN ind = 0;
    ASSERT_EQ(api.SQLBindCol(s, 1, SQL_C_SLONG, &id, 0, &ind), SQL_SUCCESS);
    // The next row of a one-row rowset comes from the blocks.
    ASSERT_EQ(api.SQLExtendedFetch(s, SQL_FETCH_NEXT, 0, &fetched, status), SQL_SUCCESS) << stmtError().message;
    EXPECT_EQ(id, 1);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(status[0], SQL_ROW_SUCCESS);
    SQLULEN bulk = 9;
    ASSERT_EQ(api.SQLGetStmtOption(s, kBulkRead, &bulk), SQL_SUCCESS);
    EXPECT_EQ(bulk, 40u);
    // So does every row of a result read with SQLGetData after SQLExtendedFetch alone.
    SQLHSTMT reader = newStatement();
    ASSERT_EQ(exec(reader, "SELECT id FROM aside ORDER BY id"), SQL_SUCCESS);
    for (SQLINTEGER expected = 1; expected <= 5; ++expected) {
        ASSERT_EQ(api.SQLExtendedFetch(reader, SQL_FETCH_NEXT, 0, &fetched, status), SQL_SUCCESS);
        ASSERT_EQ(api.SQLGetData(reader, 1, SQL_C_SLONG, &id, 0, &ind), SQL_SUCCESS);
        EXPECT_EQ(id, expected);
    }
    EXPECT_EQ(api.SQLExtendedFetch(reader, SQL_FETCH_NEXT, 0, &fetched, status), SQL_NO_DATA_FOUND);
    ASSERT_EQ(api.SQLGetStmtOption(reader, kBulkRead, &bulk), SQL_SUCCESS);
    EXPECT_EQ(bulk, 40u);
    api.SQLFreeStmt(reader, SQL_DROP);
    // Any other fetch direction, a scrolling cursor or a rowset: the statement is left to
    // the data source's own cursor. Another statement of the connection keeps the key.
    struct Case {
        const char *what;
        SQLUSMALLINT option;
        SQLULEN value;
    } cases[] = {{"static cursor", SQL_CURSOR_TYPE, SQL_CURSOR_STATIC},
                 {"keyset cursor", SQL_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN},
                 {"locking", SQL_CONCURRENCY, SQL_CONCUR_LOCK},
                 {"rowset", SQL_ROWSET_SIZE, 3}};
    for (const Case &c : cases) {
        SQLHSTMT other = newStatement();
        api.SQLSetStmtOption(other, c.option, c.value);
        ASSERT_EQ(api.SQLGetStmtOption(other, kBulkRead, &bulk), SQL_SUCCESS);
        EXPECT_EQ(bulk, 0u) << c.what;
        api.SQLFreeStmt(other, SQL_DROP);
    }
    SQLHSTMT other = newStatement();
    ASSERT_EQ(exec(other, "SELECT id FROM aside"), SQL_SUCCESS);
    EXPECT_NE(api.SQLExtendedFetch(other, SQL_FETCH_FIRST, 0, &fetched, status), SQL_ERROR);
    ASSERT_EQ(api.SQLGetStmtOption(other, kBulkRead, &bulk), SQL_SUCCESS);
    EXPECT_EQ(bulk, 0u);
    api.SQLFreeStmt(other, SQL_DROP);
    other = newStatement();
    ASSERT_EQ(api.SQLGetStmtOption(other, kBulkRead, &bulk), SQL_SUCCESS);
    EXPECT_EQ(bulk, 40u);
    api.SQLFreeStmt(other, SQL_DROP);
}

namespace {

// A data source that allows GetData caching of result sets but not of catalog results.
class NoDictionaryCache : public Caches {
protected:
    std::string extraKeys() const override { return ";QNETDD=0;BulkRowset=0"; }
};

} // namespace

TEST_F(NoDictionaryCache, CatalogResultsAreNotCached) {
    table("dict_a", "id INTEGER");
    table("dict_b", "id INTEGER");
    char name[64] = {};
    SQLLEN ind = 0;
    ASSERT_EQ(api.SQLTables(s, nullptr, 0, nullptr, 0, sql("dict_%"), SQL_NTS, nullptr, 0), SQL_SUCCESS);
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    ASSERT_EQ(api.SQLGetData(s, 3, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    long before = proxy->requests();
    ASSERT_EQ(api.SQLGetData(s, 3, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
    EXPECT_STREQ(name, "dict_b");
    EXPECT_EQ(proxy->requests(), before + 1) << "a catalog value comes from the server";
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);

    // Result sets of statements are still cached.
    run("SELECT name FROM sqlite_master WHERE name LIKE 'dict_%' ORDER BY name");
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    ASSERT_EQ(api.SQLGetData(s, 1, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    before = proxy->requests();
    ASSERT_EQ(api.SQLGetData(s, 1, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
    EXPECT_STREQ(name, "dict_b");
    EXPECT_EQ(proxy->requests(), before);
}
