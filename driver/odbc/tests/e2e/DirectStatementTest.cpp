// Statements through the driver called directly, with a relay that counts requests.
#include "StatementFixture.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>


// After one execute, the column count, SQLDescribeCol and the type, count and name attributes are
// all answered from what the driver already holds, and the relay's request counter proves it; a
// name buffer too small and an uncached attribute each cost exactly one request.
TEST_F(Statements, DescribeCacheAnswersWithoutRoundTrip) {
    table("dc", "id INTEGER, name VARCHAR(50), price DOUBLE");
    run("INSERT INTO dc VALUES(1, 'pen', 1.5)");
    ASSERT_EQ(api.SQLPrepare(s, sql("SELECT id, name, price FROM dc"), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(api.SQLExecute(s), SQL_SUCCESS);
    // The baseline is taken after SQLExecute, so only the describe calls below are counted.
    const long before = proxy->requests();

    SQLSMALLINT count = 0;
    EXPECT_EQ(api.SQLNumResultCols(s, &count), SQL_SUCCESS);
    EXPECT_EQ(count, 3);
    SQLCHAR name[64] = {};
    SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
    SQLULEN precision = 0;
    EXPECT_EQ(api.SQLDescribeCol(s, 2, name, sizeof name, &nameLen, &type, &precision, &scale, &nullable),
              SQL_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char *>(name), "name");
    EXPECT_EQ(nameLen, 4);
    EXPECT_EQ(type, SQL_VARCHAR);
    EXPECT_EQ(precision, 50u);
    SQLLEN number = 0;
    EXPECT_EQ(api.SQLColAttributes(s, 1, SQL_COLUMN_TYPE, nullptr, 0, nullptr, &number), SQL_SUCCESS);
    EXPECT_EQ(number, SQL_INTEGER);
    EXPECT_EQ(api.SQLColAttributes(s, 1, SQL_COLUMN_COUNT, nullptr, 0, nullptr, &number), SQL_SUCCESS);
    EXPECT_EQ(number, 3);
    char text[32] = {};
    SQLSMALLINT textLen = 0;
    EXPECT_EQ(api.SQLColAttributes(s, 3, SQL_COLUMN_NAME, text, sizeof text, &textLen, nullptr), SQL_SUCCESS);
    EXPECT_STREQ(text, "price");
    // No diagnostic is left after these successful calls, and asking for it costs no request
    // either.
    EXPECT_EQ(stmtError().rc, SQL_NO_DATA_FOUND);
    EXPECT_EQ(proxy->requests(), before) << "answered from the describe cache";

    // A name buffer too short for the name goes to the server.
    SQLCHAR shortName[3] = {};
    // With 3 bytes the driver returns "na" plus a terminator, reports the full length 4 and
    // answers SQL_SUCCESS_WITH_INFO for the truncation.
    EXPECT_EQ(api.SQLDescribeCol(s, 2, shortName, sizeof shortName, &nameLen, nullptr, nullptr, nullptr, nullptr),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_STREQ(reinterpret_cast<char *>(shortName), "na");
    EXPECT_EQ(nameLen, 4);
    EXPECT_EQ(proxy->requests(), before + 1);
    // Another descriptor type goes to the server too.
    EXPECT_EQ(api.SQLColAttributes(s, 2, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &number), SQL_SUCCESS);
    EXPECT_EQ(proxy->requests(), before + 2);
}

// Parameters are bound once to fixed variables and only their contents change before each
// SQLExecute, so the driver must read the buffers at execute time, not at bind time.
TEST_F(Statements, BoundFetchAndGetData) {
    table("bf", "id INTEGER, name VARCHAR(50), price DOUBLE");
    ASSERT_EQ(api.SQLPrepare(s, sql("INSERT INTO bf VALUES(?, ?, ?)"), SQL_NTS), SQL_SUCCESS);
    SQLINTEGER id = 0;
    char name[51] = {};
    double price = 0;
    SQLLEN idInd = 0, nameInd = SQL_NTS, priceInd = 0;
    ASSERT_EQ(api.SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &id, 0, &idInd),
              SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 50, 0, name, sizeof name,
                                   &nameInd),
              SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindParameter(s, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &price, 0, &priceInd),
              SQL_SUCCESS);
    const struct Row {
        int id;
        const char *name; // null: SQL NULL
        double price;
    } rows[] = {{1, "pen", 1.5}, {2, nullptr, 2.25}, {3, "", 0}, {4, "a longer name with spaces", -7.125}};
    for (const Row &r : rows) {
        id = r.id;
        price = r.price;
        // SQL_NULL_DATA sends NULL whatever the buffer holds; strcpy still writes "" so the buffer
        // is a valid string in both cases.
        nameInd = r.name ? SQL_NTS : SQL_NULL_DATA;
        std::strcpy(name, r.name ? r.name : "");
        ASSERT_EQ(api.SQLExecute(s), SQL_SUCCESS) << stmtError().message;
    }
    // Drops the three parameter bindings before the same handle runs a SELECT without markers.
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_RESET_PARAMS), SQL_SUCCESS);

    ASSERT_EQ(exec(s, "SELECT id, name, price FROM bf ORDER BY id"), SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindCol(s, 1, SQL_C_SLONG, &id, 0, &idInd), SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindCol(s, 2, SQL_C_CHAR, name, sizeof name, &nameInd), SQL_SUCCESS);
    // SQL_C_DEFAULT on a DOUBLE column yields a C double, so it can land in price directly.
    ASSERT_EQ(api.SQLBindCol(s, 3, SQL_C_DEFAULT, &price, 0, &priceInd), SQL_SUCCESS);
    for (const Row &r : rows) {
        // Filling the buffer with 'x' makes a missing terminator or a stale value fail the string
        // comparison.
        std::memset(name, 'x', sizeof name);
        ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS) << stmtError().message;
        EXPECT_EQ(id, r.id);
        if (r.name) {
            EXPECT_STREQ(name, r.name);
            // The indicator holds the byte length without terminator: "pen" gives 3 and the empty
            // name gives 0, which keeps it apart from SQL_NULL_DATA.
            EXPECT_EQ(nameInd, static_cast<SQLLEN>(std::strlen(r.name)));
        } else {
            EXPECT_EQ(nameInd, SQL_NULL_DATA);
        }
        EXPECT_DOUBLE_EQ(price, r.price);
    }
    EXPECT_EQ(api.SQLFetch(s), SQL_NO_DATA_FOUND);
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);
    // The cursor is closed and the columns unbound so the third pass reads through SQLGetData only
    // and the bound variables are no longer written.
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_UNBIND), SQL_SUCCESS);

    ASSERT_EQ(exec(s, "SELECT id, name, price FROM bf ORDER BY id"), SQL_SUCCESS);
    for (const Row &r : rows) {
        ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
        SQLINTEGER gotId = 0;
        char gotName[51];
        std::memset(gotName, 'x', sizeof gotName);
        double gotPrice = 0;
        SQLLEN ind = 0;
        EXPECT_EQ(api.SQLGetData(s, 1, SQL_C_SLONG, &gotId, 0, &ind), SQL_SUCCESS);
        EXPECT_EQ(gotId, r.id);
        EXPECT_EQ(api.SQLGetData(s, 2, SQL_C_CHAR, gotName, sizeof gotName, &ind), SQL_SUCCESS);
        if (r.name) {
            EXPECT_STREQ(gotName, r.name);
        } else {
            EXPECT_EQ(ind, SQL_NULL_DATA);
        }
        EXPECT_EQ(api.SQLGetData(s, 3, SQL_C_DEFAULT, &gotPrice, 0, &ind), SQL_SUCCESS);
        EXPECT_DOUBLE_EQ(gotPrice, r.price);
    }
    EXPECT_EQ(api.SQLFetch(s), SQL_NO_DATA_FOUND);
}

