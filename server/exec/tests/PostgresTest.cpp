// The same requests against PostgreSQL's ODBC driver, when a server is at hand
// (QN_TEST_PG_PORT, and QN_TEST_PG_USER for a user without password).
#include "TestSupport.h"

namespace qn::exec::test {
namespace {

class PostgresTest : public SessionTest {
 protected:
  PostgresTest() : SessionTest(Limits{0x1F, 0, 1 << 20}) {}
  void SetUp() override {
    // Without a port the sandbox writes no qnpg data source, so the test is skipped rather than
    // failed.
    if (!pgPort()) GTEST_SKIP() << "no PostgreSQL server (QN_TEST_PG_PORT)";
    ASSERT_EQ(call(req(7), Req().x("qnpg").s(-3).x("").s(0).x("").s(0)), 0) << firstError();
    stmt = allocStmt();
    // A temporary table belongs to this connection, so each test starts with an empty one.
    ASSERT_EQ(execDirect(stmt, "create temporary table item(id integer, name varchar(20))"), 0)
        << firstError(stmt);
  }
  uint32_t stmt = 0;
};

TEST_F(PostgresTest, ParametersDescribeFetchAndCache) {
  ASSERT_EQ(call(req(19), Req().hstmt(stmt).t("insert into item values (?, ?)").l(-3)), 0) << firstError(stmt);
  for (int16_t n : {1, 2}) {
    Req r;
    r.hstmt(stmt).s(n).s(SQL_PARAM_INPUT).s(n == 1 ? SQL_C_SLONG : SQL_C_CHAR).s(n == 1 ? SQL_INTEGER : SQL_VARCHAR);
    // Parameter 1 gets a 4-byte integer buffer and parameter 2 a 10-byte character buffer, each
    // size sent both as the slot capacity and as a long.
    r.l(20).s(0).out(0x1202, n == 1 ? 4 : 10).l(n == 1 ? 4 : 10).out(0x1206, 4).s(1);
    ASSERT_EQ(call(req(72), r), 0) << firstError(stmt);
  }
  for (int32_t id : {1, 2, 3}) {
    // nts holds -3 as little-endian bytes, the value of SQL_NTS, so "row\0" is read up to its
    // terminator.
    uint8_t four[4] = {4, 0, 0, 0}, value[4] = {uint8_t(id), 0, 0, 0}, nts[4] = {0xFD, 0xFF, 0xFF, 0xFF};
    Req r;
    r.hstmt(stmt).b(four, 4, 2).b(value, 4, 2).b(nts, 4, 3).b("row\0", 4, 3);
    ASSERT_EQ(call(req(12), r), 0) << firstError(stmt);
  }
  uint32_t q = allocStmt();
  std::vector<uint8_t> out;
  ASSERT_EQ(execDirect(q, "select id, name from item order by id", &out), 0) << firstError(q);
  Reply describe(out);
  // The execute reply starts with the column count 2, then a block for the first column holding
  // its name as a C string and its SQL type as a little-endian 16-bit value at bytes 72 and 73.
  EXPECT_EQ(describe.l(), 2);
  auto block = describe.b();
  EXPECT_STREQ(reinterpret_cast<const char*>(block.data()), "id");
  EXPECT_EQ(int16_t(block[72] | block[73] << 8), SQL_INTEGER);
  ASSERT_EQ(call(req(13), Req().hstmt(q)), 0);
  Reply name = reply(req(43), Req().hstmt(q).s(2).s(SQL_C_CHAR).out(0x1202, 10).l(10).out(0x1206, 4));
  // The column fetch returns the length 3 of "row" and then the buffer with its terminator.
  EXPECT_EQ(name.l(), 3);
  EXPECT_EQ(name.b(), (std::vector<uint8_t>{'r', 'o', 'w', 0}));
  // The second fetch's reply carries an 18-byte block whose first four bytes read 3 and whose
  // bytes 8 to 10 hold "row".
  ASSERT_EQ(call(req(13), Req().hstmt(q), &out), 0);
  Reply second(out);
  auto cache = second.b();
  ASSERT_EQ(cache.size(), 18u);
  EXPECT_EQ(Reply::get(cache.data()), 3u);
  EXPECT_EQ(std::string(cache.begin() + 8, cache.begin() + 11), "row");
}

TEST_F(PostgresTest, ServerErrorsReachRequestTen) {
  EXPECT_EQ(execDirect(stmt, "select * from no_such_table"), SQL_ERROR);
  std::string state;
  std::string error = firstError(stmt, &state);
  EXPECT_FALSE(state.empty());
  // The server's own message, naming the missing table, reaches the client through request 10.
  EXPECT_NE(error.find("no_such_table"), std::string::npos) << error;
}

// PostgreSQL's driver names text types and octet lengths in catalog rows by how it was
// connected: the server connects it as the client's application connected to the
// driver, so each kind of application sees what it sees directly.
TEST_F(PostgresTest, CatalogRowsFollowHowTheApplicationConnected) {
  struct Case {
    bool wide;
    const char* dataType;      // DATA_TYPE
    const char* bufferLength;  // BUFFER_LENGTH of varchar(30)
  } cases[] = {{false, "12", "120"}, {true, "-9", "60"}};
  for (const Case& c : cases) {
    // A second session whose fourth limit field is c.wide; pointing active at it sends call, reply
    // and firstError there until active is set back to session at the end of the loop body.
    ExecSession other(Limits{0x1F, 0, 1 << 20, c.wide});
    active = &other;
    ASSERT_EQ(call(req(7), Req().x("qnpg").s(-3).x("").s(0).x("").s(0)), 0) << firstError();
    uint32_t q = allocStmt();
    // A catalog call does not see temporary tables.
    ASSERT_TRUE(backend::succeeded(execDirect(q, "drop table if exists qn_typed"))) << firstError(q);
    ASSERT_EQ(execDirect(q, "create table qn_typed(name varchar(30))"), 0) << firstError(q);
    // Catalog and schema are sent as null, and the table and column names with their lengths 8 and
    // 4; only the row fetched afterwards is examined.
    reply(req(40), Req().hstmt(q).null().s(0).null().s(0).t("qn_typed").s(8).t("name").s(4));
    ASSERT_EQ(call(req(13), Req().hstmt(q)), 0) << firstError(q);
    auto column = [&](int16_t n) {
      Reply r = reply(req(43), Req().hstmt(q).s(n).s(SQL_C_CHAR).out(0x1202, 16).l(16).out(0x1206, 4));
      int32_t length = r.l();
      std::vector<uint8_t> b = r.b();
      // The indicator is clamped to the range 0 to the returned size before slicing, so a negative
      // one gives an empty string and a long one no more than the bytes received.
      return std::string(b.begin(), b.begin() + std::min<long>(std::max(length, 0), long(b.size())));
    };
    EXPECT_EQ(column(5), c.dataType) << (c.wide ? "wide" : "8-bit");
    EXPECT_EQ(column(8), c.bufferLength) << (c.wide ? "wide" : "8-bit");
    // The cursor is closed first so the same statement can run the drop.
    ASSERT_EQ(call(req(16), Req().hstmt(q).s(SQL_CLOSE)), 0);
    ASSERT_EQ(execDirect(q, "drop table qn_typed"), 0) << firstError(q);
    active = &session;
  }
}

}  // namespace
}  // namespace qn::exec::test
