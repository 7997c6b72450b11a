// Blocks read ahead on the reader thread: in order whatever else the client asks in
// between (binding changes included), never after the result they belong to, and never left running when the
// statement or the session goes.
#include <thread>

#include "TestSupport.h"

namespace qn::exec::test {
namespace {

constexpr int kRows = 50;

class BulkReaderTest : public SessionTest {
 protected:
  BulkReaderTest() : SessionTest(Limits{0x1F, 0, 1 << 20}) {}
  void SetUp() override {
    connect();
    first = allocStmt();
    second = allocStmt();
    ASSERT_EQ(execDirect(first, "create table seq(id integer)"), 0);
    ASSERT_EQ(execDirect(first, "insert into seq with recursive n(i) as (select 1 union all select i + 1 from n "
                                "where i < " + std::to_string(kRows) + ") select i from n"),
              0);
  }
  // Bulk reading of `rows` per block on a fresh result of `sql`, the id bound as SLONG.
  void open(uint32_t stmt, const std::string& sql, int32_t rows = 4) {
    ASSERT_EQ(call(req(51), Req().hstmt(stmt).s(int16_t(4287)).l(rows)), 0);
    ASSERT_EQ(execDirect(stmt, sql), 0) << firstError(stmt);
    ASSERT_EQ(bindId(stmt), 0);
  }
  int16_t bindId(uint32_t stmt) {
    Req bind;
    bind.hstmt(stmt).s(1).s(SQL_C_SLONG).out(0x1202, 4).l(4).out(0x1206, 4).s(1);
    return call(req(4), bind);
  }
  // One block request as the server core makes it: the reply, then the time after it.
  std::vector<uint32_t> block(uint32_t stmt, int16_t expectedCode = 0, int32_t rows = 4) {
    Reply r = reply(req(124), Req().hstmt(stmt).l(rows), expectedCode);
    active->afterReply();
    std::vector<uint32_t> ids;
    const int32_t count = r.l();
    auto bytes = r.b();
    EXPECT_EQ(bytes.size(), size_t(count) * 14);
    for (size_t at = 0; at + 14 <= bytes.size(); at += 14) ids.push_back(Reply::get(&bytes[at + 2 + 8]));
    return ids;
  }
  static std::vector<uint32_t> range(uint32_t from, uint32_t to) {
    std::vector<uint32_t> out;
    for (uint32_t i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i) out.push_back(i);
    return out;
  }
  uint32_t first = 0, second = 0;
};

TEST_F(BulkReaderTest, BlocksArriveInOrderAcrossOtherRequests) {
  open(first, "select id from seq order by id");
  open(second, "select id from seq order by id desc");
  std::vector<uint32_t> up, down;
  for (int round = 0; up.size() < size_t(kRows); ++round) {
    auto ids = block(first);
    ASSERT_FALSE(ids.empty()) << "after " << up.size() << " rows";
    up.insert(up.end(), ids.begin(), ids.end());
    // Requests that keep the blocks read ahead: the column count and the row count.
    if (round % 3 == 0) {
      EXPECT_EQ(call(req(18), Req().hstmt(first).out(0x1205, 2)), 0);
    }
    if (round % 4 == 1) {
      EXPECT_EQ(call(req(20), Req().hstmt(first).out(0x1206, 4)), 0);
    }
    // The application moving its binding, or dropping and making it again: the layout
    // holds for the rest of the result.
    if (round % 4 == 2) {
      EXPECT_EQ(bindId(first), 0);
    }
    if (round % 5 == 3) {
      EXPECT_EQ(call(req(16), Req().hstmt(first).s(SQL_UNBIND)), 0);
      EXPECT_EQ(bindId(first), 0);
    }
    // The other statement's blocks, in turns with the first's.
    if (round % 2 == 0)
      for (uint32_t id : block(second)) down.push_back(id);
  }
  EXPECT_EQ(up, range(1, kRows));
  EXPECT_TRUE(block(first, kNoData).empty());
  while (down.size() < size_t(kRows)) {
    auto ids = block(second);
    ASSERT_FALSE(ids.empty());
    down.insert(down.end(), ids.begin(), ids.end());
  }
  EXPECT_EQ(down, range(kRows, 1));
  EXPECT_TRUE(block(second, kNoData).empty());
}

TEST_F(BulkReaderTest, BlocksReadAheadNeverOutliveTheirResult) {
  struct Case {
    const char* what;
    int16_t function;
    Req request;
  } cases[] = {
      {"closed", 16, Req().hstmt(first).s(SQL_CLOSE)},
      {"cancelled", 5, Req().hstmt(first)},
  };
  for (const auto& c : cases) {
    open(first, "select id from seq order by id");
    EXPECT_EQ(block(first), range(1, 4)) << c.what;
    // Let the reader fill its slots with the rows that follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(call(req(c.function), c.request), 0) << c.what << ": " << firstError(first);
    call(req(16), Req().hstmt(first).s(SQL_CLOSE));
    open(first, "select id from seq order by id desc");
    EXPECT_EQ(block(first), range(kRows, kRows - 3)) << c.what;
    EXPECT_EQ(block(first), range(kRows - 4, kRows - 7)) << c.what;
    ASSERT_EQ(call(req(16), Req().hstmt(first).s(SQL_CLOSE)), 0);
  }
  // A client naming another block size mid-result gets the rows read ahead, in blocks
  // of the size its layout has, none skipped.
  open(first, "select id from seq order by id");
  EXPECT_EQ(block(first), range(1, 4));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(block(first, 0, 6), range(5, 8));
  EXPECT_EQ(block(first, 0, 2), range(9, 12));
}

TEST_F(BulkReaderTest, StatementOrSessionGoesWhileReading) {
  open(first, "select id from seq order by id", 2);
  EXPECT_EQ(block(first, 0, 2), range(1, 2));
  ASSERT_EQ(call(req(16), Req().hstmt(first).s(SQL_DROP)), 0);
  EXPECT_EQ(call(req(124), Req().hstmt(first).l(2)), SQL_INVALID_HANDLE);

  // A session ended, or cancelled from another thread, while its reader runs.
  for (int i = 0; i < 20; ++i) {
    ExecSession other(Limits{0x1F, 0, 1 << 20});
    active = &other;
    connect();
    uint32_t stmt = allocStmt();
    open(stmt, "select a.id from seq a, seq b order by a.id, b.id", 2);
    EXPECT_EQ(block(stmt, 0, 2), std::vector<uint32_t>({1, 1}));
    if (i % 2) {
      std::thread canceller([&] { other.cancelRunning(); });
      canceller.join();
    }
    active = &session;
  }
}

}  // namespace
}  // namespace qn::exec::test