// Checks how null parameter buffers are handled: some calls are refused at bind time, one is
// downgraded, and one fails only at execute. The relay counter shows that every refusal happens
// without a request.
TEST_F(Statements, ParameterPointerRules) {
    table("pp", "a INTEGER, b VARCHAR(10)");
    ASSERT_EQ(api.SQLPrepare(s, sql("INSERT INTO pp VALUES(?, ?)"), SQL_NTS), SQL_SUCCESS);
    SQLLEN ind = 4;
    long before = proxy->requests();
    // An output parameter with no buffer is refused outright with 08S01.
    EXPECT_EQ(api.SQLBindParameter(s, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, nullptr, 0, &ind),
              SQL_ERROR);
    expectError(stmtError(), "08S01", 0, "An invalid, or too small pointer was provided for an output parameter. ");
    EXPECT_EQ(proxy->requests(), before) << "refused before any request";

    // Input/output with no buffer is accepted but downgraded to input only, with a 01000 warning.
    EXPECT_EQ(api.SQLBindParameter(s, 1, SQL_PARAM_INPUT_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, nullptr, 0, &ind),
              SQL_SUCCESS_WITH_INFO);
    expectError(stmtError(), "01000", 0,
                "Option changed. A parameter was changed to input only, the pointer provided was invalid, and "
                "unable to handle an output parameter.");

    // A parameter without a usable buffer needs a NULL or data-at-execution indicator.
    SQLLEN textInd = SQL_NTS;
    // The bind succeeds even though the buffer is null; the missing buffer is caught only when
    // SQLExecute would have to read it.
    ASSERT_EQ(api.SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, nullptr, 10, &textInd),
              SQL_SUCCESS);
    before = proxy->requests();
    EXPECT_EQ(api.SQLExecute(s), SQL_ERROR);
    expectError(stmtError(), "08S01", 0,
                "Attempted to retrieve data into an invalid bound parameter or column variable. ");
    EXPECT_EQ(proxy->requests(), before);

    // With both indicators set to SQL_NULL_DATA the null buffers are never read, so the row of two
    // NULLs is inserted and counted below.
    ind = SQL_NULL_DATA;
    textInd = SQL_NULL_DATA;
    EXPECT_EQ(api.SQLExecute(s), SQL_SUCCESS) << stmtError().message;
    SQLLEN rows = 0;
    EXPECT_EQ(api.SQLRowCount(s, &rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 1);
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_RESET_PARAMS), SQL_SUCCESS);
    ASSERT_EQ(exec(s, "SELECT COUNT(*) FROM pp WHERE a IS NULL AND b IS NULL"), SQL_SUCCESS);
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    SQLINTEGER n = 0;
    EXPECT_EQ(api.SQLGetData(s, 1, SQL_C_SLONG, &n, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(n, 1);
}

// SQL_DATA_AT_EXEC makes SQLExecute stop with SQL_NEED_DATA. SQLParamData then returns the bound
// buffer pointer as the token for the parameter. The SQLPutData chunks "hello " and "world" are
// joined into "hello world" when the final SQLParamData runs.
TEST_F(Statements, DataAtExecution) {
    table("dae", "a INTEGER, b VARCHAR(50)");
    ASSERT_EQ(api.SQLPrepare(s, sql("INSERT INTO dae VALUES(?, ?)"), SQL_NTS), SQL_SUCCESS);
    SQLINTEGER a = 7;
    char slot[64] = "slot";
    SQLLEN aInd = 0, bInd = SQL_DATA_AT_EXEC;
    ASSERT_EQ(api.SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &a, 0, &aInd),
              SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 50, 0, slot, sizeof slot, &bInd),
              SQL_SUCCESS);
    ASSERT_EQ(api.SQLExecute(s), SQL_NEED_DATA) << stmtError().message;
    SQLPOINTER which = nullptr;
    ASSERT_EQ(api.SQLParamData(s, &which), SQL_NEED_DATA) << stmtError().message;
    EXPECT_EQ(which, static_cast<SQLPOINTER>(slot));
    EXPECT_EQ(api.SQLPutData(s, sql("hello "), SQL_NTS), SQL_SUCCESS) << stmtError().message;
    const long before = proxy->requests();
    // A chunk of length 0 is refused with SQL_ERROR. It leaves no diagnostic record, sends no
    // request and keeps the chunk already sent, as the final value shows.
    EXPECT_EQ(api.SQLPutData(s, sql("x"), 0), SQL_ERROR);
    EXPECT_EQ(stmtError().rc, SQL_NO_DATA_FOUND);
    EXPECT_EQ(proxy->requests(), before) << "an empty chunk is refused without a request";
    // With an explicit length of 5 the chunk needs no terminator.
    EXPECT_EQ(api.SQLPutData(s, sql("world"), 5), SQL_SUCCESS); // no terminator in the last chunk
    EXPECT_EQ(api.SQLParamData(s, &which), SQL_SUCCESS) << stmtError().message;

    ASSERT_EQ(api.SQLFreeStmt(s, SQL_RESET_PARAMS), SQL_SUCCESS);
    ASSERT_EQ(exec(s, "SELECT b FROM dae WHERE a = 7"), SQL_SUCCESS);
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    char b[51] = {};
    EXPECT_EQ(api.SQLGetData(s, 1, SQL_C_CHAR, b, sizeof b, nullptr), SQL_SUCCESS);
    EXPECT_STREQ(b, "hello world");
}

