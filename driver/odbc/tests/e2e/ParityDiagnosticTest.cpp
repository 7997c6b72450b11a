// Diagnostics directly and through the bridge: every record of a failure reaches the
// application, in order, as the back end gives them.
#include "ParityFixture.h"

#include <string>
#include <vector>

namespace {

class Diagnostics : public ParityTest {};

// Every record of the statement, read with SQLGetDiagRec into `capacity` bytes.
std::vector<std::string> records(SQLHSTMT s, SQLSMALLINT capacity) {
    std::vector<std::string> out;
    for (SQLSMALLINT i = 1; i < 100; ++i) {
        SQLCHAR state[6] = {};
        std::vector<SQLCHAR> text(static_cast<std::size_t>(capacity) + 1, 0);
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRec(SQL_HANDLE_STMT, s, i, state, &native, text.data(), capacity, &len);
        if (!SQL_SUCCEEDED(rc))
            break;
        out.push_back(std::string(reinterpret_cast<char *>(state)) + " " + reinterpret_cast<char *>(text.data()));
    }
    return out;
}

std::vector<std::string> failingStatement(const std::string &dsn, bool wide, SQLSMALLINT capacity) {
    Session c(dsn, SQL_OV_ODBC3, wide);
    if (!c.failure.empty())
        return {"connect: " + c.failure};
    const std::string sql = "SELECT 1 zzz " + std::string(600, 'x');
    if (SQL_SUCCEEDED(SQLExecDirect(c.s, sqlText(sql.c_str()), SQL_NTS)))
        return {"succeeded"};
    return records(c.s, capacity);
}

std::string joined(const std::vector<std::string> &records) {
    std::string all;
    for (const std::string &r : records)
        all += r.substr(6);
    return all;
}

// The Unicode build gives the records exactly as the back end does. The driver manager
// keeps an ODBC 2.x driver's records in buffers of 512 bytes, so through that build the
// same text arrives whole in pieces of that size.
TEST_P(Diagnostics, EveryRecordOfALongErrorArrivesInOrder) {
    for (SQLSMALLINT capacity : {SQLSMALLINT(128), SQLSMALLINT(300), SQLSMALLINT(1024)}) {
        SCOPED_TRACE("buffer of " + std::to_string(capacity));
        const std::vector<std::string> direct = failingStatement(pair().direct, pair().wideBuild, capacity);
        ASSERT_FALSE(direct.empty());
        const std::vector<std::string> bridge = failingStatement(pair().bridge, pair().wideBuild, capacity);
        if (pair().wideBuild) {
            EXPECT_EQ(bridge, direct);
        } else if (capacity > 512) {
            // Records of the driver manager's size reach a buffer at least as large whole.
            ASSERT_FALSE(bridge.empty());
            EXPECT_EQ(bridge[0].substr(0, 6), direct[0].substr(0, 6));
            EXPECT_EQ(joined(bridge), joined(failingStatement(pair().direct, pair().wideBuild, 4096)));
        }
    }
}

// SQLite cuts a long message: an ODBC 2.x application gets it as the driver manager's
// buffer holds it, so only the Unicode build is compared there.
const Pair kDiagnosticPairs[] = {kAllPairs[1], kAllPairs[2], kAllPairs[3]};
INSTANTIATE_TEST_SUITE_P(All, Diagnostics, ::testing::ValuesIn(kDiagnosticPairs), pairName);

} // namespace
