// Two servers behind a TCP load balancer (HAProxy, started here on 127.0.0.1): clients
// keep working through it while one server stops, and no acknowledged row is lost.
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "WireClient.h"
#include "tests/ServerProcess.h"

#include "LoopbackPorts.h"

namespace qn::exec::test {
namespace {

using namespace std::chrono_literals;

// Writes a config that balances a TCP frontend round robin over the given servers. Each server is
// health-checked every 200ms and marked down after one failed check. The constructor then starts
// the balancer as a child process logging into dir, and probes the port up to 100 times, 50ms
// apart, until a connection succeeds.
class Balancer {
 public:
  Balancer(int port, const std::vector<int>& servers, const std::string& dir) : port_(port) {
    const std::string config = dir + "/haproxy.cfg";
    std::ofstream out(config);
    out << "global\n  maxconn 512\n"
        << "defaults\n  mode tcp\n  timeout connect 2s\n  timeout client 30s\n  timeout server 30s\n"
        << "  retries 3\n  option redispatch 1\n"
        << "frontend quillnet\n  bind 127.0.0.1:" << port << "\n  default_backend servers\n"
        << "backend servers\n  balance roundrobin\n";
    for (size_t i = 0; i < servers.size(); ++i)
      out << "  server s" << i << " 127.0.0.1:" << servers[i] << " check inter 200ms fall 1 rise 1\n";
    out.close();
    const std::string log = dir + "/haproxy.log";
    pid_ = fork();
    // The child sends stdout and stderr to the log file and replaces itself with the balancer. If
    // exec fails, it exits with 127 so it never returns into the test.
    if (pid_ == 0) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      // -db keeps the process in the foreground, so the child pid stays the balancer's and the
      // destructor's SIGTERM and waitpid stop it.
      execl(kHaproxy, kHaproxy, "-f", config.c_str(), "-db", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !ready_; ++i) {
      WireClient probe(port_);
      ready_ = probe.connected();
      if (!ready_) std::this_thread::sleep_for(50ms);
    }
  }
  ~Balancer() {
    // Only a forked child is signalled and reaped; if fork failed, pid_ is negative.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }
  int port() const { return port_; }
  static constexpr const char* kHaproxy = "/usr/sbin/haproxy";

 private:
  int port_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// One short client session through the balancer: insert one row. True when the server
// acknowledged the insert.
bool insertRow(int port, int id) {
  WireClient c(port);
  // A failed connect, handshake or connection to qntest counts as not acknowledged.
  if (!c.connected() || !c.handshake() || c.connectTo("qntest") != 0) return false;
  uint32_t stmt = c.allocStatement();
  std::string sql = "insert into t(id) values (" + std::to_string(id) + ")";
  bool ok = stmt && c.execDirect(stmt, sql) == 0;
  // Request 9 is sent whatever the outcome and its reply is ignored, so ok depends only on
  // execDirect returning 0.
  c.request(9, Req());
  return ok;
}

// Counts occurrences of "data source qntest" in a server log, which the test takes as the number
// of sessions that server served.
size_t sessionsIn(const std::string& log) {
  size_t n = 0;
  // Searching again from at + 1 counts each occurrence exactly once.
  for (size_t at = log.find("data source qntest"); at != std::string::npos; at = log.find("data source qntest", at + 1)) ++n;
  return n;
}

TEST(Balancer, ClientsKeepWorkingWhenOneOfTwoServersStops) {
  if (access(Balancer::kHaproxy, X_OK) != 0) GTEST_SKIP() << "haproxy is not installed";
  OdbcSandbox::instance().freshDatabase();
  const std::string config = "Expose = qntest\nGracePeriod = 2\n";
  qn::test::ServerProcess a(config), b(config);
  ASSERT_TRUE(a.started() && b.started()) << a.log() << b.log();
  {
    WireClient setup(a.port());
    ASSERT_TRUE(setup.handshake());
    ASSERT_EQ(setup.connectTo("qntest"), 0);
    uint32_t stmt = setup.allocStatement();
    std::string sql = "create table t(id integer primary key)";
    ASSERT_EQ(setup.execDirect(stmt, sql), 0);
  }
  Balancer balancer(qn::test::unusedPort(), {a.port(), b.port()}, a.dir());
  ASSERT_TRUE(balancer.ready()) << "haproxy did not start";

  // 8 clients times 30 rounds makes 240 inserts. The ids c * 1000 + r are all distinct, so each
  // acknowledged row appears once in the set.
  constexpr int kClients = 8, kRounds = 30;
  std::mutex mutex;
  std::set<int> acknowledged;
  std::atomic<int> done{0}, failed{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int r = 0; r < kRounds; ++r) {
        const int id = c * 1000 + r;
        if (insertRow(balancer.port(), id)) {
          std::lock_guard<std::mutex> lock(mutex);
          acknowledged.insert(id);
        } else {
          ++failed;
        }
        ++done;
      }
    });
  }
  while (done < kClients * kRounds / 3) std::this_thread::sleep_for(5ms);
  // By this point a third of the inserts, 80, are done, so the stop happens while clients are
  // still inserting.
  const size_t servedByA = sessionsIn(a.log());
  EXPECT_GT(servedByA, 0u) << "the balancer spreads the clients";
  const int status = a.terminate(5000ms);
  ASSERT_NE(status, -1) << a.log();
  // The stopped server must exit normally with status 0 within the 5-second wait.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << a.log();
  std::this_thread::sleep_for(300ms);  // clients whose session ended with the server count it
  // Failures are counted once the pause is over. After the threads are joined, any further failure
  // means a session failed after the stop.
  const int failedWhileStopping = failed.load();
  for (auto& t : clients) t.join();
  EXPECT_EQ(failed.load(), failedWhileStopping) << "every session after the stop succeeds";
  // Each client thread has one session open at a time, so at most kClients sessions can be cut off
  // by the stop.
  EXPECT_LE(failedWhileStopping, kClients) << "at most the sessions in flight on the stopped server";