// The value sent at execution is longer than the bound slot: the slot's size must not cut it.
TEST_F(Statements, DataAtExecutionLongerThanTheBoundSlot) {
    // The three chunks have 13, 14 and 12 characters, and the 8-byte slot is far shorter than
    // their total.
    const std::string value = "an auction lot described in forty chars";
    const std::string chunks[] = {value.substr(0, 13), value.substr(13, 14), value.substr(27)};
    // Each pass uses one of two indicators. The first is plain SQL_DATA_AT_EXEC. The second
    // announces the length: for the 39-character value, SQL_LEN_DATA_AT_EXEC gives -100 - 39 =
    // -139.
    const SQLLEN announced[] = {SQL_DATA_AT_EXEC, SQL_LEN_DATA_AT_EXEC(SQLLEN(value.size()))};
    table("daelong", "a INTEGER, b VARCHAR(60)");
    SQLINTEGER a = 0;
    char slot[8] = "slot";
    SQLLEN aInd = 0, bInd = 0;
    // Each pass prepares and binds again, and a becomes 1 and then 2, so the two rows can be told
    // apart.
    for (SQLLEN indicator : announced) {
        SCOPED_TRACE(indicator);
        ++a;
        bInd = indicator;
        ASSERT_EQ(api.SQLPrepare(s, sql("INSERT INTO daelong VALUES(?, ?)"), SQL_NTS), SQL_SUCCESS);
        ASSERT_EQ(api.SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &a, 0, &aInd),
                  SQL_SUCCESS);
        ASSERT_EQ(api.SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 60, 0, slot, sizeof slot,
                                       &bInd),
                  SQL_SUCCESS);
        ASSERT_EQ(api.SQLExecute(s), SQL_NEED_DATA) << stmtError().message;
        SQLPOINTER which = nullptr;
        ASSERT_EQ(api.SQLParamData(s, &which), SQL_NEED_DATA) << stmtError().message;
        EXPECT_EQ(which, static_cast<SQLPOINTER>(slot));
        for (const std::string &chunk : chunks)
            EXPECT_EQ(api.SQLPutData(s, sql(chunk.c_str()), SQLLEN(chunk.size())), SQL_SUCCESS)
                << stmtError().message;
        EXPECT_EQ(api.SQLParamData(s, &which), SQL_SUCCESS) << stmtError().message;
        // Resetting parameters and closing the cursor leaves the handle ready for the next pass's
        // SQLPrepare.
        ASSERT_EQ(api.SQLFreeStmt(s, SQL_RESET_PARAMS), SQL_SUCCESS);
        ASSERT_EQ(api.SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);
    }
    // The chunks were never copied into the client's slot.
    EXPECT_STREQ(slot, "slot") << "the client's slot is not written";

    ASSERT_EQ(exec(s, "SELECT a, b FROM daelong ORDER BY a"), SQL_SUCCESS);
    for (SQLINTEGER expected = 1; expected <= 2; ++expected) {
        ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
        SQLINTEGER got = 0;
        char b[61] = {};
        SQLLEN bLen = 0;
        EXPECT_EQ(api.SQLGetData(s, 1, SQL_C_SLONG, &got, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(api.SQLGetData(s, 2, SQL_C_CHAR, b, sizeof b, &bLen), SQL_SUCCESS);
        EXPECT_EQ(std::string(b), value) << expected;
        // The full length is reported, and b has room for all 60 characters of the column plus a
        // terminator.
        EXPECT_EQ(bLen, SQLLEN(value.size()));
    }
    EXPECT_EQ(api.SQLFetch(s), SQL_NO_DATA_FOUND);
}

// A failed SQLExecDirect costs one request. The first diagnostic fetch asks the server, and the
// second asks again and learns there are no more. From then on the driver answers
// SQL_NO_DATA_FOUND without a request.
TEST_F(Statements, ErrorSequenceAsksTheServerOnlyWhenNeeded) {
    const long start = proxy->requests();
    EXPECT_EQ(exec(s, "SELEC nonsense"), SQL_ERROR);
    EXPECT_EQ(proxy->requests(), start + 1);
    const Diag d = stmtError();
    EXPECT_EQ(d.rc, SQL_SUCCESS);
    EXPECT_EQ(d.state.size(), 5u);
    EXPECT_NE(d.message.find("syntax error"), std::string::npos) << d.message;
    EXPECT_EQ(proxy->requests(), start + 2);
    EXPECT_EQ(stmtError().rc, SQL_NO_DATA_FOUND); // asked again: the server has no more
    EXPECT_EQ(proxy->requests(), start + 3);
    EXPECT_EQ(stmtError().rc, SQL_NO_DATA_FOUND); // known to be empty now
    EXPECT_EQ(proxy->requests(), start + 3);

    // After a successful call, neither the statement nor the connection needs to ask the server
    // for diagnostics.
    run("SELECT 1");
    const long afterSuccess = proxy->requests();
    EXPECT_EQ(stmtError().rc, SQL_NO_DATA_FOUND);
    EXPECT_EQ(connError().rc, SQL_NO_DATA_FOUND);
    EXPECT_EQ(proxy->requests(), afterSuccess) << "a call that succeeded leaves nothing to ask";
}

TEST_F(Statements, SetPosRowChecks) {
    table("sp", "a INTEGER");
    run("INSERT INTO sp VALUES(1)");
    ASSERT_EQ(exec(s, "SELECT a FROM sp"), SQL_SUCCESS);
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    const long before = proxy->requests();
    for (SQLUSMALLINT op : {SQL_POSITION, SQL_REFRESH, SQL_UPDATE, SQL_DELETE, SQL_ADD}) {
        // Row 2 is refused for each of the five operations with S1C00 and native 21000, and the
        // counter check after the loop shows none of them reached the server.
        EXPECT_EQ(api.SQLSetPos(s, 2, op, SQL_LOCK_NO_CHANGE), SQL_ERROR) << op;
        expectError(stmtError(), "S1C00", 21000, kNotCapable);
    }
    EXPECT_EQ(proxy->requests(), before);
}

// The limit is reported at connection level with 08S01. Dropping one statement frees its place on
// the server, so the next allocation succeeds.
TEST_F(Statements, StatementLimitOfTheServer) {
    // The fixture's server allows 6 statements per connection; one is open already.
    std::vector<SQLHSTMT> extra;
    for (int i = 0; i < 5; ++i)
        extra.push_back(newStatement());
    SQLHSTMT over = nullptr;
    EXPECT_EQ(api.SQLAllocStmt(dbc, &over), SQL_ERROR);
    expectError(connError(), "08S01", 0,
                "Unable to allocate more statements, maximum number of statements per connection reached on the "
                "server.");
    ASSERT_EQ(api.SQLFreeStmt(extra.back(), SQL_DROP), SQL_SUCCESS);
    extra.pop_back();
    extra.push_back(newStatement());
    EXPECT_NE(extra.back(), nullptr);
    // The extra statements are dropped here because the fixture frees only s.
    for (SQLHSTMT h : extra)
        api.SQLFreeStmt(h, SQL_DROP);
}

// After the relay resets the session, the first call reports the reset with native 20020 or 20021,
// and either is accepted. Later statement and connection calls report the lost connection with
// native 0. Dropping the statement and disconnecting still succeed, and a new connect starts a
// fresh session.
TEST_F(Statements, ConnectionResetThenLost) {
    proxy->resetAll();
    EXPECT_EQ(exec(s, "SELECT 1"), SQL_ERROR);
    const Diag d = stmtError();
    EXPECT_EQ(d.state, "08S01");
    EXPECT_TRUE(d.native == 20020 || d.native == 20021) << d.native;
    EXPECT_EQ(d.message, kPrefix + "Communication error: The connection was refused. Check that the Quill Net "
                                   "Server is active, accepting connections, and of the correct version "
                                   "(WSAECONNRESET).");
    EXPECT_EQ(exec(s, "SELECT 1"), SQL_ERROR);
    expectError(stmtError(), "08S01", 0, kLost);
    SQLHSTMT another = nullptr;
    EXPECT_EQ(api.SQLAllocStmt(dbc, &another), SQL_ERROR);
    expectError(connError(), "08S01", 0, kLost);
    EXPECT_EQ(api.SQLFreeStmt(s, SQL_DROP), SQL_SUCCESS);
    // s is cleared because its handle was just dropped; it is given a new statement after
    // reconnecting.
    s = nullptr;
    EXPECT_EQ(api.SQLDisconnect(dbc), SQL_SUCCESS);
    // The next connect opens a new session.
    connectVia(proxy->port());
    s = newStatement();
    run("SELECT 1");
}

TEST_F(Statements, ThreadsShareOneConnectionSafely) {
    // Each thread has its own statement; the connection's lock keeps their requests
    // and replies from interleaving on the one session.
    constexpr int kThreads = 4, kRounds = 150;
    std::vector<SQLHSTMT> stmts;
    for (int t = 0; t < kThreads; ++t)
        stmts.push_back(newStatement());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Each query asks for a distinct number: thread 2, round 5 sends SELECT 2005.
                // Since there are fewer than 1000 rounds, no two threads share a value, so a reply
                // delivered to the wrong statement shows up as a mismatch.
                const int expected = t * 1000 + i;
                const std::string q = "SELECT " + std::to_string(expected);
                SQLINTEGER got = -1;
                if (exec(stmts[t], q) != SQL_SUCCESS || api.SQLFetch(stmts[t]) != SQL_SUCCESS ||
                    api.SQLGetData(stmts[t], 1, SQL_C_SLONG, &got, 0, nullptr) != SQL_SUCCESS ||
                    got != expected || api.SQLFreeStmt(stmts[t], SQL_CLOSE) != SQL_SUCCESS)
                    ++wrong;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    for (SQLHSTMT h : stmts)
        api.SQLFreeStmt(h, SQL_DROP);
}

TEST_F(Statements, ExtendedFetchParamsAndSmallCalls) {
    table("xf", "a INTEGER, b VARCHAR(10)");
    run("INSERT INTO xf VALUES(1, 'one')");
    run("INSERT INTO xf VALUES(2, 'two')");
    ASSERT_EQ(exec(s, "SELECT a, b FROM xf ORDER BY a"), SQL_SUCCESS);
    SQLINTEGER a = 0;
    SQLLEN aInd = 0;
    ASSERT_EQ(api.SQLBindCol(s, 1, SQL_C_SLONG, &a, 0, &aInd), SQL_SUCCESS);
    SQLULEN fetched = 0;
    // The status entry starts at 99 so the check below proves the driver wrote SQL_ROW_SUCCESS
    // into it.
    SQLUSMALLINT status[1] = {99};
    ASSERT_EQ(api.SQLExtendedFetch(s, SQL_FETCH_NEXT, 0, &fetched, status), SQL_SUCCESS) << stmtError().message;
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(status[0], SQL_ROW_SUCCESS);
    EXPECT_EQ(a, 1);
    ASSERT_EQ(api.SQLExtendedFetch(s, SQL_FETCH_NEXT, 0, &fetched, status), SQL_SUCCESS);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(api.SQLExtendedFetch(s, SQL_FETCH_NEXT, 0, &fetched, status), SQL_NO_DATA_FOUND);
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_UNBIND), SQL_SUCCESS);

    ASSERT_EQ(api.SQLPrepare(s, sql("SELECT b FROM xf WHERE a = ? OR a = ?"), SQL_NTS), SQL_SUCCESS);
    SQLSMALLINT params = 0;
    // The two markers are counted from the prepared text before any execute.
    EXPECT_EQ(api.SQLNumParams(s, &params), SQL_SUCCESS);
    EXPECT_EQ(params, 2);
    EXPECT_EQ(api.SQLMoreResults(s), SQL_NO_DATA_FOUND);

    // Statement options kept by the driver itself.
    SQLULEN value = 5;
    // Option 4286 returns the value just set.
    EXPECT_EQ(api.SQLSetStmtOption(s, 4286, 2), SQL_SUCCESS);
    EXPECT_EQ(api.SQLGetStmtOption(s, 4286, &value), SQL_SUCCESS);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(api.SQLGetStmtOption(s, 4287, &value), SQL_SUCCESS);
    EXPECT_EQ(value, 1000u); // no BulkRowset key: blocks of 1000 rows
    // SQL_BIND_TYPE 8 would ask for row-wise binding with an 8-byte row, and the driver answers
    // not capable.
    EXPECT_EQ(api.SQLSetStmtOption(s, SQL_BIND_TYPE, 8), SQL_ERROR);
    expectError(stmtError(), "S1C00", 21000, kNotCapable);
    EXPECT_EQ(api.SQLSetStmtOption(s, 4000, 1), SQL_ERROR);
    expectError(stmtError(), "S1C00", 21000, kNotCapable);
    EXPECT_EQ(api.SQLCancel(s), SQL_SUCCESS);
}

