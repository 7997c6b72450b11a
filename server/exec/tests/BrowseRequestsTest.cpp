#include "TestSupport.h"

namespace qn::exec::test {
namespace {

class BrowseTest : public SessionTest {
 protected:
  // Request 55 with an output area of `capacity`; the reply's code and its string.
  int16_t browse(const std::string& in, std::string& output, std::vector<uint8_t>* rest = nullptr,
                 uint32_t capacity = 256) {
    std::vector<uint8_t> out;
    int16_t code = call(req(55), Req().x(in).s(int16_t(in.size())).out(0x1204, capacity).s(int16_t(capacity)).out(0x1205, 2), &out);
    output.clear();
    if (code == 0 || code == 1 || code == SQL_NEED_DATA) {
      Reply r(out);
      auto it = r.expect(0x11104);
      output.assign(it.payload.rbegin(), it.payload.rend());
      for (char& c : output) c = char(c ^ 0x08);  // scrambled: reversed, bit 3 flipped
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

}  // namespace
}  // namespace qn::exec::test
