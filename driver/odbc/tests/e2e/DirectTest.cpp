// The driver called directly, against quillnet-server with a SQLite data source.
#include "DirectFixture.h"

#include <fstream>
#include <map>
#include <memory>
#include <vector>


// With the connection handle allocated but never connected, this test checks the diagnostic queue,
// message truncation and one SQLGetInfo answer, none of which reach a server.
TEST_F(Direct, ErrorRecordsWithoutServer) {
    // Every output pointer is null, and the environment has no record queued, so the expected
    // answer is SQL_NO_DATA_FOUND rather than a failure.
    EXPECT_EQ(api.SQLError(env, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr), SQL_NO_DATA_FOUND);
    SQLHSTMT s = nullptr;
    // A failed allocation must leave the caller's handle null, which the next line checks.
    EXPECT_EQ(api.SQLAllocStmt(dbc, &s), SQL_ERROR);
    EXPECT_EQ(s, nullptr);
    // The failure queues exactly one record: state 08S01, native 0, the lost-connection text.
    // Reading it removes it, so the following read finds the queue empty.
    expectError(connError(), "08S01", 0, kLost);
    EXPECT_EQ(connError().rc, SQL_NO_DATA_FOUND);

    // A short message buffer gets what fits, terminated.
    EXPECT_EQ(api.SQLAllocStmt(dbc, &s), SQL_ERROR);
    // The state buffer is 5 characters plus the terminator. The 10-byte message buffer is far
    // shorter than the full prefixed message.
    SQLCHAR state[6], message[10];
    SQLINTEGER native = -1;
    SQLSMALLINT len = 0;
    // Truncation still returns SQL_SUCCESS here, not SQL_SUCCESS_WITH_INFO.
    ASSERT_EQ(api.SQLError(env, dbc, nullptr, state, &native, message, sizeof message, &len), SQL_SUCCESS);
    // A 10-byte buffer keeps 9 characters of the driver's prefix plus the terminator.
    EXPECT_STREQ(reinterpret_cast<char *>(message), "[Harrow B");
    // The length reported is what was copied (9), not the full message length.
    EXPECT_EQ(len, 9);

    // SQL_DRIVER_ODBC_VER is answered on an unconnected handle.
    SQLCHAR ver[16] = {};
    SQLSMALLINT verLen = 0;
    EXPECT_EQ(api.SQLGetInfo(dbc, SQL_DRIVER_ODBC_VER, ver, sizeof ver, &verLen), SQL_SUCCESS);
    // "02.50" is five characters, so verLen is 5; the buffer is zero-filled, so an unterminated
    // write would still compare.
    EXPECT_STREQ(reinterpret_cast<char *>(ver), "02.50");
    EXPECT_EQ(verLen, 5);
}

// Each case is an option number, a value and the return code expected when it is set before any
// connection exists.
TEST_F(Direct, ConnectOptionsBeforeConnecting) {
    struct Case {
        SQLUSMALLINT option;
        SQLULEN value;
        SQLRETURN rc;
    } cases[] = {
        {4000, 1, SQL_ERROR},                            // unknown anywhere
        {SQL_BIND_TYPE, 1, SQL_ERROR},                   // row-wise binding
        {5002, 1, SQL_ERROR},                            // listed with a type that is neither
        {SQL_BIND_TYPE, 0, SQL_SUCCESS},
        {5000, reinterpret_cast<SQLULEN>("abc"), SQL_SUCCESS}, // STRING in QUILLNET.INI
        {5001, 7, SQL_SUCCESS},                          // DWORD in QUILLNET.INI
        {4286, 3, SQL_SUCCESS},
    };
    for (const Case &c : cases) {
        // Streaming the option number labels a failing case in the test output.
        EXPECT_EQ(api.SQLSetConnectOption(dbc, c.option, c.value), c.rc) << c.option;
        // Rejected options queue one S1C00 record with native 21000; accepted ones queue nothing
        // at all.
        if (c.rc == SQL_ERROR)
            expectError(connError(), "S1C00", 21000, kNotCapable);
        else
            EXPECT_EQ(connError().rc, SQL_NO_DATA_FOUND);
    }
    SQLULEN value = 0;
    // 4286 was stored before connecting, so reading it back gives the 3 set above.
    EXPECT_EQ(api.SQLGetConnectOption(dbc, 4286, &value), SQL_SUCCESS);
    EXPECT_EQ(value, 3u);
    // The unknown option fails on reading exactly as it did on setting.
    EXPECT_EQ(api.SQLGetConnectOption(dbc, 4000, &value), SQL_ERROR);
    expectError(connError(), "S1C00", 21000, kNotCapable);
    // Unlike 4286, SQL_AUTOCOMMIT cannot be read before connecting; it fails with the
    // lost-connection record.
    EXPECT_EQ(api.SQLGetConnectOption(dbc, SQL_AUTOCOMMIT, &value), SQL_ERROR);
    expectError(connError(), "08S01", 0, kLost);
}