// SQLParamOptions with 3 makes one SQLExecute insert three rows and sets counter to 3. For the
// text column, BufferLength 10 is the stride between the elements of b, and the third element is
// sent as NULL.
TEST_F(Statements, ParameterArraysWithRowCounter) {
    table("pa", "a INTEGER, b VARCHAR(10)");
    ASSERT_EQ(api.SQLPrepare(s, sql("INSERT INTO pa VALUES(?, ?)"), SQL_NTS), SQL_SUCCESS);
    SQLINTEGER a[3] = {10, 20, 30};
    char b[3][10] = {"ten", "twenty", "thirty"};
    SQLLEN aInd[3] = {0, 0, 0}, bInd[3] = {SQL_NTS, SQL_NTS, SQL_NULL_DATA};
    SQLULEN counter = 0;
    ASSERT_EQ(api.SQLParamOptions(s, 3, &counter), SQL_SUCCESS) << stmtError().message;
    ASSERT_EQ(api.SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, a, 0, aInd),
              SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindParameter(s, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 9, 0, b, 10, bInd), SQL_SUCCESS);
    ASSERT_EQ(api.SQLExecute(s), SQL_SUCCESS) << stmtError().message;
    EXPECT_EQ(counter, 3u);
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_RESET_PARAMS), SQL_SUCCESS);
    // This returns the statement to single-row parameters with no counter before the SELECT runs.
    ASSERT_EQ(api.SQLParamOptions(s, 1, nullptr), SQL_SUCCESS);
    ASSERT_EQ(exec(s, "SELECT a, b FROM pa ORDER BY a"), SQL_SUCCESS);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
        SQLINTEGER gotA = 0;
        char gotB[10] = {};
        SQLLEN ind = 0;
        api.SQLGetData(s, 1, SQL_C_SLONG, &gotA, 0, nullptr);
        EXPECT_EQ(gotA, a[i]);
        api.SQLGetData(s, 2, SQL_C_CHAR, gotB, sizeof gotB, &ind);
        if (bInd[i] == SQL_NULL_DATA) {
            EXPECT_EQ(ind, SQL_NULL_DATA);
        } else {
            EXPECT_STREQ(gotB, b[i]);
        }
    }
}

