// Descriptors of the Unicode build against the back end's own: parameters named on the
// implementation parameter descriptor bind by name, in whatever order they are bound.
#include "ParityFixture.h"

#include <cstdio>
#include <string>

namespace {

// Each instance runs the same calls through a pair's direct and bridge data sources and compares
// their transcripts.
class Descriptors : public ParityTest {};

// One naming case: names given to markers 1 to 3, how they are set, how the call runs, and the
// result expected from the first execution.
struct Named {
    const char *names[3];
    bool wide;         // names set with SQLSetDescFieldW
    bool prepared;     // SQLPrepare + SQLExecute rather than SQLExecDirect
    const char *result;
    bool namesFirst = false; // names set before the parameters are bound
};

// Binds c, a, b (in that order) to {call nf(?, ?, ?)} and names each marker.
std::string callNamed(const std::string &dsn, const Named &n) {
    // A non-empty failure means the session did not connect; it is returned as the transcript so
    // both sides still compare.
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    c.run("CREATE OR REPLACE FUNCTION nf(a int, b text, c int) RETURNS text AS "
          "$$ SELECT a::text || '/' || b || '/' || c::text $$ LANGUAGE sql");
    // Marker 1 gets cc (3), marker 2 gets a (1) and marker 3 gets b ("bee"). With names c, a, b
    // the call becomes nf(a=1, b=bee, c=3), which gives "1/bee/3".
    SQLINTEGER a = 1, cc = 3;
    char b[10] = "bee";
    SQLLEN ia = 0, ib = SQL_NTS, ic = 0;
    const char *call = "{call nf(?, ?, ?)}";
    // Prepared cases prepare before binding or naming, so the names must survive on a prepared
    // statement.
    if (n.prepared && !SQL_SUCCEEDED(SQLPrepare(c.s, sqlText(call), SQL_NTS)))
        return "prepare: " + diagnostics(SQL_HANDLE_STMT, c.s);
    // Binds by reference to the same locals whenever it runs, so the caller decides only whether
    // binding comes before or after naming.
    auto bind = [&] {
        SQLBindParameter(c.s, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &cc, 0, &ic);
        SQLBindParameter(c.s, 2, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &a, 0, &ia);
        SQLBindParameter(c.s, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, b, sizeof b, &ib);
    };
    if (!n.namesFirst)
        bind();
    SQLHDESC ipd = nullptr;
    SQLRETURN rc = SQLGetStmtAttr(c.s, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr);
    // The return code and a null marker go into the transcript, so a missing descriptor compares
    // like any other answer.
    std::string out = "ipd " + std::to_string(rc) + (ipd ? "" : " null") + ";";
    if (!ipd)
        return out;
    for (SQLSMALLINT i = 0; i < 3; ++i) {
        if (n.wide) {
            // Widens each char to char16_t one by one, which is correct only for ASCII names like
            // these.
            std::u16string w(n.names[i], n.names[i] + std::char_traits<char>::length(n.names[i]));
            rc = SQLSetDescFieldW(ipd, SQLSMALLINT(i + 1), SQL_DESC_NAME, w.data(), SQL_NTS);
        } else {
            rc = SQLSetDescField(ipd, SQLSMALLINT(i + 1), SQL_DESC_NAME, const_cast<char *>(n.names[i]), SQL_NTS);
        }
        out += " name " + std::to_string(rc);
    }
    if (n.namesFirst)
        bind();
    // Read back, and marked named, as far as the back end allows.
    char readBack[16] = {};
    SQLINTEGER readLength = -1;
    rc = SQLGetDescField(ipd, 1, SQL_DESC_NAME, readBack, sizeof readBack, &readLength);
    out += " read " + std::to_string(rc) + ":" + readBack;
    rc = SQLSetDescField(ipd, 1, SQL_DESC_UNNAMED, reinterpret_cast<SQLPOINTER>(SQLLEN(SQL_NAMED)), 0);
    out += " named " + std::to_string(rc) + ";";
    // With names a, c, b instead, marker 1's 3 goes to a and marker 2's 1 goes to c, giving
    // "3/bee/1".
    rc = n.prepared ? SQLExecute(c.s) : SQLExecDirect(c.s, sqlText(call), SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
        return out + " exec: " + diagnostics(SQL_HANDLE_STMT, c.s, true);
    char value[64] = {};
    SQLLEN ind = 0;
    if (!SQL_SUCCEEDED(SQLFetch(c.s)) || !SQL_SUCCEEDED(SQLGetData(c.s, 1, SQL_C_CHAR, value, sizeof value, &ind)))
        return out + " fetch: " + diagnostics(SQL_HANDLE_STMT, c.s, true);
    out += " -> " + std::string(value);
    // Once more with a longer text: the names hold for a second execution.
    SQLFreeStmt(c.s, SQL_CLOSE);
    // "bumblebee" is 9 characters plus the terminator, which exactly fills the 10-byte b. The new
    // text is read from the bound buffer at execution.
    std::snprintf(b, sizeof b, "%s", "bumblebee");
    rc = n.prepared ? SQLExecute(c.s) : SQLExecDirect(c.s, sqlText(call), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) || !SQL_SUCCEEDED(SQLFetch(c.s)) ||
        !SQL_SUCCEEDED(SQLGetData(c.s, 1, SQL_C_CHAR, value, sizeof value, &ind)))
        return out + " again: " + diagnostics(SQL_HANDLE_STMT, c.s, true);
    // The transcript ends with both results, so the test can check that the names held the second
    // time as well.
    return out + " -> " + value;
}

TEST_P(Descriptors, NamedParametersBindByName) {
    if (!pair().postgres)
        GTEST_SKIP() << "the call syntax with named arguments is PostgreSQL's";
    // The last two cases set the names before binding.
    const Named cases[] = {
        {{"c", "a", "b"}, false, false, "1/bee/3"},
        {{"c", "a", "b"}, true, false, "1/bee/3"},
        {{"c", "a", "b"}, false, true, "1/bee/3"},
        {{"a", "c", "b"}, true, true, "3/bee/1"},
        {{"c", "a", "b"}, false, false, "1/bee/3", true},
        {{"c", "a", "b"}, false, true, "1/bee/3", true},
    };
    for (const Named &n : cases) {
        const std::string direct = callNamed(pair().direct, n);
        // The direct run must give the expected values for the first execution and the longer text
        // for the second.
        EXPECT_NE(direct.find(std::string("-> ") + n.result), std::string::npos) << direct;
        EXPECT_NE(direct.find("/bumblebee/"), std::string::npos) << direct;
        // The bridge's whole transcript must match the direct one: return codes, read-back name,
        // and both results.
        EXPECT_EQ(callNamed(pair().bridge, n), direct) << n.names[0] << n.names[1] << n.names[2] << " wide "
                                                       << n.wide << " prepared " << n.prepared;
    }
}

// Naming a parameter where the back end keeps no names: its answer and its first state.
std::string nameOnly(const std::string &dsn) {
    // Binds one parameter and tries to name it on a back end that keeps no names.
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    SQLINTEGER a = 1;
    SQLLEN ia = 0;
    SQLBindParameter(c.s, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &a, 0, &ia);
    SQLHDESC ipd = nullptr;
    SQLGetStmtAttr(c.s, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr);
    if (!ipd)
        return "no descriptor";
    const SQLRETURN rc = SQLSetDescField(ipd, 1, SQL_DESC_NAME, const_cast<char *>("a"), SQL_NTS);
    // The transcript is the return code plus the first six characters of the descriptor
    // diagnostics.
    return std::to_string(rc) + " " + diagnostics(SQL_HANDLE_DESC, ipd, true).substr(0, 6);
}

TEST_P(Descriptors, NamingFailsAsTheBackEndFails) {
    if (pair().postgres)
        GTEST_SKIP() << "PostgreSQL's driver keeps names (above)";
    const std::string direct = nameOnly(pair().direct);
    // rfind at position 0 checks a prefix: the direct answer must begin with "-1 ", that is
    // SQL_ERROR.
    EXPECT_EQ(direct.rfind("-1 ", 0), 0u) << direct;
    EXPECT_EQ(nameOnly(pair().bridge), direct);
}

// SQL_DESC_OCTET_LENGTH and, beside it, SQL_DESC_LENGTH of each column of a query.
std::string octetLengths(const std::string &dsn, const char *query) {
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    if (!SQL_SUCCEEDED(SQLExecDirect(c.s, sqlText(query), SQL_NTS)))
        return "exec: " + diagnostics(SQL_HANDLE_STMT, c.s);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(c.s, &columns);
    std::string out;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(columns); ++i) {
        // -99 marks a field the call left unwritten. Only the octet-length return code is
        // recorded, but both values are.
        SQLLEN octets = -99, length = -99;
        const SQLRETURN rc = SQLColAttribute(c.s, i, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr, &octets);
        SQLColAttribute(c.s, i, SQL_DESC_LENGTH, nullptr, 0, nullptr, &length);
        out += std::to_string(rc) + ":" + std::to_string(octets) + "/" + std::to_string(length) + " ";
    }
    return out;
}

