/*
 * Tests requests 55 and 57 on an ExecSession. They cover browsing a connection string step by step
 * until it connects, the data source names that are listed and offered, refusals for data sources
 * that are not exposed or not allowed for the client address, and the keyword forwarding rules of
 * a data source. The browse helper decodes the reply's string and counts its trailing items. Tests
 * that need a configured session point `active` at a local ExecSession and restore `session`
 * afterwards.
 */
#include "TestSupport.h"
#include "core/ServerConfig.h"

namespace qn::exec::test {
namespace {

class BrowseTest : public SessionTest {
 protected:
  // Request 55 with an output area of `capacity`; the reply's code and its string.
  int16_t browse(const std::string& in, std::string& output, std::vector<uint8_t>* rest = nullptr,
                 uint32_t capacity = 256) {
    std::vector<uint8_t> out;
    // The request carries the text and its length as a short, an output string area of capacity
    // with the same capacity as a short, and a further 2-byte area.
    int16_t code = call(req(55), Req().x(in).s(int16_t(in.size())).out(0x1204, capacity).s(int16_t(capacity)).out(0x1205, 2), &out);
    output.clear();
    // The reply is decoded only for codes 0, 1 and SQL_NEED_DATA; for any other code, output stays
    // empty.
    if (code == 0 || code == 1 || code == SQL_NEED_DATA) {
      Reply r(out);
      auto it = r.expect(0x11104);
      output.assign(it.payload.rbegin(), it.payload.rend());
      for (char& c : output) c = char(c ^ 0x08);  // scrambled: reversed, bit 3 flipped
      // The short that follows the string is skipped.
      r.s();
      if (rest) {
        std::vector<uint8_t> remaining;
        while (!r.atEnd()) remaining.push_back(uint8_t(r.next().tag != 0));
        *rest = remaining;
      }
    }
    return code;
  }
};

TEST_F(BrowseTest, AsksForTheDataSourceThenConnects) {
  std::string out;
  // The driver's filter turns a QNETDRV pair into DRIVER: the server lists that driver's data sources.
  ASSERT_EQ(browse("DRIVER=SQLite3", out), SQL_NEED_DATA);
  EXPECT_EQ(out, "QNETDSN:Server Data Source={qntest}");
  ASSERT_EQ(browse("DRIVER=NoSuchDriver", out), SQL_ERROR);
  EXPECT_EQ(firstError().substr(0, 5), "IM002");
  std::vector<uint8_t> blocks;
  ASSERT_EQ(browse("DSN=qntest", out, &blocks), SQL_SUCCESS) << firstError();
  EXPECT_EQ(out, "DSN=qntest;");
  EXPECT_EQ(blocks.size(), 2u);  // function bitmap and info block follow the output
  // Connected now: a second browse is refused like a second connect.
  EXPECT_EQ(browse("DSN=qntest", out), SQL_ERROR);
}

TEST_F(BrowseTest, RefusesDataSourcesItDoesNotOfferAndCutsItsOutput) {
  std::string out;
  EXPECT_EQ(browse("DSN=elsewhere;UID=a", out), SQL_ERROR);
  EXPECT_EQ(firstError().substr(0, 5), "IM002");
  ASSERT_EQ(browse("", out, nullptr, 10), SQL_NEED_DATA);
  EXPECT_EQ(out, "QNETDSN:S");  // the client's area holds nine characters and the terminator
}

TEST_F(BrowseTest, GatheredKeywordsFollowTheForwardingRulesOfTheDataSource) {
  server::ServerConfig config;
  std::string error;
  // ForwardKeywords allows NoWCHAR here. The other two cases, which pass Database or StepAPI,
  // expect refusal with 08004.
  ASSERT_TRUE(server::loadConfigText("Expose = qntest\n[datasource qntest]\nForwardKeywords = NoWCHAR\n", config,
                                     error))
      << error;
  struct Case {
    std::vector<std::string> steps;
    int16_t last;
    const char* state;
  } cases[] = {
      {{"NoWCHAR=1", "DSN={qntest}"}, SQL_SUCCESS, ""},
      {{"Database=/tmp/elsewhere.db", "DSN=qntest"}, SQL_ERROR, "08004"},
      {{"DSN=qntest;StepAPI=1"}, SQL_ERROR, "08004"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh session with this config and client address, so a connection from an
    // earlier case does not carry over.
    ExecSession guarded;
    guarded.setAccess(&config, "127.0.0.1");
    active = &guarded;
    std::string out;
    int16_t code = 0;
    for (const std::string& step : c.steps) code = browse(step, out);
    EXPECT_EQ(code, c.last) << c.steps.back();
    std::string state;
    firstError(0, &state);
    EXPECT_EQ(state, c.state) << c.steps.back();
  }
  // active is restored so later requests go to the fixture's own session.
  active = &session;
}

// Names of a request 57 reply: blocks of ten 36-byte names, ended by an empty one.
std::vector<std::string> listed(Reply r) {
  // An empty name ends the list in whichever block it appears. Reaching the end of the reply
  // without one is a test failure.
  std::vector<std::string> names;
  while (!r.atEnd()) {
    auto block = r.b();
    EXPECT_EQ(block.size(), 360u);
    for (size_t at = 0; at + 36 <= block.size(); at += 36) {
      // Each name is read up to its first zero within 36 bytes, so a full-length name needs no
      // terminator.
      std::string name(reinterpret_cast<const char*>(&block[at]), strnlen(reinterpret_cast<const char*>(&block[at]), 36));
      if (name.empty()) return names;
      names.push_back(name);
    }
  }
  ADD_FAILURE() << "no empty name ends the list";
  return names;
}

TEST_F(BrowseTest, OnlyExposedDataSourcesAreListedOrOffered) {
  struct Case {
    const char* config;
    const char* client;
    std::vector<std::string> names;
  } cases[] = {
      {"Expose = qntest\n", "127.0.0.1", {"qntest"}},
      {"Expose = other\n", "127.0.0.1", {}},
      {"Expose = qntest\n[datasource qntest]\nAllowFrom = 10.0.0.0/8\n", "127.0.0.1", {}},
  };
  for (const Case& c : cases) {
    server::ServerConfig config;
    std::string error;
    ASSERT_TRUE(server::loadConfigText(c.config, config, error)) << error;
    ExecSession guarded;
    guarded.setAccess(&config, c.client);
    active = &guarded;
    std::vector<uint8_t> out;
    // Request 57 is sent with two empty strings.
    ASSERT_EQ(call(req(57), Req().t("").t(""), &out), 0);
    EXPECT_EQ(listed(Reply(out)), c.names) << c.config;
    std::string offered;
    const int16_t code = browse("DRIVER=SQLite3", offered);
    // A data source the client cannot see is also not offered when browsing by driver.
    if (c.names.empty()) {
      EXPECT_EQ(code, SQL_ERROR) << c.config;
    } else {
      EXPECT_EQ(code, SQL_NEED_DATA);
      EXPECT_EQ(offered, "QNETDSN:Server Data Source={qntest}");
    }
  }
  active = &session;
}

}  // namespace
}  // namespace qn::exec::test
