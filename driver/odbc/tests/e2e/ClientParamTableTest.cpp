// Parameter types bound the ways real clients bind them, each read back, through the
// bridge and directly against the same data source: both must agree, and every value
// must come back as it was bound.
#include "ClientFixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Names the five ways a parameter's value and length reach the driver. `checkTable` runs `Nts`
// only for `SQL_C_CHAR` cases.
enum class Way { LengthOnly, Nts, Fixed, AtExecution, Null };
// Gives the label used in failure messages. The trailing return covers a value outside the enum,
// where the switch falls through.
const char *wayName(Way w) {
    switch (w) {
    case Way::LengthOnly: return "buffer length 0 with indicator";
    case Way::Nts: return "SQL_NTS";
    case Way::Fixed: return "fixed buffer";
    case Way::AtExecution: return "data at execution";
    case Way::Null: return "NULL";
    }
    return "";
}

// Holds one parameter type under test and the column types that store it on each data source.
struct Case {
    const char *name;
    SQLSMALLINT cType, sqlType;
    SQLULEN columnSize;
    SQLSMALLINT digits;
    std::string value;  // the C value's bytes
    const char *sqliteColumn, *pgColumn;
    bool text;   // compared as text up to the value's length
    bool exact;  // read back with the same C type, it equals the bound bytes
};

// Copies the object's bytes in host order. For example, `bytesOf<short>(-32768)` yields two bytes,
// and the timestamp struct yields 16.
template <typename T> std::string bytesOf(const T &v) { return std::string(reinterpret_cast<const char *>(&v), sizeof v); }

