// Binding rules and the bound-data items a request carries, recorded by a fake link.
#include "driver/odbc/Binding.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qn::odbc;

namespace {

// One binary item as the link saw it: its index, its stated length, and a copy of its bytes.
struct Item {
    std::uint32_t index;
    std::uint32_t length;
    std::vector<unsigned char> bytes;
};

// Records the items of a request; replies are not needed here.
class RecordingLink final : public Link {
public:
    // Every putBinary call, in order. Other put calls are accepted but not recorded.
    std::vector<Item> items;
    // Filled by reply and replyIndicator and handed out by getBinary from the front.
    std::vector<Item> replies; // read front to back
    bool isOpen() const override { return true; }
    unsigned error() const override { return 0; }
    std::uint32_t maximumSize() const override { return 16384; }
    std::int16_t lastReplyCode() const override { return 0; }
    void setLastReplyCode(std::int16_t) override {}
    bool begin(std::int32_t) override { return true; }
    bool putShort(std::int16_t) override { return true; }
    bool putLong(std::int32_t) override { return true; }
    bool putHandle(ItemTag, std::uint32_t) override { return true; }
    bool putString(const char *, long) override { return true; }
    bool putScrambled(const char *, long) override { return true; }
    bool putBinary(std::uint32_t index, const void *data, std::uint32_t length) override {
        const auto *p = static_cast<const unsigned char *>(data);
        items.push_back({index, length, std::vector<unsigned char>(p, p + length)});
        return true;
    }
    bool putOutput(ItemTag, std::uint32_t, bool, std::uint32_t) override { return true; }
    // Sending and receiving fail. The tests only build requests or read replies queued in advance.
    bool send() override { return false; }
    bool receive() override { return false; }
    std::int16_t replyCode() override { return 0; }
    bool getShort(std::int16_t &) override { return false; }
    bool getLong(std::int32_t &) override { return false; }
    bool getHandle(ItemTag, std::uint32_t &) override { return false; }
    bool getString(char *, std::uint32_t, std::uint32_t &, bool) override { return false; }
    // Hands out the front reply only when its index matches and it fits the capacity. Otherwise it
    // returns false and leaves the queue as it was, which lets a test see that nothing was read.
    bool getBinary(std::uint32_t index, void *dest, std::uint32_t capacity, std::uint32_t &length) override {
        if (replies.empty() || replies.front().index != index || replies.front().bytes.size() > capacity)
            return false;
        length = static_cast<std::uint32_t>(replies.front().bytes.size());
        std::memcpy(dest, replies.front().bytes.data(), length);
        replies.erase(replies.begin());
        return true;
    }
    // With no replies left this returns 0, so a caller peeking finds no further item.
    std::uint32_t peekIndex() override { return replies.empty() ? 0 : replies.front().index; }
    bool holdReply(std::vector<unsigned char> &) override { return false; }
    bool restoreReply(const std::vector<unsigned char> &) override { return false; }
    void detach() override {}
    // A test that reaches the channel aborts at once.
    qn::Channel &channel() override { std::abort(); }

    void reply(std::uint32_t index, const void *data, std::size_t n) {
        const auto *p = static_cast<const unsigned char *>(data);
        replies.push_back({index, static_cast<std::uint32_t>(n), std::vector<unsigned char>(p, p + n)});
    }
    // An indicator reply is a 4-byte int32, matching the 4-byte indicator items the requests
    // carry.
    void replyIndicator(std::uint32_t index, std::int32_t value) { reply(index, &value, 4); }
};

// The Connection owns the link; the raw pointer stays valid for the fixture's life so tests can
// read what was recorded.
struct Fixture {
    Connection conn;
    RecordingLink *link;
    Fixture() {
        auto l = std::make_unique<RecordingLink>();
        link = l.get();
        conn.link = std::move(l);
        conn.connected = true;
    }
};

// Sets `usable` from the same pointerUsable check the tests exercise, so a null or read-only
// buffer is marked unusable here.
Binding bind(void *data, SQLLEN length, SQLLEN *ind, SQLSMALLINT cType = SQL_C_CHAR) {
    Binding b;
    b.data = data;
    b.length = length;
    b.indicator = ind;
    b.usable = pointerUsable(data);
    b.cType = cType;
    return b;
}

} // namespace

