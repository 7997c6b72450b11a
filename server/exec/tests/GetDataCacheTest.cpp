/*
 * Checks how a statement learns a column layout from the client's get-data calls and then sends
 * the learned values with each later fetch. It also checks how bulk block requests pack bound or
 * learned columns into rows within the message budget. The fixture connects with limits whose
 * options turn the cache on, fills a three-row item table, and keeps one statement that tests may
 * drop and allocate again. A cached entry is a 4-byte indicator and a 2-byte code, with its data
 * starting 8 bytes in; BulkTest adds enabling bulk reading and binding columns.
 */
#include "TestSupport.h"

namespace qn::exec::test {
namespace {

class CacheTest : public SessionTest {
 protected:
  // 0x1F grants the option the cache needs; a session built with 0xD gets no cached columns.
  CacheTest() : SessionTest(Limits{0x1F, 0, 1 << 20}) {}
  void SetUp() override {
    connect();
    stmt = allocStmt();
    ASSERT_EQ(execDirect(stmt, "create table item(id integer, name varchar(20))"), 0);
    ASSERT_EQ(execDirect(stmt, "insert into item values (1, 'abc'), (2, NULL), (3, 'hello')"), 0);
  }
  Req getData(int16_t column, int16_t cType, int32_t length) {
    // The request names the column and C type, then an output area of `length` bytes, the same
    // length as a number, and a 4-byte indicator area.
    return Req().hstmt(stmt).s(column).s(cType).out(0x1202, uint32_t(length)).l(length).out(0x1206, 4);
  }
  std::vector<uint8_t> fetch() {
    std::vector<uint8_t> out;
    // The reply bytes are returned as they are: empty when nothing is cached, otherwise the cache
    // block.
    EXPECT_EQ(call(req(13), Req().hstmt(stmt), &out), 0) << firstError(stmt);
    return out;
  }
  struct Entry {
    int32_t indicator;
    int16_t code;
    std::string data;
  };
  static Entry entry(const std::vector<uint8_t>& block, size_t offset, size_t length) {
    EXPECT_LE(offset + 8 + length, block.size());
    // On an entry past the block's end the EXPECT records the failure and a default Entry is
    // returned, so the block is never read out of range.
    if (offset + 8 + length > block.size()) return {};
    // The code is assembled little-endian from bytes 4 and 5.
    return {int32_t(Reply::get(&block[offset])), int16_t(block[offset + 4] | block[offset + 5] << 8),
            std::string(block.begin() + long(offset + 8), block.begin() + long(offset + 8 + length))};
  }
  uint32_t stmt = 0;
};

TEST_F(CacheTest, SecondFetchCarriesTheLearnedColumns) {
  ASSERT_EQ(execDirect(stmt, "select id, name from item order by id"), 0);
  // The first fetch of a result carries nothing; the get-data calls on that row make up the layout
  // used from the next fetch on.
  EXPECT_TRUE(fetch().empty()) << "the first row only teaches";
  // Column 2 is asked for before column 1, yet each later block holds the id at offset 0 and the
  // name at offset 12.
  reply(req(43), getData(2, SQL_C_CHAR, 10));
  reply(req(43), getData(1, SQL_C_SLONG, 4));
  struct Row {
    int32_t id;
    int32_t nameIndicator;
    std::string name;
  } rows[] = {{2, SQL_NULL_DATA, std::string(10, '\0')}, {3, 5, std::string("hello\0\0\0\0\0", 10)}};
  for (const auto& row : rows) {
    Reply r(fetch());
    auto block = r.b();
    EXPECT_TRUE(r.atEnd());
    // Sizes: the id entry takes 8 + 4 = 12 bytes and the name entry 8 + 10 = 18, 30 in all.
    ASSERT_EQ(block.size(), 4u + 8 + 10 + 8);
    Entry id = entry(block, 0, 4);
    EXPECT_EQ(id.indicator, 4);
    EXPECT_EQ(id.code, 0);
    EXPECT_EQ(Reply::get(reinterpret_cast<const uint8_t*>(id.data.data())), uint32_t(row.id));
    Entry name = entry(block, 12, 10);
    EXPECT_EQ(name.indicator, row.nameIndicator);
    EXPECT_EQ(name.code, 0);
    EXPECT_EQ(name.data, row.name);
  }
  std::vector<uint8_t> out;
  // After the last row the fetch returns kNoData with an empty reply.
  EXPECT_EQ(call(req(13), Req().hstmt(stmt), &out), kNoData);
  EXPECT_TRUE(out.empty());
}

TEST_F(CacheTest, LayoutSkipsColumnsAtOrAboveTheLimit) {
  struct Case {
    const char* what;
    std::vector<std::pair<int16_t, int32_t>> learned;  // column (1 = integer, 2 = text), length
    size_t blockSize;
  } cases[] = {
      {"a long first column is skipped, later ones stay", {{2, 300}, {1, 4}}, 12},
      {"after a placed column a long one ends the layout", {{1, 4}, {2, 300}, {3, 4}}, 12},
      {"exactly the limit is too long", {{2, 256}}, 0},
      {"just below the limit fits", {{2, 255}}, 263},
  };
  // An entry takes 8 bytes plus its length, and lengths of 256 or more are not placed: 12 is 8 +
  // 4, 263 is 8 + 255, and 256 gives an empty block.
  for (const auto& c : cases) {
    // Each case starts on a new statement so no layout learned in an earlier case carries over.
    ASSERT_EQ(call(req(16), Req().hstmt(stmt).s(SQL_DROP)), 0);
    stmt = allocStmt();
    ASSERT_EQ(execDirect(stmt, "select id, name, id + 1 from item order by id"), 0);
    // This fetch only teaches, so its reply is not examined.
    fetch();
    for (auto [column, length] : c.learned)
      call(req(43), getData(column, column == 2 ? SQL_C_CHAR : SQL_C_SLONG, length));
    Reply r(fetch());
    EXPECT_EQ(r.b().size(), c.blockSize) << c.what;
  }
}

TEST_F(CacheTest, TruncatedCachedValueLeavesTheRestOnTheServer) {
  ASSERT_EQ(execDirect(stmt, "select name from item where id = 3 union all select 'xyzzy'"), 0);
  fetch();
  // The 3-byte area is too small for "hello", so this get-data itself reports truncation.
  reply(req(43), getData(1, SQL_C_CHAR, 3), SQL_SUCCESS_WITH_INFO);
  Reply r(fetch());
  auto block = r.b();
  Entry e = entry(block, 0, 3);
  // The cached "xyzzy" is cut to "xy" plus a terminator, with the full length 5 as its indicator,
  // code SQL_SUCCESS_WITH_INFO and state 01004.
  EXPECT_EQ(e.indicator, 5);
  EXPECT_EQ(e.code, SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(e.data, std::string("xy\0", 3));
  std::string state;
  firstError(stmt, &state);
  EXPECT_EQ(state, "01004");
  // The next get-data continues where the cached part stopped: "zzy", length 3, plus its
  // terminator.
  Reply rest = reply(req(43), getData(1, SQL_C_CHAR, 10));
  EXPECT_EQ(rest.l(), 3);
  EXPECT_EQ(rest.b(), (std::vector<uint8_t>{'z', 'z', 'y', 0}));
}

TEST_F(CacheTest, NoCacheWithBoundColumnsOrWithoutTheOption) {
  ASSERT_EQ(execDirect(stmt, "select id from item order by id"), 0);
  Req bind;
  bind.hstmt(stmt).s(1).s(SQL_C_SLONG).out(0x1202, 4).l(4).out(0x1206, 4).s(1);
  ASSERT_EQ(call(req(4), bind), 0);
  fetch();
  // With a column bound, this get-data adds nothing to the fetch reply that follows.
  call(req(43), getData(1, SQL_C_SLONG, 4));
  Reply r(fetch());
  // The two items are the bound column's indicator and value.
  r.b(2);
  r.b(2);
  EXPECT_TRUE(r.atEnd()) << "column items only";

  // 0xD lacks the cache option, so every fetch reply stays empty even after get-data; the requests
  // assume the first statement id is 1.
  ExecSession plain(Limits{0xD, 0, 1 << 20});
  std::vector<uint8_t> out;
  Req c = Req().x("qntest").s(-3).x("").s(0).x("").s(0);
  ASSERT_EQ(plain.handle(req(7), 0, c.bytes.data(), c.bytes.size(), out), 0);
  Req a = Req().out(0x1208, 4);
  ASSERT_EQ(plain.handle(req(3), 0, a.bytes.data(), a.bytes.size(), out), 0);
  Req e = Req().hstmt(1).t("select id from item").l(-3);
  ASSERT_EQ(plain.handle(req(11), 0, e.bytes.data(), e.bytes.size(), out), 0);
  Req f = Req().hstmt(1);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(plain.handle(req(13), 0, f.bytes.data(), f.bytes.size(), out), 0);
    EXPECT_TRUE(out.empty());
    Req g = Req().hstmt(1).s(1).s(SQL_C_SLONG).out(0x1202, 4).l(4).out(0x1206, 4);
    plain.handle(req(43), 0, g.bytes.data(), g.bytes.size(), out);
  }
}

TEST_F(CacheTest, BindBlockBindsEveryEntryAtOnce) {
  ASSERT_EQ(execDirect(stmt, "select id, name from item order by id"), 0);
  // The table holds three 36-byte entries, one per column number, with entry 0 left all zero.
  std::vector<uint8_t> table(3 * 36, 0);
  auto entryAt = [&](int n, uint32_t data, uint32_t length, uint32_t indicator, int16_t cType) {
    uint8_t* e = table.data() + n * 36;
    Req::put(e, data);
    Req::put(e + 4, length);
    Req::put(e + 8, indicator);
    // Per entry: data address at 0, data length at 4, indicator address at 8, a 1 at offset 24,
    // and the C type little-endian at 32.
    Req::put(e + 24, 1);
    e[32] = uint8_t(cType);
    e[33] = uint8_t(uint16_t(cType) >> 8);
  };
  entryAt(1, 0x1000, 4, 0x2000, SQL_C_SLONG);
  entryAt(2, 0x3000, 8, 0, SQL_C_CHAR);
  // The count of 3 matches the three entries in the table.
  ASSERT_EQ(call(req(123), Req().hstmt(stmt).s(3).b(table.data(), table.size())), 0) << firstError(stmt);
  Reply r(fetch());
  EXPECT_EQ(r.b(2), (std::vector<uint8_t>{4, 0, 0, 0}));
  EXPECT_EQ(r.b(2), (std::vector<uint8_t>{1, 0, 0, 0}));
  // Column 1 yields an indicator and a value, while column 2 has a zero indicator address and
  // yields only its 8 data bytes.
  EXPECT_EQ(r.b(3), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0, 0, 0}));
  EXPECT_TRUE(r.atEnd());
  // A count of 4 with a table of only three entries is refused.
  EXPECT_EQ(call(req(123), Req().hstmt(stmt).s(4).b(table.data(), table.size())), SQL_ERROR);
}

}  // namespace
}  // namespace qn::exec::test

