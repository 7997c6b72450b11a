// SQLBrowseConnect through the bridge, one answer at a time.
#include "DirectFixture.h"

namespace {

class Browse : public Direct {
protected:
    SQLCHAR out[512] = {};
    SQLSMALLINT len = 0;

    SQLRETURN browse(const std::string &in, SQLSMALLINT capacity = 512) {
        std::fill(std::begin(out), std::end(out), 0);
        return api.SQLBrowseConnect(dbc, reinterpret_cast<SQLCHAR *>(const_cast<char *>(in.c_str())), SQL_NTS, out,
                                    capacity, &len);
    }
    std::string output() const { return reinterpret_cast<const char *>(out); }
    void expectConnected() {
        SQLHSTMT s = newStatement();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(exec(s, "SELECT 1"), SQL_SUCCESS) << nextError(api, env, dbc, s).message;
        api.SQLFreeStmt(s, SQL_DROP);
    }
};

TEST_F(Browse, StepByStepWithoutADataSource) {
    const std::string port = std::to_string(serverPort());
    ASSERT_EQ(browse("DRIVER={QuillNet}"), SQL_NEED_DATA);
    const std::string everything = "QNETSRV:NetworkAddress=?;*QNETIP:IPAddress=?;QNETPORT:ServerPort=?;"
                                   "QNETDSN:ServerDSN=?;*QNETDRV:ServerDriver=?;QNETENCR:Encryption=?";
    EXPECT_EQ(output(), everything);
    EXPECT_EQ(len, SQLSMALLINT(everything.size()));

    ASSERT_EQ(browse("QNETSRV=127.0.0.1;QNETPORT=" + port), SQL_NEED_DATA);
    EXPECT_EQ(output(), "QNETDSN:ServerDSN=?;*QNETDRV:ServerDriver=?;QNETENCR:Encryption=?");

    // A server driver is enough to reach the server, which asks for one of its data sources.
    ASSERT_EQ(browse("QNETDRV=SQLite3"), SQL_NEED_DATA) << connError().message;
    EXPECT_EQ(output(), "QNETDSN:Server Data Source={srvdb}");

    ASSERT_EQ(browse("QNETDSN=srvdb"), SQL_SUCCESS) << connError().message;
    EXPECT_EQ(output(), "DRIVER={QuillNet};QNETSRV=127.0.0.1;QNETPORT=" + port + ";QNETDSN=srvdb;");
    expectConnected();
}

TEST_F(Browse, ADataSourceConnectsAtOnceAndALongAnswerIsKept) {
    ASSERT_EQ(browse("DSN=quill", 12), SQL_SUCCESS_WITH_INFO) << connError().message;
    const std::string full = "DSN=quill;QNETDSN=srvdb;";
    EXPECT_EQ(output(), full.substr(0, 11));
    EXPECT_EQ(len, SQLSMALLINT(full.size()));
    expectError(connError(), "01004", 0, "Data Truncated.");
    // The next call hands out the kept answer, whatever it is given.
    ASSERT_EQ(browse("anything", 12), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(output(), full.substr(0, 11));
    ASSERT_EQ(browse("anything"), SQL_SUCCESS);
    EXPECT_EQ(output(), full);
    expectConnected();
}

TEST_F(Browse, RefusedInputs) {
    EXPECT_EQ(api.SQLBrowseConnect(dbc, nullptr, SQL_NTS, out, sizeof out, &len), SQL_ERROR);
    expectError(connError(), "S1090", 0, "Invalid parameter value, NULL or zero. ");
    EXPECT_EQ(browse("DSN=quill", 0), SQL_ERROR);
    expectError(connError(), "S1090", 0, "Invalid parameter value, NULL or zero. ");
    // A data source that does not say where its server is.
    EXPECT_EQ(browse("DSN=quill_noaddr"), SQL_ERROR);
    expectError(connError(), "IM002", 0, "Assertion failure. Contact Tech Support.");
    // A data source the server does not have: the server's refusal, and the connection is closed.
    EXPECT_EQ(browse("QNETSRV=127.0.0.1;QNETPORT=" + std::to_string(serverPort()) + ";QNETDSN=nosuch"), SQL_ERROR);
    EXPECT_EQ(connError().state, "IM002");
    ASSERT_EQ(browse("DSN=quill"), SQL_SUCCESS) << connError().message;
}

} // namespace