// Numeric, decimal and bigint columns default to character data, not to a numeric C type.
TEST(Binding, DefaultCTypes) {
    const std::pair<SQLSMALLINT, SQLSMALLINT> cases[] = {
        {SQL_CHAR, SQL_C_CHAR},       {SQL_NUMERIC, SQL_C_CHAR},       {SQL_DECIMAL, SQL_C_CHAR},
        {SQL_VARCHAR, SQL_C_CHAR},    {SQL_LONGVARCHAR, SQL_C_CHAR},   {SQL_BIGINT, SQL_C_CHAR},
        {SQL_INTEGER, SQL_C_SLONG},   {SQL_SMALLINT, SQL_C_SSHORT},    {SQL_FLOAT, SQL_C_DOUBLE},
        {SQL_DOUBLE, SQL_C_DOUBLE},   {SQL_REAL, SQL_C_FLOAT},         {SQL_DATE, SQL_C_DATE},
        {SQL_TIME, SQL_C_TIME},       {SQL_TIMESTAMP, SQL_C_TIMESTAMP}, {SQL_BIT, SQL_C_BIT},
        {SQL_TINYINT, SQL_C_STINYINT}, {SQL_BINARY, SQL_C_BINARY},     {SQL_LONGVARBINARY, SQL_C_BINARY},
    };
    for (auto [sql, c] : cases)
        EXPECT_EQ(defaultCType(sql), c) << sql;
}

// Zero marks the variable-length C types, whose size comes from the buffer length instead.
TEST(Binding, FixedLengths) {
    const std::pair<SQLSMALLINT, SQLLEN> cases[] = {
        {SQL_C_LONG, 4},  {SQL_C_SLONG, 4},     {SQL_C_ULONG, 4},      {SQL_C_FLOAT, 4},   {SQL_C_SHORT, 2},
        {SQL_C_SSHORT, 2}, {SQL_C_USHORT, 2},   {SQL_C_DOUBLE, 8},     {SQL_C_DATE, 6},    {SQL_C_TIME, 6},
        {SQL_C_TIMESTAMP, 16}, {SQL_C_BIT, 1},  {SQL_C_TINYINT, 1},    {SQL_C_STINYINT, 1}, {SQL_C_UTINYINT, 1},
        {SQL_C_CHAR, 0},  {SQL_C_BINARY, 0},    {SQL_C_WCHAR, 0},
    };
    for (auto [c, len] : cases)
        EXPECT_EQ(fixedLength(c), len) << c;
}

// A writable buffer passes and keeps its bytes. A null pointer, a pointer into the first page
// (16), and read-only static data all fail.
TEST(Binding, PointerCheck) {
    char writable[4] = {'a', 'b', 'c', 0};
    static const char readOnly[] = "constant";
    EXPECT_TRUE(pointerUsable(writable));
    EXPECT_EQ(std::strcmp(writable, "abc"), 0); // the probe leaves the byte as it was
    EXPECT_FALSE(pointerUsable(nullptr));
    EXPECT_FALSE(pointerUsable(reinterpret_cast<void *>(16)));
    EXPECT_FALSE(pointerUsable(readOnly));
}

// Starting empty, index 3 gives 16 entries, index 15 fits without growth, and index 40 gives 56.
TEST(Binding, TablesGrowInStepsOfSixteen) {
    std::vector<Binding> table;
    ASSERT_TRUE(ensureBinding(table, 3));
    EXPECT_EQ(table.size(), 16u);
    ASSERT_TRUE(ensureBinding(table, 15));
    EXPECT_EQ(table.size(), 16u);
    ASSERT_TRUE(ensureBinding(table, 40));
    EXPECT_EQ(table.size(), 56u);
}