// Connection attempts that fail before or at the network step, and how the prompt modes behave
// with and without a window.
TEST_F(Direct, ConnectFailuresBeforeTheServer) {
    struct Case {
        const char *dsn;
        const char *state;
        int native;
        std::string text;
    } cases[] = {
        {"quill_noaddr", "08001", 0, "Unable to locate server, no IP address provided by data source."},
        {"quill_noport", "08001", 0, "Unable to locate server, invalid port, or no port provided."},
    };
    for (const Case &c : cases) {
        // Each data source lacks either the address or the port. SQLConnect fails with 08001 and
        // the matching text without opening a socket.
        EXPECT_EQ(api.SQLConnect(dbc, reinterpret_cast<SQLCHAR *>(const_cast<char *>(c.dsn)), SQL_NTS, nullptr, 0,
                                 nullptr, 0),
                  SQL_ERROR);
        expectError(connError(), c.state, c.native, c.text);
    }
    // A port nobody listens on.
    const int closedPort = unusedPort();
    // unusedPort gives a port with no listener, so the connect is refused. The record carries
    // 08S01 and native 20030.
    EXPECT_EQ(driverConnect("QNETSRV=127.0.0.1;QNETDSN=srvdb;QNETPORT=" + std::to_string(closedPort)), SQL_ERROR);
    expectError(connError(), "08S01", 20030,
                "Communication error: The connection was refused. Check that the Quill Net Server is active, "
                "accepting connections, and of the correct version (WSAECONNREFUSED).");
    // Without a window nothing is asked, whatever the mode.
    EXPECT_EQ(driverConnect("DSN=quill", nullptr, 0, nullptr, SQL_DRIVER_PROMPT), SQL_SUCCESS);
    // The prompt-mode connect succeeded, so dbc must be disconnected before driverConnect reuses
    // it.
    ASSERT_EQ(api.SQLDisconnect(dbc), SQL_SUCCESS);
    // A window but no setup library to show the dialog: the user could not confirm it.
    EXPECT_EQ(driverConnect("DSN=quill", nullptr, 0, nullptr, SQL_DRIVER_PROMPT, fakeWindow()), SQL_ERROR);
    expectError(connError(), "S1000", 0, "User canceled the connection in the Quill Net dialog box.");
    // QNETDSN alone is not a complete string, so SQL_DRIVER_COMPLETE would need the dialog. With
    // no dialog available, it reports the cancel message.
    EXPECT_EQ(driverConnect("QNETDSN=srvdb", nullptr, 0, nullptr, SQL_DRIVER_COMPLETE, fakeWindow()), SQL_ERROR);
    expectError(connError(), "S1000", 0, "User canceled the connection in the Quill Net dialog box.");
    // Complete strings need no dialog even with a window.
    EXPECT_EQ(driverConnect("DSN=quill", nullptr, 0, nullptr, SQL_DRIVER_COMPLETE, fakeWindow()), SQL_SUCCESS);
}

