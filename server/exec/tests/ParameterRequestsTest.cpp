/*
 * Drives an ExecSession's parameter handling through raw request messages. Request 19 prepares the
 * statement, request 72 binds its parameters, and request 12 executes it. The execute request's
 * index-2 and index-3 items carry the per-row values, indicators and character bytes. Before each
 * test the fixture connects, allocates one statement and creates the item table. rows() reads the
 * table back through a second statement, so the prepared one keeps its bindings. The
 * data-at-execution tests follow the request 48/49 exchange until the value is complete, and one
 * test calls writeOutputParameters on a hand-built Statement with no session at all.
 */
#include "TestSupport.h"

namespace qn::exec::test {
namespace {

// Packs each value as four little-endian bytes, the layout the index-2 and index-3 items carry;
// le32({4}) gives 04 00 00 00 and le32({SQL_NTS}) gives FD FF FF FF.
std::vector<uint8_t> le32(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return out;
}

class ParameterTest : public SessionTest {
 protected:
  void SetUp() override {
    connect();
    stmt = allocStmt();
    ASSERT_EQ(execDirect(stmt, "create table item(id integer, name varchar(20))"), 0);
  }
  // length is sent twice: it sizes the output slot tagged 0x1202 and follows it as a long, and it
  // is this size that counts against the budget in BindingBuffersOfOneClientHaveABudget. The items
  // go in the order number, parameter type, C type, SQL type, a fixed 20 and 0, then a 4-byte slot
  // tagged 0x1206 and the usable flag as 1 or 0.
  int16_t bindParam(int16_t number, int16_t cType, int16_t sqlType, int32_t length,
                    int16_t paramType = SQL_PARAM_INPUT, bool usable = true) {
    Req r;
    r.hstmt(stmt).s(number).s(paramType).s(cType).s(sqlType).l(20).s(0).out(0x1202, uint32_t(length));
    r.l(length).out(0x1206, 4).s(usable ? 1 : 0);
    return call(req(72), r);
  }
  // Every row of the table as "id:name" text, in id order.
  std::string rows() {
    // A separate statement reads the table so that stmt keeps its prepared text and bindings
    // between executions; it is dropped once the loop ends.
    uint32_t q = allocStmt();
    EXPECT_EQ(execDirect(q, "select id || ':' || coalesce(name, '<null>') from item order by id"), 0);
    std::string all;
    // Request 13 returns 0 while a row was fetched; any other code, an error included, ends the
    // loop.
    while (call(req(13), Req().hstmt(q)) == 0) {
      Reply r = reply(req(43), Req().hstmt(q).s(1).s(SQL_C_CHAR).out(0x1202, 64).l(64).out(0x1206, 4));
      // The leading long is skipped, and the bytes are read as a C string, so each row's text ends
      // at the first zero byte in the 64-byte slot.
      r.l();
      auto data = r.b();
      all += std::string(reinterpret_cast<const char*>(data.data())) + ";";
    }
    call(req(16), Req().hstmt(q).s(SQL_DROP));
    return all;
  }
  uint32_t stmt = 0;
};

TEST_F(ParameterTest, ExecuteReadsParameterItemsInPositionOrder) {
  // Prepared once; each case below only executes, reusing the same two bindings.
  ASSERT_EQ(call(req(19), Req().hstmt(stmt).t("insert into item values (?, ?)").l(-3)), 0);
  ASSERT_EQ(bindParam(1, SQL_C_SLONG, SQL_INTEGER, 0), 0) << firstError(stmt);
  ASSERT_EQ(bindParam(2, SQL_C_CHAR, SQL_VARCHAR, 10), 0) << firstError(stmt);
  // Case 1 sends "xyz" with its terminator under SQL_NTS. Case 2 sends three bytes with indicator
  // 2, so only "ab" is kept. Case 3 sends no data item. Case 4 fills all ten bytes of the bound
  // buffer without a zero and is stored whole.
  struct Case {
    int32_t id;
    int32_t indicator;
    std::string data;  // empty: no data item (the indicator is special)
  } cases[] = {
      {1, SQL_NTS, std::string("xyz", 4)},
      {2, 2, std::string("ab", 3)},
      {3, SQL_NULL_DATA, ""},
      {4, SQL_NTS, "abcdefghij"},  // no terminator inside the buffer
  };
  for (const auto& c : cases) {
    Req r;
    // Index 2 carries a 4 and then the id for parameter 1; index 3 carries parameter 2's
    // indicator, followed by its bytes unless the value is NULL.
    r.hstmt(stmt).b(le32({4}).data(), 4, 2).b(le32({c.id}).data(), 4, 2).b(le32({c.indicator}).data(), 4, 3);
    if (!c.data.empty()) r.b(c.data.data(), c.data.size(), 3);
    std::vector<uint8_t> out;
    ASSERT_EQ(call(req(12), r, &out), 0) << c.id << firstError(stmt);
    Reply rep(out);
    // With no row counter registered, the reply is a single long 0; in
    // RegisteredRowCounterFollowsExecution a second long follows it.
    EXPECT_EQ(rep.l(), 0) << "no result columns";
    EXPECT_TRUE(rep.atEnd());
  }
  EXPECT_EQ(rows(), "1:xyz;2:ab;3:<null>;4:abcdefghij;");
}

TEST_F(ParameterTest, MissingOrMisplacedParameterItemsAreRefused) {
  ASSERT_EQ(call(req(19), Req().hstmt(stmt).t("insert into item values (?, ?)").l(-3)), 0);
  ASSERT_EQ(bindParam(1, SQL_C_SLONG, SQL_INTEGER, 0), 0);
  ASSERT_EQ(bindParam(2, SQL_C_CHAR, SQL_VARCHAR, 4), 0);
  Req noData = Req().hstmt(stmt).b(le32({4}).data(), 4, 2);
  Req wrongIndex = Req().hstmt(stmt).b(le32({4}).data(), 4, 3);
  // With the index-3 items missing, or with the only item moved to index 3, the execute is
  // refused, and rows() confirms nothing was inserted.
  for (const Req* r : {&noData, &wrongIndex}) EXPECT_EQ(call(req(12), *r), SQL_ERROR);
  EXPECT_EQ(rows(), "");
  // An input value longer than the announced buffer is taken whole, its indicator
  // giving its length.
  Req longer = Req().hstmt(stmt).b(le32({4}).data(), 4, 2).b(le32({1}).data(), 4, 2).b(le32({6}).data(), 4, 3).b("abcdef", 6, 3);
  EXPECT_EQ(call(req(12), longer), SQL_SUCCESS) << firstError(stmt);
  EXPECT_EQ(rows(), "1:abcdef;");
}

TEST_F(ParameterTest, DataAtExecutionNamesTheParameterByToken) {
  ASSERT_EQ(call(req(19), Req().hstmt(stmt).t("insert into item values (?, ?)").l(-3)), 0);
  ASSERT_EQ(bindParam(1, SQL_C_SLONG, SQL_INTEGER, 0), 0);
  ASSERT_EQ(bindParam(2, SQL_C_CHAR, SQL_LONGVARCHAR, 10), 0);
  Req r;
  // SQL_LEN_DATA_AT_EXEC(5) as the indicator defers parameter 2, so execution stops with
  // SQL_NEED_DATA before anything is written to the reply.
  r.hstmt(stmt).b(le32({4}).data(), 4, 2).b(le32({7}).data(), 4, 2).b(le32({SQL_LEN_DATA_AT_EXEC(5)}).data(), 4, 3);
  std::vector<uint8_t> out;
  ASSERT_EQ(call(req(12), r, &out), SQL_NEED_DATA) << firstError(stmt);
  EXPECT_TRUE(out.empty()) << "no row counter registered";
  // Request 48 answers with the token of the parameter still missing, 0x20002 here, and keeps
  // SQL_NEED_DATA as its code.
  Reply token = reply(req(48), Req().hstmt(stmt).out(0x1206, 4), SQL_NEED_DATA);
  EXPECT_EQ(token.l(), 0x20002);
  EXPECT_TRUE(token.atEnd());
  // Request 49 appends chunks: the first with an explicit length of 3, the second with SQL_NTS,
  // together giving "hello".
  EXPECT_EQ(call(req(49), Req().hstmt(stmt).b("hel", 3).l(3)), 0) << firstError(stmt);
  EXPECT_EQ(call(req(49), Req().hstmt(stmt).b("lo", 2).l(SQL_NTS)), 0) << firstError(stmt);
  // A further request 48 with no parameter left finishes the execution, with code 0 and a single
  // long 0.
  Reply done = reply(req(48), Req().hstmt(stmt).out(0x1206, 4));
  EXPECT_EQ(done.l(), 0);
  EXPECT_TRUE(done.atEnd());
  EXPECT_EQ(rows(), "7:hello;");
}

// Character values sent at execution time are kept whole however small the client's buffer.
TEST_F(ParameterTest, DataAtExecutionIsNotCutToTheClientBuffer) {
  // The value is 39 characters, split 9, 20 and 10 bytes in the first case and 20 and 19 in the
  // second, while the bound buffer holds only 4.
  const std::string value = "a lot of forty characters sent in three";
  ASSERT_EQ(call(req(19), Req().hstmt(stmt).t("insert into item values (?, ?)").l(-3)), 0);
  ASSERT_EQ(bindParam(1, SQL_C_SLONG, SQL_INTEGER, 0), 0);
  ASSERT_EQ(bindParam(2, SQL_C_CHAR, SQL_VARCHAR, 4), 0);
  struct Chunk {
    std::string bytes;
    int32_t length;
  };
  struct Case {
    int32_t indicator;
    std::vector<Chunk> chunks;
    std::string stored;
  } cases[] = {
      {SQL_DATA_AT_EXEC, {{value.substr(0, 9), 9}, {value.substr(9, 20), SQL_NTS}, {value.substr(29), 10}}, value},
      {SQL_LEN_DATA_AT_EXEC(39), {{value.substr(0, 20), 20}, {value.substr(20), 19}}, value},
      // Announced shorter than sent: what arrives counts.
      {SQL_LEN_DATA_AT_EXEC(3), {{"abcd", 4}, {"efgh", 4}}, "abcdefgh"},
      // A terminator the client counted in its last chunk is not part of the value.
      {SQL_DATA_AT_EXEC, {{"hello ", 6}, {std::string("world", 6), 6}}, "hello world"},
  };
  std::string expected;
  int32_t id = 0;
  // ids count up from 1, so the expected table text is built in case order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ++id;
    Req r;
    r.hstmt(stmt).b(le32({4}).data(), 4, 2).b(le32({id}).data(), 4, 2).b(le32({c.indicator}).data(), 4, 3);
    ASSERT_EQ(call(req(12), r), SQL_NEED_DATA) << firstError(stmt);
    EXPECT_EQ(reply(req(48), Req().hstmt(stmt).out(0x1206, 4), SQL_NEED_DATA).l(), 0x20002);
    for (const auto& chunk : c.chunks)
      EXPECT_EQ(call(req(49), Req().hstmt(stmt).b(chunk.bytes.data(), chunk.bytes.size()).l(chunk.length)), 0)
          << firstError(stmt);
    // The closing request 48 returns 0 once all chunks have arrived, ending the exchange and
    // inserting the row.
    EXPECT_EQ(call(req(48), Req().hstmt(stmt).out(0x1206, 4)), 0) << firstError(stmt);
    expected += std::to_string(id) + ":" + c.stored + ";";
  }
  EXPECT_EQ(rows(), expected);
}

TEST_F(ParameterTest, CancelledDataAtExecutionLeavesNothingBehind) {
  ASSERT_EQ(call(req(19), Req().hstmt(stmt).t("insert into item values (?, ?)").l(-3)), 0);
  ASSERT_EQ(bindParam(1, SQL_C_SLONG, SQL_INTEGER, 0), 0);
  ASSERT_EQ(bindParam(2, SQL_C_CHAR, SQL_VARCHAR, 4), 0);
  Req r;
  r.hstmt(stmt).b(le32({4}).data(), 4, 2).b(le32({5}).data(), 4, 2).b(le32({SQL_DATA_AT_EXEC}).data(), 4, 3);
  ASSERT_EQ(call(req(12), r), SQL_NEED_DATA) << firstError(stmt);
  ASSERT_EQ(call(req(48), Req().hstmt(stmt).out(0x1206, 4)), SQL_NEED_DATA);
  EXPECT_EQ(call(req(49), Req().hstmt(stmt).b("stale", 5).l(5)), 0);
  // Request 5 between the two executions discards the pending chunk, so the second run starts its
  // value over and stores "fresh" rather than "stalefresh".
  EXPECT_EQ(call(req(5), Req().hstmt(stmt)), 0) << firstError(stmt);
  ASSERT_EQ(call(req(12), r), SQL_NEED_DATA) << firstError(stmt);
  ASSERT_EQ(call(req(48), Req().hstmt(stmt).out(0x1206, 4)), SQL_NEED_DATA);
  EXPECT_EQ(call(req(49), Req().hstmt(stmt).b("fresh", 5).l(5)), 0);
  EXPECT_EQ(call(req(48), Req().hstmt(stmt).out(0x1206, 4)), 0) << firstError(stmt);
  EXPECT_EQ(rows(), "5:fresh;");
}

TEST_F(ParameterTest, RegisteredRowCounterFollowsExecution) {
  // Registers a row counter with a count of 1 and a 4-byte output slot; each later execute reply
  // then carries the affected-row count after the leading 0.
  ASSERT_EQ(call(req(64), Req().hstmt(stmt).l(1).out(0x1206, 4)), 0) << firstError(stmt);
  std::vector<uint8_t> out;
  ASSERT_EQ(execDirect(stmt, "insert into item values (1, 'a')", &out), 0);
  Reply r(out);
  EXPECT_EQ(r.l(), 0);
  EXPECT_EQ(r.l(), 1) << "row counter";
  EXPECT_TRUE(r.atEnd());
}

TEST_F(ParameterTest, ParameterArraysInsertEveryRow) {
  // The same registration with 3 makes each execute item hold three values, one per row.
  ASSERT_EQ(call(req(64), Req().hstmt(stmt).l(3).out(0x1206, 4)), 0) << firstError(stmt);
  ASSERT_EQ(call(req(19), Req().hstmt(stmt).t("insert into item values (?, ?)").l(-3)), 0);
  ASSERT_EQ(bindParam(1, SQL_C_SLONG, SQL_INTEGER, 0), 0);
  ASSERT_EQ(bindParam(2, SQL_C_CHAR, SQL_VARCHAR, 4), 0);
  Req r;
  // Three rows in one execute: lengths 4, 4, 4; ids 1, 2, 3; indicators SQL_NTS, 1 and
  // SQL_NULL_DATA; and twelve data bytes as the 4-byte slots "ab\0\0", "cd\0\0" and zeros. Row 1
  // stops at its terminator ("ab"), row 2 takes one byte ("c") and row 3 is NULL.
  r.hstmt(stmt).b(le32({4, 4, 4}).data(), 12, 2).b(le32({1, 2, 3}).data(), 12, 2);
  r.b(le32({SQL_NTS, 1, SQL_NULL_DATA}).data(), 12, 3).b("ab\0\0cd\0\0\0\0\0\0", 12, 3);
  std::vector<uint8_t> out;
  ASSERT_EQ(call(req(12), r, &out), 0) << firstError(stmt);
  Reply rep(out);
  EXPECT_EQ(rep.l(), 0);
  // The row counter reports 3, one per array row.
  EXPECT_EQ(rep.l(), 3);
  EXPECT_EQ(rows(), "1:ab;2:c;3:<null>;");
}

TEST_F(ParameterTest, BindingRulesRefuseBadNumbersAndTypes) {
  // Parameter number 0 and parameter type 3 are both refused.
  EXPECT_EQ(bindParam(0, SQL_C_CHAR, SQL_VARCHAR, 4), SQL_ERROR);
  EXPECT_EQ(bindParam(1, SQL_C_CHAR, SQL_VARCHAR, 4, 3), SQL_ERROR);
  EXPECT_EQ(bindParam(1, SQL_C_CHAR, SQL_VARCHAR, 1 << 30), SQL_ERROR);  // more than we hold
  std::string state;
  firstError(stmt, &state);
  // S1001 is the state expected once the oversized buffer has been refused.
  EXPECT_EQ(state, "S1001");
}

TEST_F(ParameterTest, BindingBuffersOfOneClientHaveABudget) {
  // Each binding alone is allowed; together they would hold more than the budget.
  const int32_t length = int32_t(kMaxBindingBytes) - 1024;
  // Integer division, so allowed*length <= budget < (allowed+1)*length: the allowed bindings fit
  // and one more does not.
  size_t allowed = kSessionBindingBudget / size_t(length);
  for (size_t i = 1; i <= allowed; ++i) ASSERT_EQ(bindParam(int16_t(i), SQL_C_BINARY, SQL_BINARY, length), 0) << i;
  EXPECT_EQ(bindParam(int16_t(allowed + 1), SQL_C_BINARY, SQL_BINARY, length), SQL_ERROR);
  std::string state;
  firstError(stmt, &state);
  EXPECT_EQ(state, "S1001");
  // Rebinding one of them replaces its buffer instead of adding to the total.
  EXPECT_EQ(bindParam(1, SQL_C_BINARY, SQL_BINARY, 16), 0);
  // With parameter 1 cut to 16 bytes, the total drops by almost a whole buffer, so a new 16-byte
  // binding fits.
  EXPECT_EQ(bindParam(int16_t(allowed + 1), SQL_C_BINARY, SQL_BINARY, 16), 0);
}

TEST(OutputParameters, OnlyOutputValuesGoBack) {
  Statement st;
  // Builds a one-row binding with a 4-byte buffer. sent is the indicator the client sent and now
  // the current one; executed is false only for parameter 4.
  auto add = [&](uint16_t n, int16_t type, int32_t sent, SQLLEN now, const char* data) {
    Binding b;
    b.hasData = b.hasIndicator = true;
    b.paramType = type;
    b.bufferLength = 4;
    b.reserveRows(1);
    b.sent[0] = sent;
    b.indicators[0] = now;
    std::memcpy(b.data.data(), data, 4);
    b.executed = n != 4;
    st.params[n] = std::move(b);
  };
  add(1, SQL_PARAM_INPUT, SQL_NTS, 2, "ab\0\0");
  add(2, SQL_PARAM_OUTPUT, 0, 3, "xyz\0");
  add(3, SQL_PARAM_INPUT, 1, 1, "q\0\0\0");
  add(4, SQL_PARAM_OUTPUT, 0, 3, "new\0");  // bound after the execution
  std::vector<uint8_t> bytes;
  ItemWriter w(bytes);
  // Of the four parameters, only parameter 2 is both output and executed, so the writer emits its
  // current indicator 3 and then its four buffer bytes, both as index-3 items.
  writeOutputParameters(st, w);
  Reply r(bytes);
  EXPECT_EQ(r.b(3), le32({3})) << "input values never go back, nor parameters bound since";
  EXPECT_EQ(r.b(3), (std::vector<uint8_t>{'x', 'y', 'z', 0}));
  EXPECT_TRUE(r.atEnd());

  Statement inputsOnly;
  // With only an input parameter, the writer appends no bytes at all.
  inputsOnly.params[1] = st.params[1];
  std::vector<uint8_t> none;
  ItemWriter w2(none);
  writeOutputParameters(inputsOnly, w2);
  EXPECT_TRUE(none.empty());
}

TEST_F(ParameterTest, SetPosChecksTheRowAgainstTheRowset) {
  // With rowset size 2, positioning and refresh accept row 2 but not 3 or -1, while SQL_ADD also
  // accepts row 3 but not 4.
  ASSERT_EQ(call(req(51), Req().hstmt(stmt).s(SQL_ROWSET_SIZE).l(2)), 0);
  struct Case {
    int16_t row, operation;
    bool rangeError;
  } cases[] = {{3, SQL_POSITION, true}, {3, SQL_REFRESH, true}, {-1, SQL_POSITION, true},
               {3, SQL_ADD, false},     {2, SQL_POSITION, false}, {4, SQL_ADD, true}};
  for (const auto& c : cases) {
    // The return code is ignored; each case is judged by the statement's first error, and state
    // stays empty when there is none.
    call(req(68), Req().hstmt(stmt).s(c.row).s(c.operation).s(SQL_LOCK_NO_CHANGE));
    std::string state;
    firstError(stmt, &state);
    EXPECT_EQ(state == "S1107", c.rangeError) << c.row << "/" << c.operation << " " << state;
  }
}

}  // namespace
}  // namespace qn::exec::test