// Each case sends a 4-byte indicator item first, then a data item of the stated length or none.
// With "hello" and SQL_NTS: 5 characters + 1 = 6. An indicator of 2 gives 3. An indicator of 30 is
// held to the 20-byte buffer. NULL and data-at-execution send no data.
TEST(Binding, SingleRowItemLengths) {
    char text[20] = "hello";
    SQLINTEGER number = 0x01020304;
    struct Case {
        SQLLEN indicator;
        SQLLEN bufferLength;
        std::uint32_t dataLength; // 0: no data item
    } cases[] = {
        {SQL_NTS, 20, 6}, // string length + 1
        {2, 20, 3},       // indicator + 1
        {30, 20, 20},     // never beyond the buffer
        {SQL_NULL_DATA, 20, 0},
        {SQL_DATA_AT_EXEC, 20, 0},
        {SQL_LEN_DATA_AT_EXEC(10), 20, 0},
    };
    for (const Case &c : cases) {
        Fixture f;
        ErrorRecord rec;
        Request req(f.conn, rec);
        SQLLEN ind = c.indicator;
        // Entries 0 and 1 stay default and send nothing. The binding at position 2 goes out as
        // item index 3, so item indexes are positions + 1.
        std::vector<Binding> table(3);
        table[2] = bind(text, c.bufferLength, &ind);
        ASSERT_TRUE(putBoundItems(req, table, 1));
        ASSERT_EQ(f.link->items.size(), c.dataLength ? 2u : 1u) << c.indicator;
        EXPECT_EQ(f.link->items[0].index, 3u);
        EXPECT_EQ(f.link->items[0].length, 4u);
        std::int32_t sent = 0;
        std::memcpy(&sent, f.link->items[0].bytes.data(), 4);
        // The SQLLEN indicator travels as an int32 with the same value.
        EXPECT_EQ(sent, c.indicator);
        if (c.dataLength) {
            EXPECT_EQ(f.link->items[1].length, c.dataLength) << c.indicator;
        }
    }
    // A fixed-size value travels whole whatever its indicator says.
    Fixture f;
    ErrorRecord rec;
    Request req(f.conn, rec);
    SQLLEN ind = 0;
    std::vector<Binding> table(2);
    // Indicator 0 on a 4-byte SQL_C_SLONG still sends all 4 bytes.
    table[1] = bind(&number, 4, &ind, SQL_C_SLONG);
    ASSERT_TRUE(putBoundItems(req, table, 1));
    ASSERT_EQ(f.link->items.size(), 2u);
    EXPECT_EQ(f.link->items[1].length, 4u);
}

// Three rows at once. Column 1: 3 indicators × 4 = 12 bytes and 3 values × 4 = 12. Column 2: every
// row NULL, so only its 12 indicator bytes. Column 3: no indicator array, so only data, 3 × 8 =
// 24.
TEST(Binding, RowsetItemsAndNullColumns) {
    Fixture f;
    ErrorRecord rec;
    Request req(f.conn, rec);
    SQLINTEGER values[3] = {1, 2, 3};
    SQLLEN valueInd[3] = {4, 4, 4};
    char names[3][8] = {};
    SQLLEN nullInd[3] = {SQL_NULL_DATA, SQL_NULL_DATA, SQL_NULL_DATA};
    double noIndicator[3] = {};
    std::vector<Binding> table(4);
    table[1] = bind(values, 4, valueInd, SQL_C_SLONG);
    table[2] = bind(names, 8, nullInd);
    table[3] = bind(noIndicator, 8, nullptr, SQL_C_DOUBLE);
    ASSERT_TRUE(putBoundItems(req, table, 3));
    // column 1: indicators + data; column 2: indicators only; column 3: data only.
    ASSERT_EQ(f.link->items.size(), 4u);
    EXPECT_EQ(f.link->items[0].index, 2u);
    EXPECT_EQ(f.link->items[0].length, 12u);
    EXPECT_EQ(f.link->items[1].length, 12u);
    EXPECT_EQ(f.link->items[2].index, 3u);
    EXPECT_EQ(f.link->items[2].length, 12u);
    EXPECT_EQ(f.link->items[3].index, 4u);
    EXPECT_EQ(f.link->items[3].length, 24u);
}