TEST_P(Descriptors, OctetLengthAsTheBackEndReportsIt) {
    const char *query = pair().postgres
                            ? "SELECT 1::int4 AS i, 1.5::numeric(10,2) AS n, 'abc'::varchar(20) AS v, 2::int8 AS b, "
                              "1.5::float8 AS f, now()::timestamp AS t"
                            : "SELECT 1 AS i, 1.5 AS f, 'abc' AS v";
    const std::string direct = octetLengths(pair().direct, query);
    if (pair().postgres) {
        // The transcript starts with "0:0/": for the int4 column the back end reports SQL_SUCCESS
        // with an octet length of 0, and the bridge must repeat that answer rather than compute
        // its own.
        EXPECT_EQ(direct.rfind("0:0/", 0), 0u) << direct; // the back end's own answer for an integer
    }
    EXPECT_EQ(octetLengths(pair().bridge, query), direct);
}

// The implementation row descriptor of a query, field by field and record by record.
std::string rowDescriptor(const std::string &dsn, const char *query) {
    Session c(dsn, SQL_OV_ODBC3, true);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    if (!SQL_SUCCEEDED(SQLExecDirect(c.s, sqlText(query), SQL_NTS)))
        return "exec: " + diagnostics(SQL_HANDLE_STMT, c.s);
    SQLHDESC ird = nullptr;
    // Without a row descriptor the transcript is just the return code, so a bridge that fails
    // differently still shows a mismatch.
    SQLRETURN rc = SQLGetStmtAttr(c.s, SQL_ATTR_IMP_ROW_DESC, &ird, 0, nullptr);
    if (!SQL_SUCCEEDED(rc) || !ird)
        return "ird " + std::to_string(rc);
    SQLSMALLINT count = -1;
    // SQL_DESC_COUNT is a SQLSMALLINT field, read into a variable of that width.
    rc = SQLGetDescField(ird, 0, SQL_DESC_COUNT, &count, 0, nullptr);
    std::string out = "count " + std::to_string(rc) + ":" + std::to_string(count) + ";";
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        char name[64] = {};
        SQLINTEGER nameLength = -1;
        rc = SQLGetDescField(ird, i, SQL_DESC_NAME, name, sizeof name, &nameLength);
        out += " " + std::to_string(rc) + ":" + name + "/" + std::to_string(nameLength);
        SQLSMALLINT type = -1, concise = -1, nullable = -1;
        SQLGetDescField(ird, i, SQL_DESC_TYPE, &type, 0, nullptr);
        SQLGetDescField(ird, i, SQL_DESC_CONCISE_TYPE, &concise, 0, nullptr);
        SQLLEN attribute = -1;
        // The concise type is read both from the descriptor and through SQLColAttribute, so the
        // transcript shows whether the two paths agree.
        SQLColAttribute(c.s, SQLUSMALLINT(i), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &attribute);
        SQLGetDescField(ird, i, SQL_DESC_NULLABLE, &nullable, 0, nullptr);
        out += " " + std::to_string(type) + "," + std::to_string(concise) + "," + std::to_string(attribute) + "," +
               std::to_string(nullable) + ";";
    }
    return out;
}

