// Benchmark (not a test): connections per second through quillnet-server (connect,
// handshake, data source, one small query, disconnect) at 1, 16 and 64 concurrent
// clients, against the same work on the data source directly in this process, and the
// server's memory per idle connection.
//   quillnet_server_bench [--seconds S]
#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "../tests/WireClient.h"
#include "tests/ServerProcess.h"

namespace {

using namespace qn::exec::test;
using Clock = std::chrono::steady_clock;

// One full session over the wire; any failure before the statement exists returns false at once,
// without the later requests.
bool oneSession(int port) {
  WireClient c(port);
  if (!c.connected() || !c.handshake() || c.connectTo("qntest") != 0) return false;
  uint32_t stmt = c.allocStatement();
  const std::string sql = "select 1";
  // A zero statement handle counts as failure and skips the query. The query counts only when both
  // the execution and the request with function 13 answer 0.
  bool ok = stmt && c.execDirect(stmt, sql) == 0 &&
            c.request(13, Req().hstmt(stmt)) == 0;
  // The request with function 9 is evaluated before `ok`, so it is sent whether or not the query
  // succeeded.
  return c.request(9, Req()) == 0 && ok;
}

// Same work in this process through the driver manager; true only when the execution and one fetch
// both succeed. The disconnect follows only a successful connect.
bool oneDirect() {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT st = SQL_NULL_HSTMT;
  bool ok = false;
  if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
    // The ODBC version has to be set on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    if (SQL_SUCCEEDED(SQLConnect(dbc, (SQLCHAR*)"qntest", SQL_NTS, nullptr, 0, nullptr, 0))) {
      SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
      ok = SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)"select 1", SQL_NTS)) && SQL_SUCCEEDED(SQLFetch(st));
      SQLFreeHandle(SQL_HANDLE_STMT, st);
      SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  return ok;
}

// Completed sessions per second with `clients` threads running `work` for `seconds`.
template <typename Work>
double rate(int clients, double seconds, Work work, int* failures) {
  std::atomic<long> done{0}, failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int i = 0; i < clients; ++i) {
    // Each thread tests the flag only between sessions, so a session started before the stop
    // finishes and is counted.
    threads.emplace_back([&] {
      while (!stop) (work() ? done : failed)++;
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  *failures = int(failed);
  // Time is taken after the joins, so it includes that tail: 3000 sessions over 2.0 s of sleep
  // plus 0.05 s of joining give about 1463 per second.
  return double(done) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Example: "VmRSS:   51200 kB" gives 51200, since stol skips the blanks and stops at the unit.
// Returns -1 when the file or the line is missing.
long rssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Server memory per idle connection, in KB: handshake only, or connected to the data source.
double idleKb(qn::test::ServerProcess& server, int count, bool dataSource) {
  std::vector<std::unique_ptr<WireClient>> idle;
  // A first round warms what every connection shares (driver libraries, allocator arenas).
  for (int warm = 0; warm < 2; ++warm) {
    idle.clear();
    // The pauses let the server settle before each reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long before = rssKb(server.pid());
    for (int i = 0; i < count; ++i) {
      auto c = std::make_unique<WireClient>(server.port());
      // A single failed connection makes the whole measurement -1.
      if (!c->handshake() || (dataSource && c->connectTo("qntest") != 0)) return -1;
      idle.push_back(std::move(c));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Only the second round counts: 200 connections raising the resident size from 40000 KB to
    // 80000 KB give 200 KB each.
    if (warm == 1) return double(rssKb(server.pid()) - before) / count;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2.0;
  // A trailing --seconds without a value is ignored; a non-numeric value gives 0 seconds.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--seconds") seconds = std::atof(argv[++i]);
  OdbcSandbox::instance().freshDatabase();
  qn::test::ServerProcess server(
      "Expose = qntest\nMaxConnections = 2000\nMaxPendingHandshakes = 512\nLogLevel = warning\n");
  if (!server.started()) {
    std::fprintf(stderr, "quillnet-server did not start:\n%s", server.log().c_str());
    return 1;
  }
  std::printf("connections per second (connect, handshake, data source, select 1, disconnect), %.1f s each\n",
              seconds);
  std::printf("%8s %14s %14s %8s %9s\n", "clients", "server conn/s", "direct conn/s", "ratio", "failures");
  // For each client count the server runs first and the direct work second. A ratio below 1 means
  // the server completes fewer sessions per second.
  for (int clients : {1, 16, 64}) {
    int failedServer = 0, failedDirect = 0;
    const double viaServer = rate(clients, seconds, [&] { return oneSession(server.port()); }, &failedServer);
    const double direct = rate(clients, seconds, oneDirect, &failedDirect);
    std::printf("%8d %14.0f %14.0f %8.2f %9d\n", clients, viaServer, direct, viaServer / direct,
                failedServer + failedDirect);
  }
  const int idle = 200;
  const double handshakeOnly = idleKb(server, idle, false);
  const double connected = idleKb(server, idle, true);
  std::printf("server memory per idle connection (%d connections): %.1f KB after the handshake, "
              "%.1f KB connected to the data source (target: under 200 KB)\n",
              idle, handshakeOnly, connected);
  std::printf("target: over 1000 connections/s at 16 clients\n");
  return 0;
}
