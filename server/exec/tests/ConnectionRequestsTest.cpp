/*
 * Drives a session with encoded requests and checks the replies item by item. It covers what a
 * connect returns under each set of granted options, how back-end errors are handed out, the
 * statement limit, and the freeing of back-end handles. It also covers which connection options
 * and information types pass, how data sources are listed, and how connection strings are filtered
 * and matched against exposed data sources. Most tests use the fixture's session through call and
 * reply; tests needing other limits, access rules or a bounded lifetime build their own
 * ExecSession and either call handle directly or point active at it.
 */
#include <algorithm>

#include "TestSupport.h"
#include "core/ServerConfig.h"
#include "requests/ConnectionInfo.h"

namespace qn::exec::test {
namespace {

class ConnectionTest : public SessionTest {};

TEST_F(ConnectionTest, ConnectRepliesWithFunctionBitmapAndInfoBlock) {
  Reply r = reply(req(7), Req().x("qntest").s(-3).x("").s(0).x("").s(0));
  auto bitmap = r.b();
  // A full connect reply holds exactly two byte items, a 100-byte function bitmap and a 76-byte
  // info block, and atEnd confirms nothing follows them.
  ASSERT_EQ(bitmap.size(), 100u);
  auto info = r.b();
  ASSERT_EQ(info.size(), 76u);
  EXPECT_TRUE(r.atEnd());
  // Local calls and forwarded calls the back end has; never the manager's own.
  for (int n : {1, 2, 3, 9, 10, 11, 12, 13, 16, 19, 43, 72}) EXPECT_EQ(bitmap[size_t(n)], 1) << n;
  // The bitmap has one byte per function number, 1 where the session answers the call and 0 where
  // it does not.
  for (int n : {0, 22, 57, 71, 73, 99}) EXPECT_EQ(bitmap[size_t(n)], 0) << n;
  // The block opens with a 32-bit mask whose bits mark which fields of the block were filled.
  uint32_t mask = Reply::get(info.data());
  EXPECT_NE(mask & 0x800000u, 0u);  // SQL_TXN_CAPABLE answered
  EXPECT_NE(mask & 0x80u, 0u);      // identifier quote character
  EXPECT_NE(info[20], 0);
  EXPECT_EQ(info[21], 0);
}

TEST_F(ConnectionTest, GrantedOptionsDecideWhichBlocksFollowTheConnect) {
  // The four values cover neither bit, each alone, and both: bit 4 adds the bitmap item, bit 8
  // adds the info block after it, and with 0 the connect still succeeds and its reply is empty.
  for (uint32_t granted : {0u, 4u, 8u, 12u}) {
    ExecSession other(Limits{granted, 0, 16384});
    std::vector<uint8_t> out;
    Req r = Req().x("qntest").s(-3).x("").s(0).x("").s(0);
    ASSERT_EQ(other.handle(req(7), 0, r.bytes.data(), r.bytes.size(), out), 0);
    Reply rep(out);
    if (granted & 4) {
      EXPECT_EQ(rep.b().size(), 100u);
    }
    if (granted & 8) {
      EXPECT_EQ(rep.b().size(), 76u);
    }
    EXPECT_TRUE(rep.atEnd()) << granted;
  }
}

TEST_F(ConnectionTest, FailedConnectCarriesTheBackEndErrorToRequestTen) {
  // An unknown data source name fails in the back end, and its error record is kept for the error
  // request that firstError sends.
  EXPECT_EQ(call(req(7), Req().x("nosuchdsn").s(-3).x("").s(0).x("").s(0)), SQL_ERROR);
  std::string state;
  std::string error = firstError(0, &state);
  EXPECT_EQ(state, "IM002");
  EXPECT_NE(error.find("not found"), std::string::npos) << error;
  // Records are handed out once.
  while (!firstError().empty()) {
  }
  EXPECT_EQ(firstError(), "");
}

TEST_F(ConnectionTest, ErrorMessageIsCutToTheCallersCapacity) {
  call(req(7), Req().x("nosuchdsn").s(-3).x("").s(0).x("").s(0));
  Req r;
  // The message area asks for 10 bytes, so the reply holds 9 characters plus room for the
  // terminator, the code is SQL_SUCCESS_WITH_INFO, and the length item reports the full message
  // length, above 9.
  r.h(0x9, 1).h(0x7, 1).hstmt(0).out(0x1204, 6).null().out(0x1204, 10).s(10).out(0x1205, 2);
  Reply rep = reply(req(10), r, SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(rep.t(), "IM002");
  std::string message = rep.t();
  EXPECT_EQ(message.size(), 9u);
  EXPECT_GT(rep.s(), 9);
  EXPECT_EQ(rep.l(), 0);  // a message the back end cuts, not one it gives in pieces
  EXPECT_TRUE(rep.atEnd());
}

TEST_F(ConnectionTest, StatementLimitIsEnforcedAndFreeingMakesRoom) {
  // The second limit caps this session at two statements, so the third allocation fails and the
  // count stays at 2.
  ExecSession limited(Limits{0xD, 2, 16384});
  auto send = [&](int n, const Req& r, std::vector<uint8_t>* out = nullptr) {
    std::vector<uint8_t> tmp;
    return limited.handle(req(n), 0, r.bytes.data(), r.bytes.size(), out ? *out : tmp);
  };
  ASSERT_EQ(send(7, Req().x("qntest").s(-3).x("").s(0).x("").s(0)), 0);
  std::vector<uint8_t> first;
  EXPECT_EQ(send(3, Req().out(0x1208, 4), &first), 0);
  EXPECT_EQ(send(3, Req().out(0x1208, 4)), 0);
  EXPECT_EQ(send(3, Req().out(0x1208, 4)), SQL_ERROR);
  EXPECT_EQ(limited.statementCount(), 2u);
  Reply r(first);
  // The first allocation's reply carries the new statement id in an item of type 0x8; dropping
  // that id frees a slot, so the next allocation succeeds.
  uint32_t id = Reply::get(r.expect(0x8).payload.data());
  EXPECT_EQ(send(16, Req().hstmt(id).s(SQL_DROP)), 0);
  EXPECT_EQ(send(3, Req().out(0x1208, 4)), 0);
}

TEST_F(ConnectionTest, DroppedClientFreesEveryBackEndHandle) {
  // Counted before the scope so the later check measures only this session: the connect and the
  // three statements together add five live handles.
  int before = backend::liveHandles();
  {
    ExecSession client;
    Req c = Req().x("qntest").s(-3).x("").s(0).x("").s(0);
    std::vector<uint8_t> out;
    ASSERT_EQ(client.handle(req(7), 0, c.bytes.data(), c.bytes.size(), out), 0);
    Req a = Req().out(0x1208, 4);
    for (int i = 0; i < 3; ++i) client.handle(req(3), 0, a.bytes.data(), a.bytes.size(), out);
    // An open transaction must not keep the connection alive.
    Req off = Req().s(SQL_AUTOCOMMIT).l(0);
    EXPECT_EQ(client.handle(req(50), 0, off.bytes.data(), off.bytes.size(), out), 0);
    // Relies on the first statement of a fresh session having id 1, and gives the text length
    // explicitly: 17 is the length of "create table t(a)".
    Req ins = Req().hstmt(1).t("create table t(a)").l(17);
    EXPECT_EQ(client.handle(req(11), 0, ins.bytes.data(), ins.bytes.size(), out), 0);
    EXPECT_EQ(backend::liveHandles(), before + 2 + 3);
  }
  // Destroying the session must release all five handles, even with autocommit off and the create
  // still uncommitted.
  EXPECT_EQ(backend::liveHandles(), before);
}

TEST_F(ConnectionTest, DisconnectDropsStatements) {
  connect();
  uint32_t stmt = allocStmt();
  // Disconnecting drops every statement, so the count falls to 0 and the old id is refused with
  // SQL_INVALID_HANDLE.
  EXPECT_EQ(call(req(9), Req()), 0);
  EXPECT_EQ(session.statementCount(), 0u);
  EXPECT_EQ(call(req(13), Req().hstmt(stmt)), SQL_INVALID_HANDLE);
  connect();  // the same session may connect again
}

TEST_F(ConnectionTest, OnlySafeConnectionOptionsPass) {
  connect();
  struct Case {
    int16_t option;
    bool text;
    int32_t number;
    int16_t code;
  } cases[] = {
      {SQL_AUTOCOMMIT, false, 0, SQL_SUCCESS},
      {SQL_OPT_TRACE, false, 1, SQL_ERROR},         // writes files on the server
      {SQL_OPT_TRACEFILE, true, 0, SQL_ERROR},      // names a file on the server
      {SQL_TRANSLATE_DLL, true, 0, SQL_ERROR},      // loads a library on the server
      {SQL_QUIET_MODE, false, 1, SQL_ERROR},        // a window handle
      {SQL_BIND_TYPE, false, 8, SQL_ERROR},         // row-wise binding
      {SQL_ROWSET_SIZE, false, 0, SQL_ERROR},
      {SQL_AUTOCOMMIT, true, 0, SQL_ERROR},         // a number sent as text
      {int16_t(9999), false, 1, SQL_ERROR},
  };
  // Each option is sent with either the text "/tmp/x" or a number; refused options may report
  // either S1C00 or S1009.
  for (const auto& c : cases) {
    Req r;
    r.s(c.option);
    if (c.text) r.t("/tmp/x"); else r.l(c.number);
    EXPECT_EQ(call(req(50), r), c.code) << c.option;
    if (c.code == SQL_ERROR) {
      std::string state;
      firstError(0, &state);
      EXPECT_TRUE(state == "S1C00" || state == "S1009") << c.option << " " << state;
    }
  }
  // Reading autocommit back gives four zero bytes, the value set by the first case, so the refused
  // text form of the same option changed nothing.
  Reply r = reply(req(42), Req().s(SQL_AUTOCOMMIT).out(0x1202, 4));
  EXPECT_EQ(r.b(), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(ConnectionTest, InformationTypes) {
  connect();
  Reply r = reply(req(45), Req().s(SQL_DBMS_NAME).out(0x1202, 64).s(64).out(0x1205, 2));
  auto name = r.b();
  EXPECT_EQ(std::string(name.begin(), name.end()), "SQLite");
  // The length item counts the 6 bytes of "SQLite", without a terminator.
  EXPECT_EQ(r.s(), 6);
  // Handles and addresses of the server never leave it.
  EXPECT_EQ(call(req(45), Req().s(SQL_DRIVER_HSTMT).out(0x1202, 8).s(8).out(0x1205, 2)), SQL_ERROR);
  // The 200-byte answer holds two bytes per function, so function 13 is checked at byte 26 and
  // function 57 at byte 114.
  Reply f = reply(req(44), Req().s(SQL_API_ALL_FUNCTIONS).out(0x1202, 200));
  auto all = f.b();
  ASSERT_EQ(all.size(), 200u);
  EXPECT_EQ(all[13 * 2], 1);
  EXPECT_EQ(all[57 * 2], 0);
}

TEST_F(ConnectionTest, DataSourcesComeInBlocksOfTenNames) {
  // Each block is 360 bytes, ten 36-byte name slots; once the first empty name is seen, no later
  // slot or block is read.
  Reply r = reply(req(57), Req().t("").t(""));
  std::vector<std::string> names;
  bool ended = false;
  while (!r.atEnd()) {
    auto block = r.b();
    ASSERT_EQ(block.size(), 360u);
    for (size_t at = 0; at < 360 && !ended; at += 36) {
      // strnlen keeps a name within its 36-byte slot even when the slot has no terminator.
      std::string name(reinterpret_cast<const char*>(&block[at]), strnlen(reinterpret_cast<const char*>(&block[at]), 36));
      ended = name.empty();  // the list ends at the first empty name
      if (!ended) names.push_back(name);
    }
  }
  EXPECT_TRUE(ended);
  std::vector<std::string> expected = {"qntest"};
  if (pgPort()) expected.push_back("qnpg");
  std::sort(names.begin(), names.end());
  // Both lists are sorted because the order of the data sources is not part of what is checked.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST(ConnectionStringFilter, KeepsTheDataSourceCredentialsAndForwardableKeywords) {
  const std::vector<std::string> none;
  const std::vector<std::string> maxVarchar = {"MaxVarcharSize", "ReadOnly"};
  struct Case {
    const char* in;
    const std::vector<std::string>& forwardable;
    const char* out;
    const char* refused;
  } cases[] = {
      {"DSN=qntest;UID=a;PWD=b;", none, "DSN=qntest;UID=a;PWD=b;", ""},
      {"dsn=qntest;uid=a", none, "dsn=qntest;uid=a;", ""},
      {"Dsn=qntest", none, "Dsn=qntest;", ""},
      {"UID=a;PWD=b", none, "", ""},
      {"DSN=qntest;QNETGETD=0;QNETDD=1", none, "DSN=qntest;", ""},  // the driver's own keywords
      {"DSN=a;PWD={x;y};", none, "DSN=a;PWD={x;y};", ""},
      {";;=x;novalue;", none, "", ""},
      {"DSN=a;MaxVarcharSize=100", none, "", "MaxVarcharSize"},
      {"DSN=a;maxvarcharsize=100; ReadOnly =1", maxVarchar, "DSN=a;maxvarcharsize=100; ReadOnly =1;", ""},
      {"DSN=a;MaxLongVarcharSize=100", maxVarchar, "", "MaxLongVarcharSize"},
      {"DRIVER=SQLite3;Database=/tmp/x.db", none, "", "DRIVER"},
      {"DSN=a;DRIVER=/tmp/evil.so;Database=/etc/x", maxVarchar, "", "Database"},
      {"DRIVER=SQLite3;DSN=a", none, "DSN=a;", ""},  // the data source's own driver applies
      {"DSN=a;FILEDSN=/etc/x.dsn;SAVEFILE=/tmp/y", none, "", "FILEDSN"},
      {"DSNX=a;XDSN=b", none, "", "DSNX"},
  };
  // Going by the cases: kept text always ends in ";", keywords match in any case, braced values
  // keep their semicolons, and the driver's own keywords are dropped silently. A refused keyword
  // empties the whole text and is named in refused. A string without DSN yields nothing, and
  // DRIVER is dropped when a DSN is present but refused otherwise.
  for (const auto& c : cases) {
    FilteredString f = filterConnectionString(c.in, c.forwardable);
    EXPECT_EQ(f.text, c.out) << c.in;
    EXPECT_EQ(f.refused, c.refused) << c.in;
  }
  // Even a configuration that names them cannot forward files, libraries or traces.
  const std::vector<std::string> unsafe = {"Driver", "Database", "TraceFile", "SaveFile", "LoadExt"};
  // Each of these strings is refused even though every keyword it uses is listed as forwardable.
  for (const char* in : {"Driver=x;UID=u", "DSN=a;Database=/etc/passwd", "DSN=a;TraceFile=/tmp/t",
                         "DSN=a;SaveFile=/tmp/s", "DSN=a;LoadExt=/tmp/e.so"})
    EXPECT_NE(filterConnectionString(in, unsafe).refused, "") << in;
}

TEST_F(ConnectionTest, DriverConnectUsesTheServersDataSource) {
  // The Database keyword is refused before any connect; the error names it in quotes with state
  // 08004.
  Req refused = Req().x("DSN=qntest;Database=/nonexistent/dir/x.db").s(-3).out(0x1204, 256).s(256).out(0x1205, 2);
  EXPECT_EQ(call(req(41), refused), SQL_ERROR);
  std::string refusal;
  EXPECT_NE(firstError(0, &refusal).find("'Database'"), std::string::npos);
  EXPECT_EQ(refusal, "08004");
  Req r = Req().x("DSN=qntest;QNETGETD=0").s(-3).out(0x1204, 256).s(256).out(0x1205, 2);
  // A driver connect that passes the filter replies with the same two blocks as a plain connect
  // under the fixture's options.
  Reply rep = reply(req(41), r);
  EXPECT_EQ(rep.b().size(), 100u);
  EXPECT_EQ(rep.b().size(), 76u);
  EXPECT_TRUE(rep.atEnd());
  std::vector<uint8_t> out;
  EXPECT_EQ(call(req(41), r, &out), SQL_ERROR) << "already connected";
  EXPECT_EQ(call(req(9), Req()), 0);
  // After the disconnect, a string naming only a driver is refused, so a driver can never pick the
  // back end; null stands for the absent output areas.
  EXPECT_EQ(call(req(41), Req().x("DRIVER=SQLite3;Database=/tmp/qn-x.db").s(-3).null().s(0).null()), SQL_ERROR);
  std::string state;
  firstError(0, &state);
  EXPECT_EQ(state, "08004") << "a driver is never forwarded";
}

TEST_F(ConnectionTest, MalformedRequestsGetAnErrorReply) {
  connect();
  uint32_t stmt = allocStmt();
  struct Case {
    const char* what;
    int32_t type;
    Req request;
  } cases[] = {
      {"no items", req(19), Req()},
      {"string where a handle belongs", req(19), Req().t("x")},
      {"missing length", req(19), Req().hstmt(stmt).t("select 1")},
      {"short of wrong size", req(16), Req().hstmt(stmt).item(1, 0x5, 4, "\1\0\0\0", 4)},
      {"output area without presence", req(18), Req().hstmt(stmt).item(1, 0x1205, 2, "\0\0\0\0", 4)},
      {"unknown request", req(99), Req()},
      {"reply type", 13, Req().hstmt(stmt)},
  };
  // Every malformed request fails with SQL_ERROR and leaves the reply buffer empty. The last case
  // passes a bare 13 rather than req(13), which the session refuses.
  for (auto& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(call(c.type, c.request, &out), SQL_ERROR) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
  // An item whose length runs past the message.
  Req cut = Req().hstmt(stmt);
  // The appended bytes form an item whose declared length runs past the end of the message, and
  // the stored error carries state 08S01.
  cut.bytes.insert(cut.bytes.end(), {1, 0, 0, 0, 4, 0x11, 0, 0, 0xFF, 0xFF, 0, 0, 'a'});
  EXPECT_EQ(call(req(19), cut), SQL_ERROR);
  std::string state;
  firstError(stmt, &state);
  EXPECT_EQ(state, "08S01");
}

}  // namespace
}  // namespace qn::exec::test

namespace qn::exec::test {
namespace {

// Connects of every kind against what the configuration exposes to one client address.
TEST_F(ConnectionTest, OnlyExposedDataSourcesAreReachable) {
  server::ServerConfig config;
  std::string error;
  ASSERT_TRUE(server::loadConfigText("Expose = QNTEST, elsewhere\n[datasource qntest]\nAllowFrom = 127.0.0.0/8\n",
                                     config, error))
      << error;
  struct Case {
    const char* what;
    const char* client;
    int function;
    Req request;
    bool admitted;
  };
  auto plain = [](const char* dsn) { return Req().x(dsn).s(-3).x("").s(0).x("").s(0); };
  auto string = [](const char* text) { return Req().x(text).s(-3).null().s(0).null(); };
  // The cases cover plain connect, driver connect with a braced DSN, a string naming a second,
  // hidden DSN, and browsing with function 55.
  const Case cases[] = {
      {"exposed, any case", "127.0.0.1", 7, plain("qntest"), true},
      {"outside AllowFrom", "10.1.2.3", 7, plain("qntest"), false},
      {"driver connect", "127.0.0.9", 41, string("DSN={qntest};UID=x"), true},
      {"driver connect outside AllowFrom", "192.168.0.1", 41, string("DSN=qntest"), false},
      {"second DSN not exposed", "127.0.0.1", 41, string("DSN=qntest;DSN=hidden"), false},
      {"browse with nothing reachable", "10.1.2.3", 55, string("UID=x").out(0x1204, 64).s(64).out(0x1205, 2), false},
      {"browse naming a hidden DSN", "127.0.0.1", 55, string("DSN=hidden").out(0x1204, 64).s(64).out(0x1205, 2),
       false},
  };
  for (const Case& c : cases) {
    ExecSession guarded;
    // Access is set before the first request; a refused source answers exactly like a missing one,
    // IM002 with "Data source name not found".
    guarded.setAccess(&config, c.client);
    active = &guarded;
    int16_t code = call(req(c.function), c.request);
    std::string state;
    std::string message = firstError(0, &state);
    if (c.admitted) {
      EXPECT_TRUE(backend::succeeded(code)) << c.what << ": " << message;
    } else {
      EXPECT_EQ(code, SQL_ERROR) << c.what;
      EXPECT_EQ(state, "IM002") << c.what;
      EXPECT_NE(message.find("Data source name not found"), std::string::npos) << message;
    }
  }
  // Points active back at the fixture's session, which the helpers use after this test.
  active = &session;
}

TEST_F(ConnectionTest, DataSourceNamesOfAForwardedString) {
  // The names come back in order, unbraced, with a braced value kept whole, and a string without
  // DSN gives an empty list.
  EXPECT_EQ(dataSourceNames("DSN=a;UID=u;"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(dataSourceNames("dsn={b;c};DSN=d;"), (std::vector<std::string>{"b;c", "d"}));
  EXPECT_TRUE(dataSourceNames("UID=u;PWD=p;").empty());
}

}  // namespace
}  // namespace qn::exec::test
