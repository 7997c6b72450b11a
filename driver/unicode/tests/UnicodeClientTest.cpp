// The Unicode build through unixODBC, as an ODBC 3 Unicode application uses it: wide
// values read with SQLGetData in pieces, bound wide columns fetched by rowset, column
// attributes, attributes and diagnostics by record.
#include "ClientFixture.h"

#include <sqlucode.h>

#include <string>
#include <vector>

namespace {

using Wide = std::u16string;

// Hands the UTF-16 storage of a u16string to the wide calls as SQLWCHAR. The string's data stays
// null-terminated, which the SQL_NTS lengths passed with it rely on. The string must outlive the
// call.
SQLWCHAR *w(Wide &s) { return reinterpret_cast<SQLWCHAR *>(s.data()); }

struct WideSession : Session {
    WideSession() : Session("quillw", SQL_OV_ODBC3, true) {}
    // Takes the statement by value so that w() can take a non-const pointer to it. SQL_NO_DATA
    // counts as success because an ODBC 3 driver returns it for a searched statement that touches
    // no rows.
    bool runW(Wide sql) {
        const SQLRETURN rc = SQLExecDirectW(s, w(sql), SQL_NTS);
        return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    }
};

// 'Zoë Ölgemälde € 𝄞 ' repeated: two- and three-byte UTF-8 and a surrogate pair.
const Wide kPiece = u"Zo\u00EB \u00D6lgem\u00E4lde \u20AC \U0001D11E ";

// One kPiece is 19 UTF-16 units (38 bytes as SQL_C_WCHAR) and 26 bytes of UTF-8. So repeated(150)
// is 2850 units, 5700 wide bytes and 3900 UTF-8 bytes, which fits the VARCHAR(8000) column.
Wide repeated(int n) {
    Wide all;
    for (int i = 0; i < n; ++i)
        all += kPiece;
    return all;
}

// Rebuilds the table before each test. Row 1 holds one piece, row 2 holds 150 pieces, row 3 holds
// an empty string and row 4 holds NULL.
class UnicodeClient : public ::testing::Test {
protected:
    void SetUp() override {
        // A non-empty failure text means the session could not connect, and the fatal assertion
        // then ends the test before any statement runs.
        ASSERT_TRUE(db.failure.empty()) << db.failure;
        ASSERT_TRUE(db.run("DROP TABLE IF EXISTS wide_pieces"));
        // The column name carries a non-ASCII character, so column attributes and the SELECTs go
        // through wide identifiers too.
        ASSERT_TRUE(db.runW(u"CREATE TABLE wide_pieces(n INTEGER, \"K\u00E4ufer\" VARCHAR(8000))"));
        ASSERT_TRUE(db.runW(u"INSERT INTO wide_pieces VALUES(1, '" + repeated(1) + u"')"));
        ASSERT_TRUE(db.runW(u"INSERT INTO wide_pieces VALUES(2, '" + repeated(150) + u"')"));
        ASSERT_TRUE(db.run("INSERT INTO wide_pieces VALUES(3, '')"));
        ASSERT_TRUE(db.run("INSERT INTO wide_pieces VALUES(4, NULL)"));
        // Leaves db.s with no open cursor, so each test's first SQLExecDirectW on the same handle
        // starts clean.
        SQLFreeStmt(db.s, SQL_CLOSE);
    }
    WideSession db;
};

// Reads column 2 of the current row in pieces of `units` wide characters (terminator
// included): the pieces join to the value, each cut piece says 01004 and the length
// left, and the read after the last piece finds no data.
Wide readInPieces(SQLHSTMT s, SQLLEN units, SQLLEN &firstIndicator) {
    Wide all;
    std::vector<SQLWCHAR> buf(static_cast<std::size_t>(units));
    // Loops until SQL_NO_DATA. Each call returns the next piece of the same column of the same
    // row.
    for (int call = 0;; ++call) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(s, 2, SQL_C_WCHAR, buf.data(), units * 2, &ind);
        // At least one call must deliver something, even for an empty value, which comes back once
        // as SQL_SUCCESS with indicator 0.
        if (rc == SQL_NO_DATA) {
            EXPECT_GT(call, 0);
            return all;
        }
        EXPECT_TRUE(SQL_SUCCEEDED(rc)) << diagnostics(SQL_HANDLE_STMT, s);
        // Stops on any other failure so the loop cannot spin forever on a repeated error.
        if (!SQL_SUCCEEDED(rc))
            return all;
        // Only the first call's indicator is kept, because later calls report just the length that
        // is left.
        if (call == 0)
            firstIndicator = ind;
        if (ind == SQL_NULL_DATA)
            return u"<null>";
        // SQL_SUCCESS_WITH_INFO marks a piece cut short by the buffer.
        const bool cut = rc == SQL_SUCCESS_WITH_INFO;
        if (cut) {
            EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, s, true), "01004 ");
            // A cut piece leaves more than fits, so the indicator is either unknown or at least
            // the buffer's size in bytes.
            EXPECT_TRUE(ind == SQL_NO_TOTAL || ind >= units * 2) << ind;
        }
        // A cut piece holds units-1 characters plus the terminator, and the last piece holds ind/2
        // characters. Example for row 1 with 5 units: pieces of 4, 4, 4 and 4, then 3 characters
        // arrive whole, 19 in all. With 2 units each piece holds one unit, so the surrogate pair
        // is split across two calls and must still join correctly.
        const std::size_t n = cut ? static_cast<std::size_t>(units - 1) : static_cast<std::size_t>(ind / 2);
        all.append(reinterpret_cast<const char16_t *>(buf.data()), n);
        EXPECT_EQ(buf[n], 0u);
    }
}