  // New connections all reach the remaining server.
  // The last sessions' summary lines may still be on their way: wait until they stop.
  size_t servedByB = sessionsIn(b.log());
  // Polls every 200ms until b's session count stays the same across one interval.
  for (;;) {
    std::this_thread::sleep_for(200ms);
    const size_t again = sessionsIn(b.log());
    if (again == servedByB) break;
    servedByB = again;
  }
  // Ten more inserts must all succeed, and each must add exactly one session to b's log, showing
  // every new connection reached b. The wait for the log lasts up to 100 times 20ms.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(insertRow(balancer.port(), 90000 + i)) << i;
  // Summary lines are written as the sessions end, a moment after the client left.
  for (int i = 0; i < 100 && sessionsIn(b.log()) < servedByB + 10; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sessionsIn(b.log()), servedByB + 10);
  for (int i = 0; i < 10; ++i) acknowledged.insert(90000 + i);

  // Every acknowledged row is there.
  WireClient check(balancer.port());
  ASSERT_TRUE(check.handshake());
  ASSERT_EQ(check.connectTo("qntest"), 0);
  uint32_t stmt = check.allocStatement();
  std::string sql = "select id from t order by id";
  ASSERT_EQ(check.execDirect(stmt, sql), 0);
  std::set<int> stored;
  for (;;) {
    // Request 13 is fetch in the handler table. Any nonzero code, including no data, ends the
    // loop.
    if (check.request(13, Req().hstmt(stmt)) != 0) break;
    std::vector<uint8_t> data;
    // Request 43 reads column 1 as SQL_C_SLONG into a 4-byte area.
    ASSERT_EQ(check.request(43, Req().hstmt(stmt).s(1).s(SQL_C_SLONG).out(0x1202, 4).l(4).null(), &data), 0);
    auto bytes = Reply(data).b();
    ASSERT_EQ(bytes.size(), 4u);
    stored.insert(int32_t(Reply::get(bytes.data())));
  }
  for (int id : acknowledged) EXPECT_TRUE(stored.count(id)) << "acknowledged row " << id << " lost";
  // stored may hold more rows than acknowledged, since a row can be stored even when its client
  // saw the session fail.
  EXPECT_GE(stored.size(), acknowledged.size());
  std::printf("balancer: %zu rows acknowledged, all stored; %d sessions failed while a server stopped\n",
              acknowledged.size(), failedWhileStopping);
}

}  // namespace
}  // namespace qn::exec::test
