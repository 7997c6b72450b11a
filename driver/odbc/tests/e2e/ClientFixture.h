// Tests that reach the driver the way applications do: through unixODBC, with the
// private configuration of the end-to-end fixture.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>

inline SQLCHAR *sqlText(const char *s) { return reinterpret_cast<SQLCHAR *>(const_cast<char *>(s)); }

// Every diagnostic of a handle, one per line: "STATE message".
inline std::string diagnostics(SQLSMALLINT type, SQLHANDLE h) {
    std::string all;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {}, text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(type, h, i, state, &native, text, sizeof text, &len)))
            break;
        all += reinterpret_cast<char *>(state) + std::string(" ") + reinterpret_cast<char *>(text) + "\n";
    }
    return all;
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
