// Integer attributes read with SQLGetStmtAttr and SQLGetConnectAttr: the bridge writes
// as many bytes as the back-end driver writes directly, never more. An application that
// reads an attribute into a 4-byte variable must find the variable after it untouched.
#include "ParityFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Attribute {
    SQLINTEGER id;
    const char *name;
};

const Attribute kStatementAttributes[] = {
    {SQL_ATTR_QUERY_TIMEOUT, "QUERY_TIMEOUT"},
    {SQL_ATTR_MAX_ROWS, "MAX_ROWS"},
    {SQL_ATTR_NOSCAN, "NOSCAN"},
    {SQL_ATTR_MAX_LENGTH, "MAX_LENGTH"},
    {SQL_ATTR_ASYNC_ENABLE, "ASYNC_ENABLE"},
    {SQL_ATTR_ROW_BIND_TYPE, "ROW_BIND_TYPE"},
    {SQL_ATTR_CURSOR_TYPE, "CURSOR_TYPE"},
    {SQL_ATTR_CONCURRENCY, "CONCURRENCY"},
    {SQL_ATTR_KEYSET_SIZE, "KEYSET_SIZE"},
    {SQL_ROWSET_SIZE, "ROWSET_SIZE"},
    {SQL_ATTR_SIMULATE_CURSOR, "SIMULATE_CURSOR"},
    {SQL_ATTR_RETRIEVE_DATA, "RETRIEVE_DATA"},
    {SQL_ATTR_USE_BOOKMARKS, "USE_BOOKMARKS"},
    {SQL_ATTR_ENABLE_AUTO_IPD, "ENABLE_AUTO_IPD"},
    {SQL_ATTR_PARAM_BIND_TYPE, "PARAM_BIND_TYPE"},
    {SQL_ATTR_PARAMSET_SIZE, "PARAMSET_SIZE"},
    {SQL_ATTR_ROW_ARRAY_SIZE, "ROW_ARRAY_SIZE"},
    {SQL_ATTR_CURSOR_SCROLLABLE, "CURSOR_SCROLLABLE"},
    {SQL_ATTR_CURSOR_SENSITIVITY, "CURSOR_SENSITIVITY"},
    {SQL_ATTR_METADATA_ID, "METADATA_ID"},
};

const Attribute kConnectionAttributes[] = {
    {SQL_ATTR_ACCESS_MODE, "ACCESS_MODE"},
    {SQL_ATTR_AUTOCOMMIT, "AUTOCOMMIT"},
    {SQL_ATTR_LOGIN_TIMEOUT, "LOGIN_TIMEOUT"},
    {SQL_ATTR_TXN_ISOLATION, "TXN_ISOLATION"},
    {SQL_ATTR_PACKET_SIZE, "PACKET_SIZE"},
    {SQL_ATTR_CONNECTION_TIMEOUT, "CONNECTION_TIMEOUT"},
    {SQL_ATTR_CONNECTION_DEAD, "CONNECTION_DEAD"},
    {SQL_ATTR_AUTO_IPD, "AUTO_IPD"},
    {SQL_ATTR_METADATA_ID, "METADATA_ID"},
    {SQL_ATTR_ASYNC_ENABLE, "ASYNC_ENABLE"},
    {SQL_ATTR_QUERY_TIMEOUT, "QUERY_TIMEOUT"},
};

// What one read did: its return code, the value, and how many bytes of a 16-byte area
// it wrote (found with two fill patterns, so a value byte equal to one of them cannot hide).
struct Read {
    SQLRETURN rc = SQL_ERROR;
    std::uint64_t value = 0;
    int written = 0;
    bool operator==(const Read &o) const {
        return SQL_SUCCEEDED(rc) == SQL_SUCCEEDED(o.rc) && value == o.value && written == o.written;
    }
};

std::string show(const Read &r) {
    return "rc " + std::to_string(r.rc) + ", value " + std::to_string(r.value) + ", " +
           std::to_string(r.written) + " bytes";
}

template <typename Call> Read readAttribute(Call call) {
    Read r;
    int written = 0;
    for (unsigned char fill : {0xA5, 0x5A}) {
        unsigned char area[16];
        std::memset(area, fill, sizeof area);
        r.rc = call(area);
        for (int i = 0; i < 16; ++i)
            if (area[i] != fill && i + 1 > written)
                written = i + 1;
        if (SQL_SUCCEEDED(r.rc)) {
            std::uint64_t v = 0;
            std::memcpy(&v, area, written > 4 ? 8 : 4);
            r.value = v;
        }
    }
    // A value of 4 bytes whose top byte is zero writes that zero: widths are 4 or 8.
    r.written = !SQL_SUCCEEDED(r.rc) ? 0 : written <= 4 ? 4 : 8;
    return r;
}