TEST_F(Statements, WideCharactersPassThrough) {
    table("wc", "name VARCHAR(20)");
    // 0xE9 is é, so the stored UTF-8 bytes are 70 C3 A9 6E, as the hex check below confirms.
    SQLWCHAR in[] = {'p', 0xE9, 'n', 0}; // UTF-16 "pén"
    SQLLEN inInd = SQL_NTS;
    ASSERT_EQ(api.SQLPrepare(s, sql("INSERT INTO wc VALUES(?)"), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(api.SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 20, 0, in, sizeof in, &inInd),
              SQL_SUCCESS);
    ASSERT_EQ(api.SQLExecute(s), SQL_SUCCESS) << stmtError().message;
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_RESET_PARAMS), SQL_SUCCESS);
    ASSERT_EQ(exec(s, "SELECT name, hex(name) FROM wc"), SQL_SUCCESS);
    SQLWCHAR out[21] = {};
    SQLLEN outInd = 0;
    char hex[41] = {};
    ASSERT_EQ(api.SQLBindCol(s, 1, SQL_C_WCHAR, out, sizeof out, &outInd), SQL_SUCCESS) << stmtError().message;
    ASSERT_EQ(api.SQLBindCol(s, 2, SQL_C_CHAR, hex, sizeof hex, nullptr), SQL_SUCCESS);
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS) << stmtError().message;
    EXPECT_STREQ(hex, "70C3A96E"); // stored as UTF-8
    // 6 bytes is three characters of two bytes each, with the terminator not counted.
    EXPECT_EQ(outInd, 6);
    // The four elements compared include the terminator, so the value must come back exactly as it
    // was sent.
    EXPECT_EQ(std::vector<SQLWCHAR>(out, out + 4), std::vector<SQLWCHAR>(in, in + 4));
}