// Produces n letters cycling a to z, so `pattern(28)` is the alphabet followed by "ab". A shifted
// or cut read of a long value therefore differs from the bound one.
std::string pattern(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

std::vector<Case> cases() {
    SQL_DATE_STRUCT date{2024, 2, 29};
    SQL_TIME_STRUCT time{23, 59, 58};
    SQL_TIMESTAMP_STRUCT stamp{2024, 2, 29, 23, 59, 58, 0};
    // The explicit length of 16 keeps the embedded zero bytes that a plain C-string constructor
    // would stop at.
    const std::string binary("\x00\x01\x7f\x80\xff\x00zz\x10\x20\x30\x40\x50\x60\x70\x00", 16);
    return {
        {"char", SQL_C_CHAR, SQL_CHAR, 10, 0, "abc", "CHAR(10)", "char(10)", true, false},
        {"varchar 1", SQL_C_CHAR, SQL_VARCHAR, 1, 0, "x", "VARCHAR(1)", "varchar(1)", true, true},
        {"varchar 255", SQL_C_CHAR, SQL_VARCHAR, 255, 0, pattern(255), "VARCHAR(255)", "varchar(255)", true, true},
        {"varchar 8000", SQL_C_CHAR, SQL_VARCHAR, 8000, 0, pattern(8000), "VARCHAR(8000)", "varchar(8000)", true,
         true},
        {"numeric", SQL_C_CHAR, SQL_NUMERIC, 10, 2, "-12345.67", "NUMERIC(10,2)", "numeric(10,2)", true, true},
        {"decimal scale 3", SQL_C_CHAR, SQL_DECIMAL, 5, 3, "-0.005", "DECIMAL(5,3)", "decimal(5,3)", true, true},
        {"numeric 18 digits", SQL_C_CHAR, SQL_NUMERIC, 18, 0, "123456789012345678", "NUMERIC(18,0)",
         "numeric(18,0)", true, true},
        {"smallint min", SQL_C_SSHORT, SQL_SMALLINT, 5, 0, bytesOf<short>(-32768), "SMALLINT", "smallint", false, true},
        {"smallint max", SQL_C_SSHORT, SQL_SMALLINT, 5, 0, bytesOf<short>(32767), "SMALLINT", "smallint", false, true},
        {"integer min", SQL_C_SLONG, SQL_INTEGER, 10, 0, bytesOf<int>(-2147483647 - 1), "INTEGER", "integer", false,
         true},
        {"integer max", SQL_C_SLONG, SQL_INTEGER, 10, 0, bytesOf<int>(2147483647), "INTEGER", "integer", false, true},
        {"bigint min", SQL_C_SBIGINT, SQL_BIGINT, 19, 0, bytesOf<long long>(-9223372036854775807LL - 1), "BIGINT",
         "bigint", false, true},
        {"bigint max", SQL_C_SBIGINT, SQL_BIGINT, 19, 0, bytesOf<long long>(9223372036854775807LL), "BIGINT",
         "bigint", false, true},
        {"double", SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, bytesOf<double>(-1.5e300), "DOUBLE", "double precision", false,
         true},
        {"date", SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, bytesOf(date), "DATE", "date", false, true},
        {"time", SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8, 0, bytesOf(time), "TIME", "time", false, true},
        {"timestamp", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, bytesOf(stamp), "TIMESTAMP", "timestamp",
         false, true},
        {"binary", SQL_C_BINARY, SQL_VARBINARY, 16, 0, binary, "BLOB", "bytea", false, true},
    };
}

// Covers every C type except text and binary, whose sizes come from the type itself. These get an
// indicator of 0 and have no length for `SQLPutData`.
bool fixedType(SQLSMALLINT cType) { return cType != SQL_C_CHAR && cType != SQL_C_BINARY; }

// What a value looked like after its round trip.
struct Outcome {
    // Holds the first failing step, prefixed with its name, together with that step's diagnostics.
    // It is empty when every step succeeded.
    std::string error;
    bool null = false;
    std::string same;  // read with the bound C type
    std::string text;  // read as SQL_C_CHAR
    // All four fields must match, so the bridge and the direct source must also report the same
    // failure text.
    bool operator==(const Outcome &o) const {
        return error == o.error && null == o.null && same == o.same && text == o.text;
    }
};

// Reads column 1 of the current row in one `SQLGetData` call. The 16384-byte buffer holds the
// 8000-character case with its terminator. On failure it sets `error` and returns empty; on NULL
// it sets `null` and returns empty.
std::string readColumn(SQLHSTMT s, SQLSMALLINT cType, bool &null, std::string &error) {
    std::vector<char> buf(16384, '\0');
    SQLLEN ind = 0;
    const SQLRETURN rc = SQLGetData(s, 1, cType, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
    if (!SQL_SUCCEEDED(rc)) {
        error = "SQLGetData: " + diagnostics(SQL_HANDLE_STMT, s);
        return {};
    }
    null = ind == SQL_NULL_DATA;
    if (null)
        return {};
    if (fixedType(cType)) {
        // Byte counts of the fixed C types: 2 for a short, 4 for an int, 6 for the date and time
        // structs (three shorts each), 16 for the timestamp struct (six shorts and a 4-byte
        // fraction), and 8 otherwise (bigint and double). These match the sizes `bytesOf`
        // produced.
        std::size_t n = cType == SQL_C_SSHORT ? 2 : cType == SQL_C_SLONG ? 4 : cType == SQL_C_TYPE_DATE ? 6
                       : cType == SQL_C_TYPE_TIME ? 6 : cType == SQL_C_TYPE_TIMESTAMP ? 16 : 8;
        return std::string(buf.data(), n);
    }
    // For text and binary the indicator is the byte length without a terminator, so the result
    // compares directly with `k.value`.
    return std::string(buf.data(), static_cast<std::size_t>(ind));
}

// Recreates `qn_types` with the case's column type and inserts the value bound in the given way.
// It then reads the value back twice: once with the bound C type into `same`, then as text into
// `text`.
Outcome roundTrip(Session &c, const std::string &column, const Case &k, Way way) {
    Outcome out;
    if (!c.run("DROP TABLE IF EXISTS qn_types") || !c.run("CREATE TABLE qn_types(v " + column + ")")) {
        out.error = "table: " + diagnostics(SQL_HANDLE_STMT, c.s);
        return out;
    }
    std::string buffer = k.value;
    // Pads the buffer to at least 16 bytes plus a zero. This gives `Nts` a terminator right after
    // the value and gives `Fixed` a buffer longer than the value. For example, "x" becomes 17
    // bytes: 'x' followed by 16 zeros.
    buffer.resize(std::max<std::size_t>(buffer.size(), 16) + 1, '\0');
    const auto length = static_cast<SQLLEN>(k.value.size());
    // In the default `LengthOnly` way, the buffer length stays 0 and the indicator carries the
    // byte length.
    SQLLEN ind = fixedType(k.cType) ? 0 : length;
    SQLLEN bufferLength = 0;
    switch (way) {
    case Way::Nts: ind = SQL_NTS; break;
    case Way::Fixed: bufferLength = static_cast<SQLLEN>(buffer.size()); break;
    // The parameter pointer is only the token `SQLParamData` hands back. The data itself arrives
    // through `SQLPutData` below.
    case Way::AtExecution: ind = SQL_LEN_DATA_AT_EXEC(fixedType(k.cType) ? 0 : length); break;
    case Way::Null: ind = SQL_NULL_DATA; break;
    default: break;
    }
    SQLRETURN rc = SQLBindParameter(c.s, 1, SQL_PARAM_INPUT, k.cType, k.sqlType, k.columnSize, k.digits,
                                    way == Way::AtExecution ? reinterpret_cast<SQLPOINTER>(1) : buffer.data(),
                                    bufferLength, &ind);
    if (SQL_SUCCEEDED(rc))
        rc = SQLExecDirect(c.s, sqlText("INSERT INTO qn_types VALUES(?)"), SQL_NTS);
    // The first `SQLParamData` names the parameter that needs data. The second, after the data is
    // put, runs the insert.
    if (rc == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        rc = SQLParamData(c.s, &token);
        if (rc == SQL_NEED_DATA) {
            // A 255-byte value goes as pieces of 127 and 128 bytes; an 8000-byte value goes as two
            // pieces of 4000.
            if (fixedType(k.cType) || length < 2) {
                SQLPutData(c.s, buffer.data(), fixedType(k.cType) ? 0 : length);
            } else {
                // In two pieces, as long values are sent.
                const SQLLEN half = length / 2;
                SQLPutData(c.s, buffer.data(), half);
                SQLPutData(c.s, buffer.data() + half, length - half);
            }
            rc = SQLParamData(c.s, &token);
        }
    }
    // The parameters are reset on both paths so the next bind on this statement starts clean and
    // the `SELECT` below carries none.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        out.error = "insert: " + diagnostics(SQL_HANDLE_STMT, c.s);
        SQLFreeStmt(c.s, SQL_RESET_PARAMS);
        return out;
    }
    SQLFreeStmt(c.s, SQL_RESET_PARAMS);
    // Pass 0 reads with the case's C type and pass 1 reads as `SQL_C_CHAR`. A NULL value sets
    // `out.null` on either pass.
    for (int pass = 0; pass < 2; ++pass) {
        const SQLSMALLINT cType = pass == 0 ? k.cType : SQLSMALLINT(SQL_C_CHAR);
        if (!SQL_SUCCEEDED(SQLExecDirect(c.s, sqlText("SELECT v FROM qn_types"), SQL_NTS)) ||
            !SQL_SUCCEEDED(SQLFetch(c.s))) {
            out.error = "select: " + diagnostics(SQL_HANDLE_STMT, c.s);
            return out;
        }
        std::string &into = pass == 0 ? out.same : out.text;
        into = readColumn(c.s, cType, out.null, out.error);
        SQLFreeStmt(c.s, SQL_CLOSE);
    }
    return out;
}

// Shows at most 40 bytes, with non-printable bytes as `\xNN`; `hex` fits the four characters plus
// the terminator. For example, `pattern(255)` prints 40 letters followed by "...(255 bytes)".
std::string printable(const std::string &s) {
    std::string out;
    for (unsigned char ch : s.substr(0, 40)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, ch >= 32 && ch < 127 ? "%c" : "\\x%02x", ch);
        out += hex;
    }
    return s.size() > 40 ? out + "...(" + std::to_string(s.size()) + " bytes)" : out;
}