// The statement in the state of the reported crash: a keyset cursor with row versioning,
// one bound column, a SELECT executed.
void openKeysetCursor(Session &c, SQLINTEGER &bound, SQLLEN &ind) {
    SQLSetStmtAttr(c.s, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_ROWVER), 0);
    SQLSetStmtAttr(c.s, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_KEYSET_DRIVEN), 0);
    SQLBindCol(c.s, 1, SQL_C_SLONG, &bound, 0, &ind);
    SQLExecDirect(c.s, sqlText("SELECT 1 AS one UNION ALL SELECT 2"), SQL_NTS);
}

class AttributeWidths : public ParityTest {};

TEST_P(AttributeWidths, StatementAttributesWriteWhatTheBackEndWrites) {
    Session direct(pair().direct, SQL_OV_ODBC3, true), bridge(pair().bridge, SQL_OV_ODBC3, true);
    ASSERT_EQ(direct.failure, "");
    ASSERT_EQ(bridge.failure, "");
    SQLINTEGER b1 = 0, b2 = 0;
    SQLLEN i1 = 0, i2 = 0;
    openKeysetCursor(direct, b1, i1);
    openKeysetCursor(bridge, b2, i2);
    int compared = 0;
    for (const Attribute &a : kStatementAttributes) {
        SCOPED_TRACE(a.name);
        const Read d = readAttribute([&](void *v) { return SQLGetStmtAttr(direct.s, a.id, v, 0, nullptr); });
        const Read b = readAttribute([&](void *v) { return SQLGetStmtAttr(bridge.s, a.id, v, 0, nullptr); });
        EXPECT_EQ(b, d) << "bridge " << show(b) << "; directly " << show(d);
        compared += SQL_SUCCEEDED(d.rc);
    }
    EXPECT_GT(compared, 10);
    // The fetch after the reads finds the stack intact and the row.
    EXPECT_TRUE(SQL_SUCCEEDED(SQLFetch(bridge.s))) << diagnostics(SQL_HANDLE_STMT, bridge.s);
    EXPECT_EQ(b2, 1);
}

TEST_P(AttributeWidths, ConnectionAttributesWriteWhatTheBackEndWrites) {
    Session direct(pair().direct, SQL_OV_ODBC3, true), bridge(pair().bridge, SQL_OV_ODBC3, true);
    ASSERT_EQ(direct.failure, "");
    ASSERT_EQ(bridge.failure, "");
    for (const Attribute &a : kConnectionAttributes) {
        SCOPED_TRACE(a.name);
        const Read d = readAttribute([&](void *v) { return SQLGetConnectAttr(direct.dbc, a.id, v, 0, nullptr); });
        const Read b = readAttribute([&](void *v) { return SQLGetConnectAttr(bridge.dbc, a.id, v, 0, nullptr); });
        EXPECT_EQ(b, d) << "bridge " << show(b) << "; directly " << show(d);
    }
}

// The report as it came: the cursor type read into a 4-byte variable with another after
// it, from PostgreSQL, whose driver writes 4 bytes for it.
class CrashReport : public ParityTest {};

TEST_P(CrashReport, CursorTypeReadLeavesItsNeighbourAlone) {
    Session bridge(pair().bridge, SQL_OV_ODBC3, true);
    ASSERT_EQ(bridge.failure, "");
    SQLINTEGER bound = 0;
    SQLLEN ind = 0;
    openKeysetCursor(bridge, bound, ind);
    struct {
        SQLUINTEGER value;
        SQLUINTEGER guard;
    } v{0, 0xDEADBEEF};
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetStmtAttr(bridge.s, SQL_ATTR_CURSOR_TYPE, &v.value, 0, nullptr)))
        << diagnostics(SQL_HANDLE_STMT, bridge.s);
    EXPECT_EQ(v.guard, 0xDEADBEEF);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(bridge.s))) << diagnostics(SQL_HANDLE_STMT, bridge.s);
    EXPECT_EQ(bound, 1);
}

INSTANTIATE_TEST_SUITE_P(Wide, AttributeWidths, ::testing::ValuesIn(kWidePairs), pairName);
INSTANTIATE_TEST_SUITE_P(Wide, CrashReport, ::testing::Values(kWidePairs[1]), pairName);

} // namespace
