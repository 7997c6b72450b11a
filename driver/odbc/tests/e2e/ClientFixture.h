// Tests that reach the driver the way applications do: through unixODBC, with the
// private configuration of the end-to-end fixture.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

inline SQLCHAR *sqlText(const char *s) { return reinterpret_cast<SQLCHAR *>(const_cast<char *>(s)); }

// Every diagnostic of a handle, one per line: "STATE message" (or "STATE " each).
inline std::string diagnostics(SQLSMALLINT type, SQLHANDLE h, bool statesOnly = false) {
    std::string all;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {}, text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(type, h, i, state, &native, text, sizeof text, &len)))
            break;
        all += reinterpret_cast<char *>(state) + std::string(" ");
        if (!statesOnly)
            all += reinterpret_cast<char *>(text) + std::string("\n");
    }
    return all;
}

// One connection and statement of an application to a data source, by name; `failure`
// holds the diagnostics of a connect that failed. Wide: connected through
// SQLDriverConnectW, as a Unicode application is.
struct Session {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT s = SQL_NULL_HSTMT;
    std::string failure;

    explicit Session(const std::string &dsn, SQLINTEGER version = SQL_OV_ODBC3, bool wide = false) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQLLEN(version)), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        const std::string in = "DSN=" + dsn;
        std::u16string win(in.begin(), in.end());
        const SQLRETURN rc =
            wide ? SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR *>(win.data()), SQL_NTS, nullptr, 0,
                                     nullptr, SQL_DRIVER_NOPROMPT)
                 : SQLDriverConnect(dbc, nullptr, sqlText(in.c_str()), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc))
            failure = diagnostics(SQL_HANDLE_DBC, dbc);
        else
            SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s);
    }
    ~Session() {
        if (s)
            SQLFreeHandle(SQL_HANDLE_STMT, s);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    bool run(const std::string &sql) {
        const SQLRETURN rc = SQLExecDirect(s, sqlText(sql.c_str()), SQL_NTS);
        SQLFreeStmt(s, SQL_CLOSE);
        return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    }
};

// Whether the fixture started a PostgreSQL data source (pgdb, and quillpg through the bridge).
inline bool postgresAvailable() {
    const char *dir = std::getenv("ODBCSYSINI");
    return dir && std::ifstream(std::string(dir) + "/pg/port").good();
}

// An application of either ODBC version connected to a data source of the fixture.
class Client : public ::testing::Test {
protected:
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT s = SQL_NULL_HSTMT;

    virtual SQLINTEGER odbcVersion() const { return SQL_OV_ODBC3; }
    virtual std::string connectionString() const { return "DSN=quill"; }

    void SetUp() override {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQLLEN(odbcVersion())), 0);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
        const std::string in = connectionString();
        const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, sqlText(in.c_str()), SQL_NTS, nullptr, 0, nullptr,
                                              SQL_DRIVER_NOPROMPT);
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << diagnostics(SQL_HANDLE_DBC, dbc);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s)));
    }
    void TearDown() override {
        if (s)
            SQLFreeHandle(SQL_HANDLE_STMT, s);
        if (dbc) {
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    std::string errors() { return diagnostics(SQL_HANDLE_STMT, s); }
    SQLRETURN exec(const std::string &sql) { return SQLExecDirect(s, sqlText(sql.c_str()), SQL_NTS); }
    void run(const std::string &sql) {
        ASSERT_TRUE(SQL_SUCCEEDED(exec(sql))) << sql << "\n" << errors();
        SQLFreeStmt(s, SQL_CLOSE);
    }
    void table(const std::string &name, const std::string &columns) {
        run("DROP TABLE IF EXISTS " + name);
        run("CREATE TABLE " + name + "(" + columns + ")");
    }
    // The first column of the next row as text, or "<null>".
    std::string fetchText(SQLUSMALLINT column = 1) {
        EXPECT_TRUE(SQL_SUCCEEDED(SQLFetch(s))) << errors();
        char buf[9000] = {};
        SQLLEN ind = 0;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLGetData(s, column, SQL_C_CHAR, buf, sizeof buf, &ind))) << errors();
        return ind == SQL_NULL_DATA ? "<null>" : std::string(buf);
    }
    // Runs a query and returns the first column of its first row as text.
    std::string scalar(const std::string &sql) {
        EXPECT_TRUE(SQL_SUCCEEDED(exec(sql))) << sql << "\n" << errors();
        std::string v = fetchText();
        SQLFreeStmt(s, SQL_CLOSE);
        return v;
    }
};

// The same for an ODBC 2.x application.
class Client2 : public Client {
protected:
    SQLINTEGER odbcVersion() const override { return SQL_OV_ODBC2; }
};