// A null buffer is unusable, so even with a 10-byte length only the indicator is sent.
TEST(Binding, UnusableBufferSendsOnlyItsIndicator) {
    Fixture f;
    ErrorRecord rec;
    Request req(f.conn, rec);
    SQLLEN ind = SQL_NULL_DATA;
    std::vector<Binding> table(2);
    table[1] = bind(nullptr, 10, &ind);
    ASSERT_TRUE(putBoundItems(req, table, 1));
    ASSERT_EQ(f.link->items.size(), 1u);
    EXPECT_EQ(f.link->items[0].length, 4u);
}

// putRowItems sends one row of a rowset, numbered from 1. Row 2's NULL indicator means no data
// item follows it.
TEST(Binding, PositionedRowItems) {
    Fixture f;
    ErrorRecord rec;
    Request req(f.conn, rec);
    char names[2][8] = {"first", "second"};
    SQLLEN ind[2] = {SQL_NTS, SQL_NULL_DATA};
    std::vector<Binding> table(2);
    table[1] = bind(names, 8, ind);
    ASSERT_TRUE(putRowItems(req, table, 1));
    ASSERT_TRUE(putRowItems(req, table, 2));
    // Row 1: its indicator and "first" with the terminator; row 2: only the NULL indicator.
    ASSERT_EQ(f.link->items.size(), 3u);
    EXPECT_EQ(f.link->items[1].length, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(f.link->items[1].bytes.data())), "first");
    std::int32_t sent = 0;
    std::memcpy(&sent, f.link->items[2].bytes.data(), 4);
    EXPECT_EQ(sent, SQL_NULL_DATA);
}

// Wide lengths are in bytes of 2-byte units. SQL_NTS gives 3 units + terminator = 8. An indicator
// of 6 bytes plus a 2-byte terminator gives 8. An indicator of 30 is held to the 20-byte buffer.
TEST(Binding, WideStringLengthsCountTwoByteUnits) {
    SQLWCHAR text[10] = {'p', 0xE9, 'n', 0};
    struct Case {
        SQLLEN indicator;
        std::uint32_t dataLength;
    } cases[] = {{SQL_NTS, 8}, {6, 8}, {30, 20}};
    for (const Case &c : cases) {
        Fixture f;
        ErrorRecord rec;
        Request req(f.conn, rec);
        SQLLEN ind = c.indicator;
        std::vector<Binding> table(2);
        table[1] = bind(text, sizeof text, &ind, SQL_C_WCHAR);
        ASSERT_TRUE(putBoundItems(req, table, 1));
        ASSERT_EQ(f.link->items.size(), 2u);
        EXPECT_EQ(f.link->items[1].length, c.dataLength) << c.indicator;
    }
    // textBytes counts bytes before the terminator: 3 units = 6. With 4 bytes of buffer and no
    // terminator inside, all 4 count.
    EXPECT_EQ(textBytes(text, sizeof text, true), 6);
    EXPECT_EQ(textBytes(text, 4, true), 4); // no terminator within the buffer: all of it
    EXPECT_EQ(textBytes("abc", 10, false), 3);
}