// SQLite's driver has no descriptors; PostgreSQL's reads some fields of its row
// descriptor only (the octet length and SQLGetDescRec fail there).
TEST_P(Descriptors, ImplementationRowDescriptorDescribesTheColumns) {
    if (!pair().postgres)
        GTEST_SKIP() << "the back end has no descriptors";
    const char *query = "SELECT 1::int4 AS i, 1.5::numeric(10,2) AS amount, 'abc'::varchar(20) AS v, "
                        "now()::timestamp AS t";
    const std::string direct = rowDescriptor(pair().direct, query);
    // " 0:amount/6 " means the name read succeeded, the name is amount, and its length is 6
    // characters.
    EXPECT_NE(direct.find(" 0:amount/6 "), std::string::npos) << direct;
    EXPECT_EQ(rowDescriptor(pair().bridge, query), direct);
}

// The parameter descriptors after SQLBindParameter of parameters 1, 2 and 4.
std::string parameterDescriptors(const std::string &dsn) {
    Session c(dsn, SQL_OV_ODBC3, false);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    SQLINTEGER a = 1;
    char b[20] = "x";
    SQLLEN ia = 0, ib = SQL_NTS;
    // Parameters 1, 2 and 4 are bound and 3 is skipped, so both counts should be 4, the highest
    // bound record.
    SQLBindParameter(c.s, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &a, 0, &ia);
    SQLBindParameter(c.s, 2, SQL_PARAM_INPUT_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 15, 0, b, sizeof b, &ib);
    SQL_TIMESTAMP_STRUCT when = {2024, 5, 6, 7, 8, 9, 0};
    // The indicator gives the struct's size.
    SQLLEN iw = sizeof when;
    SQLBindParameter(c.s, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &when, 0, &iw);
    SQLHDESC apd = nullptr, ipd = nullptr;
    SQLGetStmtAttr(c.s, SQL_ATTR_APP_PARAM_DESC, &apd, 0, nullptr);
    SQLGetStmtAttr(c.s, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr);
    if (!apd || !ipd)
        return "no descriptors";
    SQLSMALLINT count = -1;
    SQLRETURN rc = SQLGetDescField(apd, 0, SQL_DESC_COUNT, &count, 0, nullptr);
    std::string out = "apd count " + std::to_string(rc) + ":" + std::to_string(count);
    count = -1;
    rc = SQLGetDescField(ipd, 0, SQL_DESC_COUNT, &count, 0, nullptr);
    out += " ipd count " + std::to_string(rc) + ":" + std::to_string(count) + ";";
    // Indexed by record minus one; record 3 expects null pointers because it was never bound.
    void *const data[] = {&a, b, nullptr, &when};
    SQLLEN *const indicators[] = {&ia, &ib, nullptr, &iw};
    // One field: the call's return code, then what it wrote, read after the call.
    auto field = [](SQLHDESC d, SQLSMALLINT r, SQLSMALLINT id, auto &target) {
        const SQLRETURN fieldRc = SQLGetDescField(d, r, id, &target, 0, nullptr);
        return std::to_string(fieldRc) + ":";
    };
    for (SQLSMALLINT r = 1; r <= 4; ++r) {
        SQLSMALLINT type = -1, concise = -1, io = -1, scale = -1;
        void *pointer = nullptr;
        SQLLEN *indicator = nullptr;
        out += " apd" + std::to_string(r) + " " + field(apd, r, SQL_DESC_TYPE, type);
        out += std::to_string(type) + " " + field(apd, r, SQL_DESC_CONCISE_TYPE, concise);
        out += std::to_string(concise) + " data " + field(apd, r, SQL_DESC_DATA_PTR, pointer);
        out += std::to_string(pointer == data[r - 1]) + " ind " + field(apd, r, SQL_DESC_INDICATOR_PTR, indicator);
        out += std::to_string(indicator == indicators[r - 1]);
        // Reset so the IPD reads cannot show values left over from the APD reads.
        type = concise = -1;
        out += " ipd " + field(ipd, r, SQL_DESC_TYPE, type);
        out += std::to_string(type) + " " + field(ipd, r, SQL_DESC_CONCISE_TYPE, concise);
        out += std::to_string(concise) + " io " + field(ipd, r, SQL_DESC_PARAMETER_TYPE, io);
        out += std::to_string(io) + " scale " + field(ipd, r, SQL_DESC_SCALE, scale);
        out += std::to_string(scale) + ";";
    }
    return out;
}

