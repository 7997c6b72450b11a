// SQLGetInfo answers taken from the info block the server sends after connecting.
#include "driver/odbc/InfoBlock.h"
#include "driver/wire/MessageBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qn::odbc;

namespace {

// A connection that passes each precondition cachedInfo checks: option 8 granted, the block
// received, and a non-zero item mask in the block's first word.
struct Block {
    Connection conn;
    Block() {
        conn.grantedOptions = 8;
        conn.infoReceived = true;
        unsigned char *b = conn.infoBlock.data();
        qn::writeU32(b, 0x2 | 0x80 | 0x800000 | 0x10);   // active statements, quote, txn, getdata ext.
        qn::writeU32(b + 4, 0x2 | 0x1 | 0x8);            // column alias yes; read-only valid and no
        // One byte at offset 68, yet it is answered at 2 or 4 bytes wide.
        b[68] = 3;                                        // SQL_TXN_CAPABLE
        // A 32-bit value, so a capacity of 2 keeps only its low half, 0x2345.
        qn::writeU32(b + 12, 0x12345);                    // SQL_GETDATA_EXTENSIONS
        // Two bytes are copied: the character and its terminator.
        std::memcpy(b + 20, "`", 2);                      // SQL_IDENTIFIER_QUOTE_CHAR
        // SQL_ACTIVE_STATEMENTS (offset 74) stays 0: no limit known to the back end.
    }
};

} // namespace

// A capacity of 2 or 4 sets the width written, and 0 takes the item's own width. Any other
// capacity, a clear mask bit or an uncached item leaves the call unanswered.
TEST(InfoBlock, NumbersByCapacity) {
    struct Case {
        SQLUSMALLINT type;
        SQLSMALLINT capacity;
        bool answered;
        std::uint32_t value;
        SQLSMALLINT length;
    } cases[] = {
        {SQL_TXN_CAPABLE, 2, true, 3, 2},
        {SQL_TXN_CAPABLE, 0, true, 3, 2},          // the value's own width
        {SQL_TXN_CAPABLE, 4, true, 3, 4},
        {SQL_TXN_CAPABLE, 3, false, 0, 0},         // neither 2 nor 4: the server answers
        {SQL_GETDATA_EXTENSIONS, 0, true, 0x12345, 4},
        {SQL_GETDATA_EXTENSIONS, 2, true, 0x2345, 2},
        {SQL_GROUP_BY, 2, false, 0, 0},            // its mask bit is clear
        {SQL_MAX_COLUMN_NAME_LEN, 2, false, 0, 0},
    };
    for (const Case &c : cases) {
        Block b;
        unsigned char out[8] = {};
        // Starting at -1 shows whether the length was written.
        SQLSMALLINT length = -1;
        EXPECT_EQ(cachedInfo(b.conn, c.type, out, c.capacity, &length), c.answered) << c.type << "/" << c.capacity;
        if (!c.answered)
            continue;
        EXPECT_EQ(length, c.length);
        std::uint32_t v = 0;
        // Only the reported width is copied into a zeroed value, so bytes past it cannot affect
        // the comparison.
        std::memcpy(&v, out, static_cast<std::size_t>(c.length));
        EXPECT_EQ(v, c.value) << c.type;
    }
}

// The answer is the connection's maxStatements when the cached value is 0 or exceeds it; with both
// at 0 the answer is 0.
TEST(InfoBlock, ActiveStatementsFollowTheConnectionLimit) {
    for (std::uint32_t limit : {0u, 5u}) {
        Block b;
        b.conn.maxStatements = limit;
        std::uint16_t value = 99;
        ASSERT_TRUE(cachedInfo(b.conn, SQL_ACTIVE_STATEMENTS, &value, 2, nullptr));
        EXPECT_EQ(value, limit) << "a cached 0 is the connection's limit when it has one";
    }
    Block b;
    b.conn.maxStatements = 5;
    // Only the active-statements bit stays set, and its cached value becomes 20, over the limit of
    // 5.
    qn::writeU32(b.conn.infoBlock.data(), 0x2);
    b.conn.infoBlock[74] = 20;
    std::uint32_t wide = 0;
    ASSERT_TRUE(cachedInfo(b.conn, SQL_ACTIVE_STATEMENTS, &wide, 4, nullptr));
    EXPECT_EQ(wide, 5u) << "above the limit";
}

// Yes/no items come back as a one-letter string, so the capacity must hold the letter and its
// terminator. An item whose valid bit is clear is not answered.
TEST(InfoBlock, YesNoAndQuoteCharacter) {
    Block b;
    char text[4] = {};
    SQLSMALLINT length = 0;
    ASSERT_TRUE(cachedInfo(b.conn, SQL_COLUMN_ALIAS, text, sizeof text, &length));
    EXPECT_STREQ(text, "Y");
    EXPECT_EQ(length, 1);
    ASSERT_TRUE(cachedInfo(b.conn, SQL_DATA_SOURCE_READ_ONLY, text, 2, &length));
    EXPECT_STREQ(text, "N");
    EXPECT_FALSE(cachedInfo(b.conn, SQL_DATA_SOURCE_READ_ONLY, text, 1, &length)) << "no room for the answer";
    EXPECT_FALSE(cachedInfo(b.conn, SQL_MULT_RESULT_SETS, text, sizeof text, &length)) << "not valid";
    ASSERT_TRUE(cachedInfo(b.conn, SQL_IDENTIFIER_QUOTE_CHAR, text, 2, &length));
    EXPECT_STREQ(text, "`");
    EXPECT_FALSE(cachedInfo(b.conn, SQL_IDENTIFIER_QUOTE_CHAR, text, 1, &length)) << "no room for the terminator";
}

// Each case breaks one precondition of the Block fixture, and any one alone makes cachedInfo
// decline.
TEST(InfoBlock, NothingWithoutTheBlock) {
    struct Case {
        const char *why;
        void (*spoil)(Connection &);
    } cases[] = {
        {"option 8 not granted", [](Connection &c) { c.grantedOptions = 4; }},
        {"block not received", [](Connection &c) { c.infoReceived = false; }},
        {"empty mask", [](Connection &c) { qn::writeU32(c.infoBlock.data(), 0); }},
    };
    for (const Case &c : cases) {
        Block b;
        c.spoil(b.conn);
        std::uint16_t value = 0;
        EXPECT_FALSE(cachedInfo(b.conn, SQL_TXN_CAPABLE, &value, 2, nullptr)) << c.why;
    }
    // A null output buffer is declined even with an intact block.
    Block b;
    EXPECT_FALSE(cachedInfo(b.conn, SQL_TXN_CAPABLE, nullptr, 2, nullptr)) << "no buffer";
}
