// The real server with this executor: calls of clients that are gone are cancelled, a
// stop ends within its grace period, and only exposed data sources are reachable.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "WireClient.h"
#include "tests/ServerProcess.h"

namespace qn::exec::test {
namespace {

using namespace std::chrono_literals;

// Runs until interrupted: SQLite counts without end.
const char* const kEndless =
    "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c";

// A client whose statement is running on the server when the test takes over.
struct BusyClient {
  WireClient client;
  explicit BusyClient(int port) : client(port) {
    EXPECT_TRUE(client.handshake());
    EXPECT_EQ(client.connectTo("qntest"), 0);
    uint32_t stmt = client.allocStatement();
    std::string sql = kEndless;
    EXPECT_TRUE(client.send(req(11), 0x4000, Req().hstmt(stmt).t(sql).l(int32_t(sql.size()))));
    std::this_thread::sleep_for(300ms);  // the back end is counting now
  }
};

bool waitForLog(qn::test::ServerProcess& server, const std::string& text, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (server.log().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST(SessionEnd, CallOfAClientThatLeftIsCancelledAndItsSessionFreed) {
  OdbcSandbox::instance().freshDatabase();
  qn::test::ServerProcess server("Expose = qntest\n");
  ASSERT_TRUE(server.started()) << server.log();
  {
    BusyClient busy(server.port());
    busy.client.close();  // killed mid-call
  }
  EXPECT_TRUE(waitForLog(server, "closed (client gone during a call)", 3s)) << server.log();
  EXPECT_NE(server.log().find("cancelling request 11"), std::string::npos) << server.log();
  // The server serves on, and stops at once: nothing is left running.
  WireClient next(server.port());
  EXPECT_TRUE(next.handshake());
  EXPECT_EQ(next.connectTo("qntest"), 0);
  next.close();
  std::chrono::milliseconds took{0};
  const int status = server.terminate(3000ms, &took);
  ASSERT_NE(status, -1) << "still running three seconds after SIGTERM\n" << server.log();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.log();
}

TEST(SessionEnd, SigtermCancelsRunningCallsAndExitsWithinTheGracePeriod) {
  OdbcSandbox::instance().freshDatabase();
  qn::test::ServerProcess server("Expose = qntest\nGracePeriod = 5\n");
  ASSERT_TRUE(server.started()) << server.log();
  BusyClient busy(server.port());
  std::chrono::milliseconds took{0};
  const int status = server.terminate(4000ms, &took);
  ASSERT_NE(status, -1) << "still running four seconds after SIGTERM\n" << server.log();
  EXPECT_TRUE(WIFEXITED(status)) << server.log();
  EXPECT_EQ(WEXITSTATUS(status), 0) << server.log();
  EXPECT_LT(took.count(), 2000) << "a cancelled call ends long before the grace period";
  EXPECT_NE(server.log().find("stopped"), std::string::npos) << server.log();
  // The client learns that its call failed or that the session ended; it never hangs.
  std::vector<uint8_t> data;
  auto reply = busy.client.receive(&data, 2);
  if (reply) {
    EXPECT_EQ(int16_t(*reply & 0xFFFF), SQL_ERROR);
  }
}

// PostgreSQL's driver does not give up a COPY FROM STDIN when cancelled: the grace
// period, or a second SIGTERM, ends the server anyway, naming the call left running.
TEST(SessionEnd, ACallThatIgnoresTheCancelEndsTheServerAtTheGracePeriod) {
  if (!pgPort()) GTEST_SKIP() << "no PostgreSQL server (QN_TEST_PG_PORT)";
  OdbcSandbox::instance();  // the server inherits its ODBC configuration
  for (bool secondSignal : {false, true}) {
    qn::test::ServerProcess server("Expose = qnpg\nGracePeriod = 1.5\n");
    ASSERT_TRUE(server.started()) << server.log();
    WireClient client(server.port());
    ASSERT_TRUE(client.handshake());
    ASSERT_EQ(client.connectTo("qnpg"), 0) << client.firstError() << "\n" << server.log();
    uint32_t stmt = client.allocStatement();
    ASSERT_EQ(client.execDirect(stmt, "create temporary table copied(a integer)"), 0);
    std::string sql = "copy copied from stdin";
    ASSERT_TRUE(client.send(req(11), 0x4000, Req().hstmt(stmt).t(sql).l(int32_t(sql.size()))));
    std::this_thread::sleep_for(300ms);
    const auto start = std::chrono::steady_clock::now();
    server.signal(SIGTERM);
    if (secondSignal) {
      std::this_thread::sleep_for(200ms);
      server.signal(SIGTERM);
    }
    const int status = server.wait(4000ms);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_NE(status, -1) << "still running four seconds after SIGTERM\n" << server.log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << server.log();
    EXPECT_NE(server.log().find("request 11 for"), std::string::npos) << server.log();
    if (secondSignal) {
      EXPECT_LT(took, 1000ms) << "a second SIGTERM does not wait";
      EXPECT_NE(server.log().find("second stop signal"), std::string::npos) << server.log();
    } else {
      EXPECT_GE(took, 1400ms);
      EXPECT_NE(server.log().find("grace period over"), std::string::npos) << server.log();
    }
  }
}

TEST(SessionEnd, DataSourcesAreReachableOnlyAsExposedAndFromAllowedNetworks) {
  OdbcSandbox::instance().freshDatabase();
  qn::test::ServerProcess server("Expose = qntest\n[datasource qntest]\nAllowFrom = 127.0.0.2/32\n");
  ASSERT_TRUE(server.started()) << server.log();
  struct Case {
    const char* from;
    const char* dataSource;
    bool admitted;
  } cases[] = {
      {"127.0.0.2", "qntest", true},
      {"127.0.0.2", "QnTest", true},
      {"127.0.0.1", "qntest", false},
      {"127.0.0.3", "qntest", false},
  };
  for (const Case& c : cases) {
    WireClient client(server.port(), c.from);
    ASSERT_TRUE(client.connected()) << c.from;
    ASSERT_TRUE(client.handshake()) << c.from;
    EXPECT_EQ(client.connectTo(c.dataSource) == 0, c.admitted) << c.dataSource << " from " << c.from;
  }
  EXPECT_TRUE(waitForLog(server, "client 127.0.0.3: refused data source 'qntest'", 2s)) << server.log();
}

TEST(SessionEnd, TheServerSaysWhenNothingIsExposed) {
  OdbcSandbox::instance().freshDatabase();
  qn::test::ServerProcess server("");
  ASSERT_TRUE(server.started()) << server.log();
  WireClient client(server.port());
  ASSERT_TRUE(client.handshake());
  EXPECT_EQ(client.connectTo("qntest"), SQL_ERROR) << "the sandbox defines it, but it is not exposed";
  EXPECT_NE(server.log().find("no data source is exposed"), std::string::npos) << server.log();
}

}  // namespace
}  // namespace qn::exec::test