TEST_F(Statements, RowsetSetPosLimitsAndNativeSql) {
    table("rs", "a INTEGER");
    run("INSERT INTO rs VALUES(1)");
    run("INSERT INTO rs VALUES(2)");
    SQLCHAR native[64] = {};
    SQLINTEGER nativeLen = 0;
    // The SQL text comes back unchanged, with its length of 8 and no terminator counted.
    ASSERT_EQ(api.SQLNativeSql(dbc, sql("SELECT 1"), SQL_NTS, native, sizeof native, &nativeLen), SQL_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char *>(native), "SELECT 1");
    EXPECT_EQ(nativeLen, 8);
    const SQLRETURN rs = api.SQLSetStmtOption(s, SQL_ROWSET_SIZE, 2);
    // A driver may adjust the rowset size and answer SQL_SUCCESS_WITH_INFO, so both results are
    // accepted.
    ASSERT_TRUE(rs == SQL_SUCCESS || rs == SQL_SUCCESS_WITH_INFO) << stmtError().message;
    ASSERT_EQ(exec(s, "SELECT a FROM rs ORDER BY a"), SQL_SUCCESS);
    // Rowset of 2 plus the slot SQL_ADD reads its new row from.
    SQLINTEGER a[3] = {0, 0, 3};
    SQLLEN aInd[3] = {0, 0, 0};
    ASSERT_EQ(api.SQLBindCol(s, 1, SQL_C_SLONG, a, 0, aInd), SQL_SUCCESS);
    SQLULEN fetched = 0;
    SQLUSMALLINT status[2] = {};
    // One call fills a[0] and a[1] with the two rows and reports 2 fetched; a[2] keeps its 3.
    ASSERT_EQ(api.SQLExtendedFetch(s, SQL_FETCH_NEXT, 0, &fetched, status), SQL_SUCCESS) << stmtError().message;
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);
    const long before = proxy->requests();
    // Row 3 lies outside the two-row rowset for SQL_POSITION, and row 4 is past even the slot for
    // adding. Both are refused locally.
    EXPECT_EQ(api.SQLSetPos(s, 3, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_ERROR);
    expectError(stmtError(), "S1C00", 21000, kNotCapable);
    EXPECT_EQ(api.SQLSetPos(s, 4, SQL_ADD, SQL_LOCK_NO_CHANGE), SQL_ERROR);
    expectError(stmtError(), "S1C00", 21000, kNotCapable);
    EXPECT_EQ(proxy->requests(), before) << "refused locally";
    // Row 3 is the row after the rowset: adding it is allowed and goes to the server.
    api.SQLSetPos(s, 3, SQL_ADD, SQL_LOCK_NO_CHANGE);
    EXPECT_EQ(proxy->requests(), before + 1);
}