TEST_P(Descriptors, ParameterDescriptorsShowTheBindings) {
    if (!pair().postgres)
        GTEST_SKIP() << "the back end has no descriptors";
    const std::string direct = parameterDescriptors(pair().direct);
    EXPECT_NE(direct.find("apd count 0:4"), std::string::npos) << direct;
    // For record 1, type and concise type are 4 (SQL_C_LONG on the APD, SQL_INTEGER on the IPD),
    // both pointers match, and io 1 is SQL_PARAM_INPUT.
    EXPECT_NE(direct.find("apd1 0:4 0:4 data 0:1 ind 0:1 ipd 0:4 0:4 io 0:1"), std::string::npos) << direct;
    EXPECT_EQ(parameterDescriptors(pair().bridge), direct);
}

// The application row descriptor after SQLBindCol of columns 1 and 3.
std::string rowBindings(const std::string &dsn) {
    Session c(dsn, SQL_OV_ODBC3, false);
    if (!c.failure.empty())
        return "connect: " + c.failure;
    SQLINTEGER a = 0;
    char b[20] = {};
    SQLLEN ia = 0, ib = 0;
    // Columns 1 and 3 are bound, so the count is 3 and record 2 is skipped when reading.
    SQLBindCol(c.s, 1, SQL_C_LONG, &a, 0, &ia);
    SQLBindCol(c.s, 3, SQL_C_CHAR, b, sizeof b, &ib);
    SQLHDESC ard = nullptr;
    SQLGetStmtAttr(c.s, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr);
    if (!ard)
        return "no descriptor";
    SQLSMALLINT count = -1;
    const SQLRETURN countRc = SQLGetDescField(ard, 0, SQL_DESC_COUNT, &count, 0, nullptr);
    std::string out = "count " + std::to_string(countRc) + ":" + std::to_string(count) + ";";
    void *const data[] = {&a, nullptr, b};
    SQLLEN *const indicators[] = {&ia, nullptr, &ib};
    // Record 2, between the bound ones, holds no type the back end sets.
    for (SQLSMALLINT r : {1, 3}) {
        SQLSMALLINT concise = -1;
        void *pointer = nullptr;
        SQLLEN *indicator = nullptr;
        const SQLRETURN typeRc = SQLGetDescField(ard, r, SQL_DESC_CONCISE_TYPE, &concise, 0, nullptr);
        const SQLRETURN dataRc = SQLGetDescField(ard, r, SQL_DESC_DATA_PTR, &pointer, 0, nullptr);
        const SQLRETURN indRc = SQLGetDescField(ard, r, SQL_DESC_INDICATOR_PTR, &indicator, 0, nullptr);
        out += " " + std::to_string(typeRc) + ":" + std::to_string(concise) + " " + std::to_string(dataRc) + ":" +
               std::to_string(pointer == data[r - 1]) + " " + std::to_string(indRc) + ":" +
               std::to_string(indicator == indicators[r - 1]) + ";";
    }
    return out;
}

