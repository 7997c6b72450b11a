// Connections through unixODBC: forwarded keywords and the server's errors.
#include "ClientFixture.h"

#include <string>

namespace {

// A connect that is expected to fail, with its diagnostics.
std::string failedConnect(const std::string &in) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const SQLRETURN rc =
        SQLDriverConnect(dbc, nullptr, sqlText(in.c_str()), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    std::string out = SQL_SUCCEEDED(rc) ? "connected" : diagnostics(SQL_HANDLE_DBC, dbc);
    if (SQL_SUCCEEDED(rc))
        SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

// The fixture's server forwards JournalMode to its SQLite data source, nothing else.
class Forwarded : public Client {
protected:
    std::string connectionString() const override { return "DSN=quill;JournalMode=MEMORY"; }
};

} // namespace

TEST_F(Forwarded, KeywordNamedByTheServerReachesTheDataSource) {
    EXPECT_EQ(scalar("PRAGMA journal_mode"), "memory");
}

TEST(ForwardedKeywords, OthersAreRefusedByName) {
    for (const char *keyword : {"NoCreat=1", "Database=/tmp/elsewhere.db", "TraceFile=/tmp/t.log"}) {
        const std::string name = std::string(keyword).substr(0, std::string(keyword).find('='));
        const std::string got = failedConnect(std::string("DSN=quill;") + keyword);
        EXPECT_NE(got.find("08004"), std::string::npos) << got;
        EXPECT_NE(got.find("'" + name + "'"), std::string::npos) << got;
    }
    EXPECT_EQ(failedConnect("DSN=quill;QNETGETD=1"), "connected") << "the driver's own keywords stay home";
}