TEST_F(Statements, CatalogCallsDescribeTheirResults) {
    table("cat_items", "id INTEGER, label VARCHAR(20)");
    // This closes any cursor left on s before the catalog call reuses the handle.
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);
    auto text = [](const char *t) { return reinterpret_cast<SQLCHAR *>(const_cast<char *>(t)); };
    ASSERT_EQ(api.SQLColumns(s, nullptr, 0, nullptr, 0, text("cat_items"), SQL_NTS, nullptr, 0), SQL_SUCCESS)
        << stmtError().message;
    const long before = proxy->requests();
    SQLSMALLINT count = 0;
    // The catalog result is described without another request.
    EXPECT_EQ(api.SQLNumResultCols(s, &count), SQL_SUCCESS);
    EXPECT_GE(count, 4);
    EXPECT_EQ(proxy->requests(), before);
    std::vector<std::string> names;
    while (api.SQLFetch(s) == SQL_SUCCESS) {
        char name[64] = {};
        SQLLEN ind = 0;
        // Column 4 of the SQLColumns result is COLUMN_NAME, so the names come back in table order.
        ASSERT_EQ(api.SQLGetData(s, 4, SQL_C_CHAR, name, sizeof name, &ind), SQL_SUCCESS);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"id", "label"}));
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);

    ASSERT_EQ(api.SQLTables(s, nullptr, 0, nullptr, 0, text("cat_items"), SQL_NTS, nullptr, 0), SQL_SUCCESS);
    ASSERT_EQ(api.SQLFetch(s), SQL_SUCCESS);
    char table[64] = {};
    // Column 3 of the SQLTables result is TABLE_NAME, and only the one matching table is returned.
    ASSERT_EQ(api.SQLGetData(s, 3, SQL_C_CHAR, table, sizeof table, nullptr), SQL_SUCCESS);
    EXPECT_STREQ(table, "cat_items");
    EXPECT_EQ(api.SQLFetch(s), SQL_NO_DATA_FOUND);
    ASSERT_EQ(api.SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);

    ASSERT_EQ(api.SQLGetTypeInfo(s, SQL_ALL_TYPES), SQL_SUCCESS) << stmtError().message;
    int types = 0;
    while (api.SQLFetch(s) == SQL_SUCCESS)
        ++types;
    // Only a lower bound on the number of types is checked; their order and exact count are not.
    EXPECT_GT(types, 3);
}
