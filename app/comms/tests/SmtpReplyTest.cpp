// Reading the server's reply lines, whatever way the bytes arrive.

#include "SmtpReply.h"

#include <gtest/gtest.h>

using namespace gw;

// One input line and the parse it should give. When valid is false, code, more and text are not
// compared.
struct LineCase {
    const char* line;
    bool valid;
    int code;
    bool more;
    const char* text;
};

TEST(SmtpReply, LinesAndWhatTheyCarry)
{
    // Taken together, the cases show the rules. Codes run 200 to 599. Exactly three digits must be
    // followed by a space, a hyphen or nothing. A hyphen sets more. Trailing CRLF and spaces are
    // stripped from the text, so "554 \r\n" gives an empty text.
    const LineCase cases[] = {
        {"250 OK\r\n", true, 250, false, "OK"},
        {"250-SIZE 1000", true, 250, true, "SIZE 1000"},
        {"221", true, 221, false, ""},
        {"554 \r\n", true, 554, false, ""},
        {"599 top", true, 599, false, "top"},
        {"199 low", false, 0, false, ""},
        {"600 high", false, 0, false, ""},
        {"25 short", false, 0, false, ""},
        {"250x", false, 0, false, ""},
        {"2a0 x", false, 0, false, ""},
        {"", false, 0, false, ""},
    };
    for (const auto& c : cases) {
        const auto r = parseSmtpReplyLine(QByteArrayView(c.line));
        ASSERT_EQ(r.has_value(), c.valid) << c.line;
        if (!r)
            continue;
        EXPECT_EQ(r->code, c.code) << c.line;
        EXPECT_EQ(r->more, c.more) << c.line;
        EXPECT_EQ(r->text, QByteArray(c.text)) << c.line;
    }
}

TEST(SmtpReply, ReaderKeepsTheLastWholeReplyAcrossSplits)
{
    const QByteArray bytes = "250-first\r\n250-second\r\n250 last\r\n550 5.1.1 no such user\r\n";
    // Every split point from 0 to size inclusive is tried, so either of the two feeds may be
    // empty.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        SmtpReplyReader r;
        r.feed(QByteArrayView(bytes).first(cut));
        r.feed(QByteArrayView(bytes).sliced(cut));
        EXPECT_EQ(r.lastCode(), 550) << cut;
        EXPECT_EQ(r.lastLine(), QByteArray("550 5.1.1 no such user")) << cut;
        // The three 250 lines form one multiline reply and the 550 line is the second reply, which
        // makes 2.
        EXPECT_EQ(r.count(), 2) << cut;
        EXPECT_FALSE(r.malformed());
    }
    SmtpReplyReader partial;
    // A reply whose final line has no CRLF yet is not counted, even though its first line is
    // complete.
    partial.feed("250-only the first line\r\n250 not yet ended");
    EXPECT_EQ(partial.lastCode(), 0);
    EXPECT_EQ(partial.count(), 0);
    SmtpReplyReader garbage;
    garbage.feed("hello there\r\n");
    EXPECT_TRUE(garbage.malformed());
    EXPECT_EQ(garbage.lastCode(), 0);
}

TEST(SmtpReply, AnEndlessLineIsCutNotHeldWhole)
{
    SmtpReplyReader r;
    // 50 chunks of 100000 bytes make one 5,000,000-byte line. Its code must still be read, with at
    // most 4096 bytes kept.
    const QByteArray chunk(100000, 'x');
    r.feed("250 ");
    for (int i = 0; i < 50; ++i)
        r.feed(chunk);
    r.feed("\r\n");
    EXPECT_EQ(r.lastCode(), 250);
    EXPECT_LE(r.lastLine().size(), 4096);
}