TEST_P(Descriptors, RowBindingsShowInTheApplicationRowDescriptor) {
    if (!pair().postgres)
        GTEST_SKIP() << "the back end has no descriptors";
    const std::string direct = rowBindings(pair().direct);
    // Column 1 has concise type 4 (SQL_C_LONG), column 3 has 1 (SQL_C_CHAR), and every pointer
    // matches.
    EXPECT_EQ(direct, "count 0:3; 0:4 0:1 0:1; 0:1 0:1 0:1;");
    EXPECT_EQ(rowBindings(pair().bridge), direct);
}

// SQLGetDescRec of the row descriptor against SQLDescribeCol of the same columns. Neither
// back end has it directly (PostgreSQL's driver lacks the call), so the bridge answers.
TEST_P(Descriptors, RowRecordsAgreeWithTheColumnDescriptions) {
    // Runs on the bridge only, since neither back end provides SQLGetDescRec itself.
    Session c(pair().bridge, SQL_OV_ODBC3, false);
    ASSERT_TRUE(c.failure.empty()) << c.failure;
    const char *query = pair().postgres ? "SELECT 12::int4 AS id, 'abc'::varchar(20) AS label, now()::timestamp AS at"
                                        : "SELECT 12 AS id, 'abc' AS label";
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(c.s, sqlText(query), SQL_NTS))) << diagnostics(SQL_HANDLE_STMT, c.s);
    SQLHDESC ird = nullptr;
    SQLGetStmtAttr(c.s, SQL_ATTR_IMP_ROW_DESC, &ird, 0, nullptr);
    ASSERT_NE(ird, nullptr);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(c.s, &columns);
    for (SQLSMALLINT i = 1; i <= columns; ++i) {
        SQLCHAR name[64] = {}, described[64] = {};
        SQLSMALLINT nameLength = -1, type = -1, sub = -1, precision = -1, scale = -1, nullable = -1;
        SQLLEN octets = -1;
        // The records must be readable for every column, or the test stops with the descriptor's
        // diagnostics.
        ASSERT_EQ(SQLGetDescRec(ird, i, name, sizeof name, &nameLength, &type, &sub, &octets, &precision, &scale,
                                &nullable),
                  SQL_SUCCESS)
            << diagnostics(SQL_HANDLE_DESC, ird);
        SQLSMALLINT describedLength = 0, sqlType = 0, digits = 0, describedNullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(c.s, SQLUSMALLINT(i), described, sizeof described, &describedLength, &sqlType, &size, &digits,
                       &describedNullable);
        EXPECT_STREQ(reinterpret_cast<char *>(name), reinterpret_cast<char *>(described));
        EXPECT_EQ(nameLength, describedLength);
        const bool dated = sqlType == SQL_TYPE_TIMESTAMP;
        // SQLDescribeCol reports the concise SQL_TYPE_TIMESTAMP. The record holds the verbose
        // SQL_DATETIME with subcode SQL_CODE_TIMESTAMP, and every other type has subcode 0.
        EXPECT_EQ(type, dated ? SQL_DATETIME : sqlType) << i;
        EXPECT_EQ(sub, dated ? SQL_CODE_TIMESTAMP : 0) << i;
        EXPECT_EQ(nullable, describedNullable) << i;
    }
}

// One instance per entry of kWidePairs, each named by pairName.
INSTANTIATE_TEST_SUITE_P(Wide, Descriptors, ::testing::ValuesIn(kWidePairs), pairName);

} // namespace