// The completed connection string that SQLDriverConnect writes back, both in full and truncated.
TEST_F(Direct, DriverConnectOutputString) {
    const std::string port = std::to_string(serverPort());
    SQLCHAR out[256] = {};
    SQLSMALLINT len = 0;
    // UID and PWD are given in the string, so only the data source's own keys are added to the
    // output.
    ASSERT_EQ(driverConnect("DRIVER={QuillNet};DSN=quill;UID=ab;PWD=cd", out, sizeof out, &len), SQL_SUCCESS);
    // Order of the output: the input's DRIVER and DSN, then the server address, port, server data
    // source and timeout from the data source, then the credentials. Each pair ends with ';'.
    const std::string expected = "DRIVER={QuillNet};DSN=quill;QNETSRV=127.0.0.1;QNETPORT=" + port +
                                 ";QNETDSN=srvdb;QNETTO=0;UID=ab;PWD=cd;";
    EXPECT_EQ(reinterpret_cast<char *>(out), expected);
    // The reported length is the string length without the terminator.
    EXPECT_EQ(len, static_cast<SQLSMALLINT>(expected.size()));
    // Disconnect so the same dbc can connect again below.
    ASSERT_EQ(api.SQLDisconnect(dbc), SQL_SUCCESS);

    // 30 bytes hold at most 29 characters. The first two pairs take 28, and the next pair would
    // not fit, so the output stops at the last whole pair.
    SQLCHAR small[30] = {};
    ASSERT_EQ(driverConnect("DRIVER={QuillNet};DSN=quill;UID=ab;PWD=cd", small, sizeof small, &len),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(reinterpret_cast<char *>(small), std::string("DRIVER={QuillNet};DSN=quill;"));
    // The length still reports the full string, as for the 256-byte buffer, so a caller can size a
    // retry.
    EXPECT_EQ(len, static_cast<SQLSMALLINT>(expected.size()));
    // Truncation is also signalled by an 01004 record.
    expectError(connError(), "01004", 0, "Data Truncated.");
}

TEST_F(Direct, FunctionListIsExact) {
    // Maps each ODBC 2 function number to the name the library must export for it. Numbers not in
    // the map are expected to be FALSE.
    const std::map<int, const char *> names = {
        {1, "SQLAllocConnect"},  {2, "SQLAllocEnv"},       {3, "SQLAllocStmt"},      {4, "SQLBindCol"},
        {5, "SQLCancel"},        {6, "SQLColAttributes"},  {7, "SQLConnect"},        {8, "SQLDescribeCol"},
        {9, "SQLDisconnect"},    {10, "SQLError"},         {11, "SQLExecDirect"},    {12, "SQLExecute"},
        {13, "SQLFetch"},        {14, "SQLFreeConnect"},   {15, "SQLFreeEnv"},       {16, "SQLFreeStmt"},
        {17, "SQLGetCursorName"}, {18, "SQLNumResultCols"}, {19, "SQLPrepare"},      {20, "SQLRowCount"},
        {21, "SQLSetCursorName"}, {22, "SQLSetParam"},     {23, "SQLTransact"},      {40, "SQLColumns"},
        {41, "SQLDriverConnect"}, {42, "SQLGetConnectOption"}, {43, "SQLGetData"},   {44, "SQLGetFunctions"},
        {45, "SQLGetInfo"},      {46, "SQLGetStmtOption"}, {47, "SQLGetTypeInfo"},   {48, "SQLParamData"},
        {49, "SQLPutData"},      {50, "SQLSetConnectOption"}, {51, "SQLSetStmtOption"}, {52, "SQLSpecialColumns"},
        {53, "SQLStatistics"},   {54, "SQLTables"},        {55, "SQLBrowseConnect"}, {56, "SQLColumnPrivileges"},
        {57, "SQLDataSources"},  {58, "SQLDescribeParam"}, {59, "SQLExtendedFetch"}, {60, "SQLForeignKeys"},
        {61, "SQLMoreResults"},  {62, "SQLNativeSql"},     {63, "SQLNumParams"},     {64, "SQLParamOptions"},
        {65, "SQLPrimaryKeys"},  {66, "SQLProcedureColumns"}, {67, "SQLProcedures"}, {68, "SQLSetPos"},
        {69, "SQLSetScrollOptions"}, {70, "SQLTablePrivileges"}, {71, "SQLDrivers"}, {72, "SQLBindParameter"},
    };
    // 100 entries is the size of the SQL_API_ALL_FUNCTIONS bitmap.
    SQLUSMALLINT all[100] = {};
    // Unconnected, there is no bitmap and no server to ask.
    EXPECT_EQ(api.SQLGetFunctions(dbc, SQL_API_ALL_FUNCTIONS, all), SQL_ERROR);
    expectError(connError(), "08S01", 0, kLost);
    // After connecting, the bitmap is the driver's exports combined with what the back end
    // reports.
    connectVia(serverPort());
    ASSERT_EQ(api.SQLGetFunctions(dbc, SQL_API_ALL_FUNCTIONS, all), SQL_SUCCESS);
    for (int i = 0; i < 100; ++i) {
        auto it = names.find(i);
        // A number counts as supported only if it is mapped and the loaded library actually
        // resolves that symbol.
        const bool exported = it != names.end() && dlsym(api.lib, it->second) != nullptr;
        // The SQLite back end has neither cursor names nor column privileges: the
        // bitmap is what driver and back end can do together.
        const bool backEndLacks = i == SQL_API_SQLSETCURSORNAME || i == SQL_API_SQLCOLUMNPRIVILEGES;
        // The expected value is TRUE exactly when the function is exported and the back end does
        // not lack it, so extra bits fail too.
        EXPECT_EQ(all[i] == SQL_TRUE, exported && !backEndLacks) << i;
        if (i == 0)
            continue; // 0 asks for the whole list
        // Preset to 7 so that an answer left unwritten cannot equal either SQL_TRUE or SQL_FALSE.
        SQLUSMALLINT one = 7;
        ASSERT_EQ(api.SQLGetFunctions(dbc, static_cast<SQLUSMALLINT>(i), &one), SQL_SUCCESS);
        // Asking for one number must give the same answer as that number's slot in the bitmap.
        EXPECT_EQ(one, all[i]) << i;
    }
    // Numbers from 100 up are the server's to answer.
    SQLUSMALLINT odbc3 = 7;
    // SQL_API_SQLALLOCHANDLE is above 100, so it is not in the bitmap; the single query succeeds
    // and answers FALSE.
    EXPECT_EQ(api.SQLGetFunctions(dbc, SQL_API_SQLALLOCHANDLE, &odbc3), SQL_SUCCESS);
    EXPECT_EQ(odbc3, SQL_FALSE);
    // An ODBC 3 entry would make the driver manager treat the driver as ODBC 3.
    EXPECT_EQ(dlsym(api.lib, "SQLAllocHandle"), nullptr);
    // Both names must resolve in the loaded library.
    EXPECT_NE(dlsym(api.lib, "LoadByOrdinal"), nullptr);
    EXPECT_NE(dlsym(api.lib, "LibMain"), nullptr);
}

// Options set on an unconnected handle are kept and sent once the connection is up. One the server
// rejects is dropped without failing the connect.
TEST_F(Direct, PendingOptionsAreAppliedAfterTheHandshake) {
    EXPECT_EQ(api.SQLSetConnectOption(dbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF), SQL_SUCCESS);
    EXPECT_EQ(api.SQLSetConnectOption(dbc, 5001, 7), SQL_SUCCESS); // the server rejects it: ignored
    EXPECT_EQ(api.SQLSetConnectOption(dbc, 5000, reinterpret_cast<SQLULEN>("text")), SQL_SUCCESS);
    connectVia(serverPort());
    SQLULEN value = 99;
    // Reading autocommit back after connecting shows the pending OFF value reached the session.
    // The diagnostic text is printed if the read fails.
    EXPECT_EQ(api.SQLGetConnectOption(dbc, SQL_AUTOCOMMIT, &value), SQL_SUCCESS) << connError().message;
    EXPECT_EQ(value, static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF));
    // A rollback is issued with autocommit off and must succeed.
    EXPECT_EQ(api.SQLTransact(env, dbc, SQL_ROLLBACK), SQL_SUCCESS);
}

