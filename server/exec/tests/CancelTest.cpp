// A statement running in the back end is cancelled from another thread, as the server
// does when the client is gone: SQLite (an endless count) and, when at hand, PostgreSQL
// (pg_sleep, QN_TEST_PG_PORT).
#include <chrono>
#include <future>
#include <thread>

#include "TestSupport.h"

namespace qn::exec::test {
namespace {

using namespace std::chrono_literals;

class CancelTest : public SessionTest {
 protected:
  // Runs `sql` on its own thread, cancels it after 300 ms; returns the reply code and how
  // long the call took, or nullopt when it did not end within five seconds.
  std::optional<std::pair<int16_t, std::chrono::milliseconds>> cancelAfterAWhile(const std::string& sql) {
    uint32_t stmt = allocStmt();
    const auto start = std::chrono::steady_clock::now();
    auto running = std::async(std::launch::async, [&] { return execDirect(stmt, sql); });
    std::this_thread::sleep_for(300ms);
    active->cancelRunning();
    if (running.wait_for(5s) != std::future_status::ready) return std::nullopt;
    return std::make_pair(running.get(), std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - start));
  }
};

TEST_F(CancelTest, SQLiteStatementEndsWhenCancelled) {
  connect();
  auto ended = cancelAfterAWhile(
      "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c");
  ASSERT_TRUE(ended.has_value()) << "the statement did not end after the cancel";
  EXPECT_EQ(ended->first, SQL_ERROR);
  EXPECT_LT(ended->second, 2000ms);
  // The session goes on: the next statement runs normally.
  EXPECT_EQ(execDirect(allocStmt(), "select 1"), 0) << firstError();
}

TEST_F(CancelTest, PostgresStatementEndsWhenCancelled) {
  if (!pgPort()) GTEST_SKIP() << "no PostgreSQL server (QN_TEST_PG_PORT)";
  ASSERT_EQ(call(req(7), Req().x("qnpg").s(-3).x("").s(0).x("").s(0)), 0) << firstError();
  auto ended = cancelAfterAWhile("select pg_sleep(30)");
  ASSERT_TRUE(ended.has_value()) << "pg_sleep did not end after the cancel";
  EXPECT_EQ(ended->first, SQL_ERROR);
  EXPECT_LT(ended->second, 2000ms);
}

TEST_F(CancelTest, CancelWithoutARunningStatementIsHarmless) {
  connect();
  session.cancelRunning();
  uint32_t stmt = allocStmt();
  session.cancelRunning();
  EXPECT_EQ(execDirect(stmt, "select 1"), 0) << firstError(stmt);
}

}  // namespace
}  // namespace qn::exec::test
