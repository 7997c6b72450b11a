// The real server program with this executor, over loopback TCP.
#include "WireClient.h"
#include "tests/ServerProcess.h"

namespace qn::exec::test {
namespace {

using Client = WireClient;

TEST(EndToEnd, ServerExecutesRequestsAndSurvivesDroppedClients) {
  OdbcSandbox::instance().freshDatabase();  // the server inherits ODBCSYSINI and ODBCINI
  qn::test::ServerProcess server("MaxStatements = 2\nExpose = qntest\n");
  ASSERT_TRUE(server.started()) << server.log();
  for (int round = 0; round < 2; ++round) {
    Client c(server.port());
    ASSERT_TRUE(c.connected());
    std::vector<uint8_t> data;
    ASSERT_EQ(c.exchange(qn::kHandshakeType, qn::kHandshakeExtra, Req().l(0xD), &data), qn::kHandshakeExtra);
    EXPECT_EQ(c.request(7, Req().x("qntest").s(-3).x("").s(0).x("").s(0), &data), 0) << server.log();
    Reply connectReply(data);
    EXPECT_EQ(connectReply.b().size(), 100u);
    EXPECT_EQ(connectReply.b().size(), 76u);
    EXPECT_EQ(c.request(3, Req().out(0x1208, 4), &data), 0);
    uint32_t stmt = Reply::get(Reply(data).expect(0x8).payload.data());
    EXPECT_EQ(c.request(3, Req().out(0x1208, 4)), 0);
    EXPECT_EQ(c.request(3, Req().out(0x1208, 4)), SQL_ERROR) << "server's statement limit";
    EXPECT_EQ(c.request(11, Req().hstmt(stmt).t("select 40 + 2").l(-3), &data), 0);
    EXPECT_EQ(Reply(data).l(), 1);
    EXPECT_EQ(c.request(13, Req().hstmt(stmt)), 0);
    EXPECT_EQ(c.request(43, Req().hstmt(stmt).s(1).s(SQL_C_SLONG).out(0x1202, 4).l(4).null(), &data), 0);
    Reply value(data);
    auto bytes = value.b();
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(Reply::get(bytes.data()), 42u);
    // Leave without disconnecting: the server must free what this client held.
  }
  EXPECT_TRUE(server.running()) << server.log();
}

// The first session after the start passes text to the back end as later ones do, also
// when the back end is opened with the wide calls and the driver manager widens the
// server's 8-bit text: it did so byte by byte until PostgreSQL's driver had set the
// locale during that first connect.
TEST(EndToEnd, FirstSessionPassesTextUnchangedToPostgres) {
  if (!pgPort()) GTEST_SKIP() << "no PostgreSQL server (QN_TEST_PG_PORT)";
  OdbcSandbox::instance();
  for (uint32_t options : {0xDu, 0xDu | kOptionWideConnect}) {
    qn::test::ServerProcess server("Expose = qnpg\n");
    ASSERT_TRUE(server.started()) << server.log();
    Client c(server.port());
    ASSERT_TRUE(c.handshake(options));
    ASSERT_EQ(c.connectTo("qnpg"), 0) << c.firstError() << "\n" << server.log();
    uint32_t stmt = c.allocStatement();
    ASSERT_EQ(c.execDirect(stmt, "select octet_length('Zo\xC3\xAB')"), 0) << c.firstError();
    ASSERT_EQ(c.request(13, Req().hstmt(stmt)), 0);
    std::vector<uint8_t> data;
    ASSERT_EQ(c.request(43, Req().hstmt(stmt).s(1).s(SQL_C_SLONG).out(0x1202, 4).l(4).null(), &data), 0);
    auto bytes = Reply(data).b();
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(Reply::get(bytes.data()), 4u) << "options " << options << ": three characters are four bytes";
  }
}

}  // namespace
}  // namespace qn::exec::test