TEST_F(Direct, BulkReadConflictsWithRowsetAndCursorType) {
    connectVia(serverPort());
    // The text is compared exactly, including its two trailing spaces.
    const std::string rowsetMessage = "Unable to enable the Bulk Read (SQL_ENABLE_BULK_READ) option. The Rowset "
                                      "Size (SQL_ROWSET_SIZE) is not 1.  ";
    // The back end may adjust the value (SQL_SUCCESS_WITH_INFO); the driver keeps what was set.
    const SQLRETURN set = api.SQLSetConnectOption(dbc, SQL_ROWSET_SIZE, 5);
    // Either code leaves the driver's stored rowset size at 5, which is what the conflict check
    // looks at.
    ASSERT_TRUE(set == SQL_SUCCESS || set == SQL_SUCCESS_WITH_INFO) << connError().message;
    // With a rowset size of 5, setting 4287 to 1 fails with S1001 and the rowset message.
    EXPECT_EQ(api.SQLSetConnectOption(dbc, 4287, 1), SQL_ERROR);
    expectError(connError(), "S1001", 0, rowsetMessage);
    // Preset to 9 so that a read that writes nothing is caught; the read gives 0, so the failed
    // set changed nothing.
    SQLULEN value = 9;
    EXPECT_EQ(api.SQLGetConnectOption(dbc, 4287, &value), SQL_SUCCESS);
    EXPECT_EQ(value, 0u) << "the option stays off";
    // Resetting the rowset size to 1 removes that conflict, leaving only the cursor type as a
    // possible cause below.
    const SQLRETURN reset = api.SQLSetConnectOption(dbc, SQL_ROWSET_SIZE, 1);
    ASSERT_TRUE(reset == SQL_SUCCESS || reset == SQL_SUCCESS_WITH_INFO) << connError().message;
    const SQLRETURN cursor = api.SQLSetConnectOption(dbc, SQL_CURSOR_TYPE, SQL_CURSOR_STATIC);
    // The static cursor check runs only if the back end accepts that type; otherwise there is
    // nothing to conflict with.
    if (cursor == SQL_SUCCESS || cursor == SQL_SUCCESS_WITH_INFO) {
        EXPECT_EQ(api.SQLSetConnectOption(dbc, 4287, 1), SQL_ERROR);
        expectError(connError(), "S1001", 0,
                    "Unable to enable the Bulk Read (SQL_ENABLE_BULK_READ) option. The Cursor Type option "
                    "(SQL_CURSOR_TYPE) is not set to forward only. ");
    }
}