namespace qn::exec::test {
namespace {

class BulkTest : public CacheTest {
 protected:
  // Sets statement option 4287 to the rows per block, then reads it back to confirm the value
  // took.
  void enableBulk(int32_t rows) {
    ASSERT_EQ(call(req(51), Req().hstmt(stmt).s(int16_t(4287)).l(rows)), 0);
    Reply r = reply(req(46), Req().hstmt(stmt).s(int16_t(4287)).out(0x1202, 4));
    EXPECT_EQ(Reply::get(r.b().data()), uint32_t(rows));
  }
  void bind(int16_t column, int16_t cType, int32_t length) {
    Req r;
    r.hstmt(stmt).s(column).s(cType).out(0x1202, uint32_t(length)).l(length).out(0x1206, 4).s(1);
    ASSERT_EQ(call(req(4), r), 0);
  }
};

// A row is a 2-byte code, the id entry (12 bytes) and the name entry (8 + 8), 30 bytes in all. A
// 316-byte budget (256 + 60) holds two rows and 315 only one, so the three rows come as {3}, {2,
// 1} or {1, 1, 1}.
TEST_F(BulkTest, BlocksOfBoundRowsWithinTheBudget) {
  struct Case {
    uint32_t maxMessage;
    std::vector<int32_t> blockRows;  // rows per block until the data ends
  } cases[] = {{1 << 20, {3}}, {256 + 2 * 30, {2, 1}}, {256 + 59, {1, 1, 1}}};
  for (const auto& c : cases) {
    ExecSession small(Limits{0xD, 0, c.maxMessage});
    active = &small;
    connect();
    stmt = allocStmt();
    enableBulk(10);
    ASSERT_EQ(execDirect(stmt, "select id, name from item order by id"), 0);
    bind(1, SQL_C_SLONG, 4);
    bind(2, SQL_C_CHAR, 8);
    std::vector<uint8_t> rows;
    for (int32_t expected : c.blockRows) {
      Reply r = reply(req(124), Req().hstmt(stmt).l(10));
      EXPECT_EQ(r.l(), expected) << c.maxMessage;
      auto block = r.b();
      // Each block is exactly its row count times 30 bytes.
      EXPECT_EQ(block.size(), size_t(expected) * 30);
      rows.insert(rows.end(), block.begin(), block.end());
      EXPECT_TRUE(r.atEnd());
    }
    // The request after the data ends gets kNoData, a count of 0 and an empty block.
    Reply end = reply(req(124), Req().hstmt(stmt).l(10), kNoData);
    EXPECT_EQ(end.l(), 0);
    EXPECT_TRUE(end.b().empty());
    // 3 rows × 30 bytes = 90.
    ASSERT_EQ(rows.size(), 90u);
    // Second row: code, then id (indicator, code, data), then a null name.
    const uint8_t* row = rows.data() + 30;
    EXPECT_EQ(row[0] | row[1] << 8, 0);
    Entry id = entry(rows, 30 + 2, 4);
    EXPECT_EQ(id.indicator, 4);
    EXPECT_EQ(Reply::get(reinterpret_cast<const uint8_t*>(id.data.data())), 2u);
    EXPECT_EQ(entry(rows, 30 + 2 + 12, 8).indicator, SQL_NULL_DATA);
    // The third row starts at 60; its name entry follows the 2-byte code and the 12-byte id entry.
    Entry name = entry(rows, 60 + 2 + 12, 8);
    EXPECT_EQ(name.indicator, 5);
    EXPECT_EQ(name.data, std::string("hello\0\0\0", 8));
    active = &session;
  }
}

// The first fetch consumes row 1 while teaching, so the block holds rows 2 and 3, each 2 + 8 + 6 =
// 16 bytes.
TEST_F(BulkTest, WithoutBindingsTheLearnedColumnsFormTheRow) {
  enableBulk(10);
  ASSERT_EQ(execDirect(stmt, "select id, name from item order by id"), 0);
  EXPECT_TRUE(fetch().empty());
  reply(req(43), getData(2, SQL_C_CHAR, 6));
  Reply r = reply(req(124), Req().hstmt(stmt).l(10));
  EXPECT_EQ(r.l(), 2);
  auto block = r.b();
  ASSERT_EQ(block.size(), 2u * 16);
  EXPECT_EQ(entry(block, 2, 6).indicator, SQL_NULL_DATA);
  Entry hello = entry(block, 16 + 2, 6);
  EXPECT_EQ(hello.indicator, 5);
  EXPECT_EQ(hello.data, std::string("hello", 6));
}

// The id of each row of a block laid out as (id SLONG, 4 bytes) alone.
std::vector<uint32_t> ids(const std::vector<uint8_t>& block) {
  std::vector<uint32_t> out;
  // A row is 14 bytes, a 2-byte code and an 8-byte entry header before the 4 id bytes, so the id
  // is read at row + 10.
  for (size_t row = 0; row + 14 <= block.size(); row += 14) out.push_back(Reply::get(&block[row + 2 + 8]));
  return out;
}

TEST_F(BulkTest, NextBlockIsReadAheadAndDroppedOnClose) {
  enableBulk(2);
  ASSERT_EQ(execDirect(stmt, "select id from item order by id"), 0);
  bind(1, SQL_C_SLONG, 4);
  Reply first = reply(req(124), Req().hstmt(stmt).l(2));
  EXPECT_EQ(first.l(), 2);
  EXPECT_EQ(ids(first.b()), (std::vector<uint32_t>{1, 2}));
  active->afterReply();  // the block after a full one is read while the client works
  Reply second = reply(req(124), Req().hstmt(stmt).l(2));
  EXPECT_EQ(second.l(), 1);
  EXPECT_EQ(ids(second.b()), (std::vector<uint32_t>{3}));
  active->afterReply();  // a short block ended the result: nothing more to read
  Reply end = reply(req(124), Req().hstmt(stmt).l(2), kNoData);
  EXPECT_EQ(end.l(), 0);

  // A block read ahead of a closed result is never sent.
  ASSERT_EQ(execDirect(stmt, "select id from item order by id"), 0);
  // The same statement is executed again without closing, after the earlier result ended with
  // kNoData.
  Reply again = reply(req(124), Req().hstmt(stmt).l(2));
  EXPECT_EQ(again.l(), 2);
  EXPECT_EQ(ids(again.b()), (std::vector<uint32_t>{1, 2}));
  active->afterReply();
  // The close comes after afterReply, so a block may already be read ahead; the descending result
  // then starting at 3, 2 shows none of it was sent.
  ASSERT_EQ(call(req(16), Req().hstmt(stmt).s(SQL_CLOSE)), 0);
  ASSERT_EQ(execDirect(stmt, "select id from item order by id desc"), 0);
  Reply fresh = reply(req(124), Req().hstmt(stmt).l(2));
  EXPECT_EQ(fresh.l(), 2);
  EXPECT_EQ(ids(fresh.b()), (std::vector<uint32_t>{3, 2}));
  // After bulk reading the statement's own bindings serve an ordinary fetch again.
  ASSERT_EQ(call(req(16), Req().hstmt(stmt).s(SQL_CLOSE)), 0);
  ASSERT_EQ(execDirect(stmt, "select id from item order by id"), 0);
  // The binding made for bulk reading still serves this plain fetch: the indicator item, then the
  // value 1.
  Reply one(fetch());
  EXPECT_EQ(one.b(2), (std::vector<uint8_t>{4, 0, 0, 0}));  // indicator
  EXPECT_EQ(one.b(2), (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST_F(BulkTest, RefusedWhenNotEnabled) {
  ASSERT_EQ(execDirect(stmt, "select id from item"), 0);
  // The fixture's statement never had bulk reading enabled, so the block request is refused.
  EXPECT_EQ(call(req(124), Req().hstmt(stmt).l(10)), SQL_ERROR);
}

}  // namespace
}  // namespace qn::exec::test
