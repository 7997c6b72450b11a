// Connections through unixODBC: forwarded keywords and the server's errors.
#include "ClientFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A connect that is expected to fail, with its diagnostics ("connected" otherwise).
std::string failedConnect(const std::string &in) {
    Session c(in.substr(4));
    return c.failure.empty() ? "connected" : c.failure;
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

namespace {

std::string readAll(const std::filesystem::path &p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// With a relative ODBCSYSINI the driver resolves the folder as unixODBC does: its server
// list goes to QUILLNET.INI there, and odbc.ini is left exactly as it was.
TEST(RelativeConfigurationFolder, ServerListGoesToItsOwnFile) {
    const std::filesystem::path fixture = std::getenv("ODBCSYSINI");
    const std::filesystem::path dir = fixture / "relative";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(fixture / "odbcinst.ini", dir / "odbcinst.ini");
    const std::string port = readAll(fixture / "port");
    {
        std::ofstream ini(dir / "odbc.ini");
        ini << "; data sources of this folder\n[relq]\nDriver   = QuillNet\nServerDSN = srvdb\n"
               "NetworkAddr = 127.0.0.1\nServerPort = " << std::stoi(port) << "\n";
    }
    const std::string before = readAll(dir / "odbc.ini");
    const pid_t child = fork();
    if (child == 0) {
        // The child alone sees the relative folder.
        if (chdir(dir.c_str()) != 0)
            _exit(3);
        setenv("ODBCSYSINI", ".", 1);
        setenv("ODBCINI", "./odbc.ini", 1);
        _exit(failedConnect("DSN=relq") == "connected" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child could not connect";
    EXPECT_EQ(readAll(dir / "odbc.ini"), before);
    EXPECT_NE(readAll(dir / "QUILLNET.INI").find("[QNET Servers]"), std::string::npos);
}

namespace {

// Return codes and SQL states on both handles, call by call, after the data source's
// server ends the session (PostgreSQL's back end terminated).
std::string afterBackEndDies(const std::string &dsn, SQLINTEGER version) {
    Session c(dsn, version);
    if (!c.failure.empty())
        return "connect failed: " + c.failure;
    SQLHDBC dbc = c.dbc;
    SQLHSTMT &s = c.s;
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    auto states = [](SQLSMALLINT type, SQLHANDLE h) { return diagnostics(type, h, true); };
    std::string log;
    auto step = [&](const char *what, SQLRETURN rc) {
        log += std::string(what) + " " + std::to_string(rc) + " stmt[" + (s ? states(SQL_HANDLE_STMT, s) : "") +
               "] conn[" + states(SQL_HANDLE_DBC, dbc) + "]\n";
        if (s)
            SQLFreeStmt(s, SQL_CLOSE);
    };
    step("insert", SQLExecDirect(s, sqlText("SELECT 1"), SQL_NTS));
    step("terminate", SQLExecDirect(s, sqlText("SELECT pg_terminate_backend(pg_backend_pid())"), SQL_NTS));
    step("select", SQLExecDirect(s, sqlText("SELECT 2"), SQL_NTS));
    step("commit", SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT));
    step("rollback", SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK));
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    s = SQL_NULL_HSTMT;
    step("disconnect", SQLDisconnect(dbc));
    return log;
}

} // namespace

// The server's errors reach the statement and the connection as they do directly.
TEST(BackEndDies, HandlesCarryTheServersErrorsAsDirectly) {
    if (!postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL on this machine (package postgresql)";
    for (SQLINTEGER version : {SQL_OV_ODBC3, SQL_OV_ODBC2}) {
        const std::string direct = afterBackEndDies("pgdb", version);
        EXPECT_NE(direct.find("select -1 stmt[08S01"), std::string::npos) << direct;
        EXPECT_EQ(afterBackEndDies("quillpg", version), direct) << "ODBC " << version;
    }
}
