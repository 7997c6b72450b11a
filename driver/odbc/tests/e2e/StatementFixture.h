// Fixture of the statement tests: a connection through a relay that counts requests,
// and one statement.
#pragma once

#include "DirectFixture.h"

#include <string>

inline SQLCHAR *sql(const char *s) { return reinterpret_cast<SQLCHAR *>(const_cast<char *>(s)); }

class Statements : public Direct {
protected:
    std::unique_ptr<Proxy> proxy;
    SQLHSTMT s = nullptr;

    // The connection string after the port; empty for the plain data source.
    virtual std::string extraKeys() const { return std::string(); }

    void SetUp() override {
        Direct::SetUp();
        proxy = std::make_unique<Proxy>(serverPort());
        ASSERT_EQ(driverConnect("DSN=quill;QNETPORT=" + std::to_string(proxy->port()) + extraKeys()), SQL_SUCCESS)
            << nextError(api, env, dbc, nullptr).message;
        s = newStatement();
    }
    void TearDown() override {
        if (s)
            api.SQLFreeStmt(s, SQL_DROP);
        Direct::TearDown();
        proxy.reset();
    }
    Diag stmtError() { return nextError(api, env, dbc, s); }
    void run(const char *text) { ASSERT_EQ(exec(s, text), SQL_SUCCESS) << text << ": " << stmtError().message; }
    void table(const char *name, const char *columns) {
        run((std::string("DROP TABLE IF EXISTS ") + name).c_str());
        run((std::string("CREATE TABLE ") + name + "(" + columns + ")").c_str());
    }
};