// Both sessions must connect. Each case then runs in every applicable way, with the same column
// type on both sides, in a fresh table each time.
void checkTable(const std::string &direct, const std::string &bridge, bool pg) {
    Session d(direct), b(bridge);
    ASSERT_EQ(d.failure, "");
    ASSERT_EQ(b.failure, "");
    // Each case makes its own table; without waiting for the disk it takes a fraction.
    if (!pg) {
        ASSERT_TRUE(d.run("PRAGMA synchronous=OFF"));
        ASSERT_TRUE(b.run("PRAGMA synchronous=OFF"));
    }
    for (const Case &k : cases()) {
        for (Way way : {Way::LengthOnly, Way::Nts, Way::Fixed, Way::AtExecution, Way::Null}) {
            if (way == Way::Nts && k.cType != SQL_C_CHAR)
                continue;
            const std::string column = pg ? k.pgColumn : k.sqliteColumn;
            const Outcome viaDirect = roundTrip(d, column, k, way);
            const Outcome viaBridge = roundTrip(b, column, k, way);
            const std::string what = std::string(k.name) + ", " + wayName(way);
            EXPECT_EQ(viaBridge.error, "") << what;
            EXPECT_EQ(viaDirect.error, "") << what << " (directly)";
            // The outcome through the bridge must equal the direct one field by field. Bytes are
            // shown through `printable` so that a binary mismatch is readable.
            EXPECT_TRUE(viaBridge == viaDirect)
                << what << ": bridge '" << printable(viaBridge.same) << "' / '" << printable(viaBridge.text)
                << "', directly '" << printable(viaDirect.same) << "' / '" << printable(viaDirect.text) << "'";
            EXPECT_EQ(viaBridge.null, way == Way::Null) << what;
            // The check is skipped after a bridge error, because `same` is then empty and would
            // only repeat that failure.
            if (way != Way::Null && k.exact && viaBridge.error.empty()) {
                EXPECT_EQ(printable(viaBridge.same), printable(k.value)) << what;
            }
        }
    }
}

} // namespace

// "srvdb" is reached directly and "quill" through the bridge.
TEST(ParameterTypes, SqliteThroughTheBridgeAsDirectly) { checkTable("srvdb", "quill", false); }

// "pgdb" is reached directly and "quillpg" through the bridge; both exist only when the fixture
// started PostgreSQL.
TEST(ParameterTypes, PostgresThroughTheBridgeAsDirectly) {
    if (!postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL on this machine (package postgresql)";
    checkTable("pgdb", "quillpg", true);
}