TEST_F(Direct, ServerRefusalOfTheConnectIsKept) {
    // quill_badsrv names a server data source the server does not know. The server's refusal is
    // relayed as the record, not replaced by a driver message.
    EXPECT_EQ(api.SQLConnect(dbc, reinterpret_cast<SQLCHAR *>(const_cast<char *>("quill_badsrv")), SQL_NTS,
                             nullptr, 0, nullptr, 0),
              SQL_ERROR);
    const Diag d = connError();
    // An rc of SQL_SUCCESS from connError means a record was returned; the record itself is the
    // IM002 refusal.
    EXPECT_EQ(d.rc, SQL_SUCCESS);
    EXPECT_EQ(d.state, "IM002");
    EXPECT_NE(d.message.find("Data source name not found"), std::string::npos) << d.message;
    EXPECT_EQ(connError().rc, SQL_NO_DATA_FOUND);
    SQLHSTMT s = nullptr;
    // After the refusal, dbc behaves as never connected, the same as in ErrorRecordsWithoutServer.
    EXPECT_EQ(api.SQLAllocStmt(dbc, &s), SQL_ERROR) << "a refused connect leaves no session";
    expectError(connError(), "08S01", 0, kLost);
}

TEST_F(Direct, CredentialsAndForwardedString) {
    // The relay forwards to the real server and records the bytes the driver sends. The driver is
    // pointed at relay.port() instead of the server.
    Proxy relay(serverPort());
    const std::string port = std::to_string(relay.port());
    // SQLDriverConnect forwards the server's data source name and the credentials,
    // never the driver's own pairs.
    ASSERT_EQ(driverConnect("DSN=quill;QNETPORT=" + port + ";UID=ab;PWD=cd;QNETGETD=0"), SQL_SUCCESS)
        << connError().message;
    // The server's data source replaces DSN=quill, followed by QNETGETD=0 and then the
    // credentials. The pairs are matched in the same scrambled form the driver sends.
    EXPECT_NE(relay.sent().find(scrambledForm("DSN=srvdb;QNETGETD=0;UID=ab;PWD=cd")), std::string::npos);
    ASSERT_EQ(api.SQLDisconnect(dbc), SQL_SUCCESS);

    // SQLConnect without user and password takes UID and PWD of the data source.
    const std::string dsn = "quill_uid";
    Proxy relay2(serverPort());
    // The string names no UID or PWD, so the data source's UID and PWD must appear in what is
    // sent.
    std::string conn = "DSN=" + dsn + ";QNETPORT=" + std::to_string(relay2.port());
    ASSERT_EQ(driverConnect(conn), SQL_SUCCESS) << connError().message;
    EXPECT_NE(relay2.sent().find(scrambledForm("UID=dsnuser;PWD=dsnpass")), std::string::npos);
}