// Each scripted index queues an indicator of 4, then a value: 11 for index 2 and 22 for index 3.
// Whatever the script, readBoundItems with its last argument true returns true and sets no error.
// Index 9 and a repeated index leave the buffers untouched.
TEST(Binding, OutputParametersStopWhereTheReplyStops) {
    struct Case {
        const char *name;
        std::vector<int> script; // reply items by index: indicator then data for each
        int expectFirst, expectSecond;
    } cases[] = {
        {"both returned", {2, 3}, 11, 22},
        {"nothing returned", {}, -1, -1},
        {"only the second", {3}, -1, 22},
        {"index beyond the table", {9}, -1, -1},
        {"same index twice", {2, 2}, 11, -1},
    };
    for (const Case &c : cases) {
        Fixture f;
        ErrorRecord rec;
        Request req(f.conn, rec);
        SQLINTEGER first = -1, second = -1;
        SQLLEN firstInd = 0, secondInd = 0;
        std::vector<Binding> table(3);
        table[1] = bind(&first, 4, &firstInd, SQL_C_SLONG);
        table[1].ioType = SQL_PARAM_INPUT_OUTPUT;
        table[2] = bind(&second, 4, &secondInd, SQL_C_SLONG);
        table[2].ioType = SQL_PARAM_OUTPUT;
        // Item index 2 belongs to table position 1, the INPUT_OUTPUT parameter; index 3 belongs to
        // position 2.
        for (int index : c.script) {
            const std::int32_t value = index == 2 ? 11 : 22;
            f.link->replyIndicator(static_cast<std::uint32_t>(index), 4);
            f.link->reply(static_cast<std::uint32_t>(index), &value, 4);
        }
        EXPECT_TRUE(readBoundItems(req, table, 1, true)) << c.name;
        EXPECT_EQ(first, c.expectFirst) << c.name;
        EXPECT_EQ(second, c.expectSecond) << c.name;
        EXPECT_FALSE(rec.set) << c.name;
    }
}

// Reading a reply into read-only memory still returns true, but consumes nothing: both queued
// replies remain.
TEST(Binding, OutputParameterIntoReadOnlyMemoryStops) {
    Fixture f;
    ErrorRecord rec;
    Request req(f.conn, rec);
    static const SQLINTEGER readOnly = 5;
    SQLLEN ind = 0;
    std::vector<Binding> table(2);
    table[1] = bind(const_cast<SQLINTEGER *>(&readOnly), 4, &ind, SQL_C_SLONG);
    table[1].data = const_cast<SQLINTEGER *>(&readOnly);
    const std::int32_t value = 9;
    f.link->replyIndicator(2, 4);
    f.link->reply(2, &value, 4);
    EXPECT_TRUE(readBoundItems(req, table, 1, true));
    EXPECT_EQ(f.link->replies.size(), 2u) << "nothing was read";
}

// A reply whose index does not match the binding, or whose data exceeds the 8-byte buffer, makes
// readBoundItems fail with S1001 and native 20014. A matching reply copies its indicator, 7 here,
// into ind.
TEST(Binding, ColumnItemsMustMatchTheirBinding) {
    struct Case {
        const char *name;
        std::uint32_t index;
        std::size_t dataBytes;
        bool ok;
    } cases[] = {
        {"matching", 2, 8, true},
        {"wrong index", 3, 8, false},
        {"larger than the buffer", 2, 9, false},
    };
    for (const Case &c : cases) {
        Fixture f;
        ErrorRecord rec;
        Request req(f.conn, rec);
        char name[8] = {};
        SQLLEN ind = 0;
        std::vector<Binding> table(2);
        table[1] = bind(name, sizeof name, &ind);
        const std::vector<char> data(c.dataBytes, 'a');
        f.link->replyIndicator(c.index, 7);
        f.link->reply(c.index, data.data(), data.size());
        EXPECT_EQ(readBoundItems(req, table, 1, false), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(rec.state, "S1001") << c.name;
            EXPECT_EQ(rec.native, 20014) << c.name;
        } else {
            EXPECT_EQ(ind, 7);
        }
    }
}