TEST_F(UnicodeClient, GetDataReadsWideValuesWholeAndInPieces) {
    struct Case {
        int row;
        SQLLEN units;
        Wide expected;
    };
    // 200 and 100000 units read whole. Row 2 with 4096 units also fits whole, since 2850 + 1 <
    // 4096. With 333 units row 2 takes 8 cut pieces of 332 and then 194 whole. Buffers of 5 and 2
    // units force many cuts on row 1.
    const Case cases[] = {
        {1, 200, repeated(1)},  {1, 5, repeated(1)},   {1, 2, repeated(1)},
        {2, 100000, repeated(150)}, {2, 4096, repeated(150)}, {2, 333, repeated(150)},
        {3, 10, u""},           {4, 10, u"<null>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", buffer of " + std::to_string(c.units));
        const std::string n = std::to_string(c.row);
        // The row number is ASCII digits, so widening it byte by byte is enough.
        Wide sql = u"SELECT n, \"K\u00E4ufer\" FROM wide_pieces WHERE n = " + Wide(n.begin(), n.end());
        ASSERT_EQ(SQLExecDirectW(db.s, w(sql), SQL_NTS), SQL_SUCCESS) << diagnostics(SQL_HANDLE_STMT, db.s);
        ASSERT_EQ(SQLFetch(db.s), SQL_SUCCESS);
        SQLLEN first = 0;
        EXPECT_EQ(readInPieces(db.s, c.units, first), c.expected);
        // Row 4's first indicator is SQL_NULL_DATA, not a length, so it is checked only through
        // the "<null>" marker.
        if (c.row != 4) {
            // The first answer gives the whole length in bytes (or no total).
            EXPECT_TRUE(first == SQL_NO_TOTAL || first == static_cast<SQLLEN>(c.expected.size() * 2)) << first;
        }
        // Closes the cursor so the next case can execute again on the same handle.
        SQLCloseCursor(db.s);
    }
}

// A wide column bound for a rowset of two, fetched the ODBC 3 way, by SQLFetchScroll and SQLFetch.
TEST_F(UnicodeClient, BoundWideColumnsArriveByRowset) {
    SQLULEN fetched = 0;
    SQLUSMALLINT status[2] = {};
    // The rowset size travels as the pointer value itself, not through a pointer.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(db.s, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(2), 0)));
    // These two pointers are what SQLFetch is later expected to fill as well, as the second half
    // of this test checks.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(db.s, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(db.s, SQL_ATTR_ROW_STATUS_PTR, status, 0)));
    SQLULEN size = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetStmtAttr(db.s, SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr)));
    EXPECT_EQ(size, 2u);
    // The binding is column-wise, so the second row's element lies sizeof names[0] = 128 bytes
    // after the first. That is room for 63 characters plus a terminator; row 1's 19 units fit.
    SQLWCHAR names[2][64] = {};
    SQLLEN lens[2] = {};
    // Rows 1 and 3 make exactly one rowset of two, so the next fetch finds no data.
    Wide sql = u"SELECT n, \"K\u00E4ufer\" FROM wide_pieces WHERE n IN (1, 3) ORDER BY n";
    ASSERT_EQ(SQLExecDirectW(db.s, w(sql), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(db.s, 2, SQL_C_WCHAR, names, sizeof names[0], lens), SQL_SUCCESS);
    ASSERT_EQ(SQLFetchScroll(db.s, SQL_FETCH_NEXT, 0), SQL_SUCCESS) << diagnostics(SQL_HANDLE_STMT, db.s);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(status[0], SQL_ROW_SUCCESS);
    EXPECT_EQ(status[1], SQL_ROW_SUCCESS);
    EXPECT_EQ(Wide(reinterpret_cast<char16_t *>(names[0])), repeated(1));
    // 19 units make 38 bytes.
    EXPECT_EQ(lens[0], static_cast<SQLLEN>(repeated(1).size() * 2));
    EXPECT_EQ(Wide(reinterpret_cast<char16_t *>(names[1])), u"");
    EXPECT_EQ(SQLFetchScroll(db.s, SQL_FETCH_NEXT, 0), SQL_NO_DATA);
    EXPECT_EQ(SQLCloseCursor(db.s), SQL_SUCCESS);

    // SQLFetch fills the same pointers.
    fetched = 0;
    // SQL_ROW_NOROW is preset so that a passing check proves SQLFetch wrote the statuses, not that
    // they survived from the scroll fetch.
    status[0] = status[1] = SQL_ROW_NOROW;
    ASSERT_EQ(SQLExecDirectW(db.s, w(sql), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(db.s), SQL_SUCCESS) << diagnostics(SQL_HANDLE_STMT, db.s);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(status[0], SQL_ROW_SUCCESS);
    EXPECT_EQ(status[1], SQL_ROW_SUCCESS);
    EXPECT_EQ(Wide(reinterpret_cast<char16_t *>(names[0])), repeated(1));
    EXPECT_EQ(SQLFetch(db.s), SQL_NO_DATA);
    EXPECT_EQ(SQLCloseCursor(db.s), SQL_SUCCESS);
}

TEST_F(UnicodeClient, ColumnAttributesAndDiagnosticsCarryTheCharacters) {
    Wide sql = u"SELECT \"K\u00E4ufer\" FROM wide_pieces";
    ASSERT_EQ(SQLExecDirectW(db.s, w(sql), SQL_NTS), SQL_SUCCESS);
    SQLWCHAR name[32] = {};
    SQLSMALLINT len = 0;
    SQLLEN number = 0;
    // The buffer length is in bytes (64), and so is the returned length: "Käufer" is 6 units,
    // which is 12 bytes.
    ASSERT_EQ(SQLColAttributeW(db.s, 1, SQL_DESC_NAME, name, sizeof name, &len, &number), SQL_SUCCESS);
    EXPECT_EQ(Wide(reinterpret_cast<char16_t *>(name)), u"K\u00E4ufer");
    EXPECT_EQ(len, 12);
    // SQL_DESC_UNNAMED is a numeric field, so no character buffer is given.
    ASSERT_EQ(SQLColAttributeW(db.s, 1, SQL_DESC_UNNAMED, nullptr, 0, nullptr, &number), SQL_SUCCESS);
    EXPECT_EQ(number, SQL_NAMED);
    ASSERT_EQ(SQLCloseCursor(db.s), SQL_SUCCESS);

    // The missing table's name carries an ö, so the message must bring back a non-ASCII character
    // intact.
    Wide bad = u"SELECT * FROM nicht_da_\u00F6";
    ASSERT_EQ(SQLExecDirectW(db.s, w(bad), SQL_NTS), SQL_ERROR);
    SQLWCHAR state[6] = {}, text[512] = {};
    SQLINTEGER native = 0;
    // SQLGetDiagRecW takes its buffer length in characters and reports the message length in
    // characters. That is why len is compared with message.size().
    ASSERT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, db.s, 1, state, &native, text, 512, &len), SQL_SUCCESS);
    const Wide message(reinterpret_cast<char16_t *>(text));
    EXPECT_NE(message.find(u"nicht_da_\u00F6"), Wide::npos);
    EXPECT_EQ(static_cast<std::size_t>(len), message.size());
    // The SQLSTATE must be the ODBC 3 kind, not one of the 2.x "S1" states, since the session
    // declared SQL_OV_ODBC3.
    EXPECT_NE(Wide(reinterpret_cast<char16_t *>(state)).substr(0, 2), u"S1");
    // Asking again gives the same record; there is no second one.
    SQLWCHAR again[512] = {};
    ASSERT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, db.s, 1, state, &native, again, 512, &len), SQL_SUCCESS);
    EXPECT_EQ(Wide(reinterpret_cast<char16_t *>(again)), message);
    SQLINTEGER count = 0;
    // Record 0 is the header, and SQL_DIAG_NUMBER counts the status records behind it.
    ASSERT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, db.s, 0, SQL_DIAG_NUMBER, &count, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, db.s, 2, state, &native, again, 512, &len), SQL_NO_DATA);
    // SQLEndTran on a connection handle must succeed even with autocommit on, as the next check
    // confirms it is.
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, db.dbc, SQL_COMMIT), SQL_SUCCESS);
    SQLUINTEGER autocommit = 0;
    ASSERT_EQ(SQLGetConnectAttr(db.dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(autocommit, SQL_AUTOCOMMIT_ON);
}

} // namespace