TEST_F(Direct, ConnectTakesCredentialsOfTheDataSource) {
    // A null or empty user and password both fall back to the data source's credentials; given
    // ones are sent as they are.
    struct Case {
        const char *user, *password;
        std::string expectUser, expectPassword;
    } cases[] = {
        {nullptr, nullptr, "dsnuser", "dsnpass"},
        {"", "", "dsnuser", "dsnpass"},
        {"me", "secret", "me", "secret"},
    };
    // The counter gives each case its own data source name, so appended sections never share a
    // name.
    int n = 0;
    for (const Case &c : cases) {
        // A copy of the data source with credentials, pointing at a relay that shows
        // what the driver sends.
        Proxy relay(serverPort());
        const std::string dsn = "quill_uid_relay" + std::to_string(++n);
        // The temporary stream is flushed and closed at the end of this statement, so the new
        // section is in the file named by ODBCINI before SQLConnect reads it.
        std::ofstream(std::string(std::getenv("ODBCINI")), std::ios::app)
            << "\n[" << dsn << "]\nDriver = QuillNet\nServerDSN = srvdb\nNetworkAddr = 127.0.0.1\nServerPort = "
            << relay.port() << "\nUID = dsnuser\nPWD = dsnpass\n";
        // Casts away const for the ODBC signatures; a null user or password stays null.
        auto arg = [](const char *s) { return reinterpret_cast<SQLCHAR *>(const_cast<char *>(s)); };
        ASSERT_EQ(api.SQLConnect(dbc, arg(dsn.c_str()), SQL_NTS, arg(c.user), SQL_NTS, arg(c.password),
                                 SQL_NTS),
                  SQL_SUCCESS)
            << connError().message;
        const std::string sent = relay.sent();
        // User and password are looked up separately, each in scrambled form, in everything the
        // relay saw.
        EXPECT_NE(sent.find(scrambledForm(c.expectUser)), std::string::npos) << c.expectUser;
        EXPECT_NE(sent.find(scrambledForm(c.expectPassword)), std::string::npos) << c.expectPassword;
        // Disconnect so the next case can reuse dbc.
        ASSERT_EQ(api.SQLDisconnect(dbc), SQL_SUCCESS);
    }
}
