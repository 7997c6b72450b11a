// The word splitter: which parts of a text are words, with and without HTML markup.

#include "SpellWords.h"
#include "QtPrinting.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace gw {
namespace {

// Checks splitWords, which returns start and length spans for the words of a text and can skip
// HTML markup. words() turns those spans back into substrings, so each table case can be compared
// as one '|'-joined string. The other tests check two things: positions count UTF-16 units from
// zero, and a MarkupState written out by one call and passed into the next carries an open tag or
// comment over to the next line.
QStringList words(const QString& text, bool markup)
{
    QStringList out;
    for (const WordSpan& s : splitWords(text, markup))
        out << text.mid(s.start, s.length);
    return out;
}

struct Case {
    const char* text;
    bool markup;
    const char* expected; // words joined by '|'
};

TEST(SpellWords, WordsOfTexts)
{
    // These cases show the splitter's rules. A token with a digit or an underscore is dropped
    // whole, but a hyphen splits, so "2-way" yields only "way". Apostrophes at the start or end of
    // a word are trimmed and inner ones kept. Mail and web addresses drop out entirely. With
    // markup on, a word that contains an entity is dropped, while &nbsp;, &lt;, &gt; and &quot;
    // act as separators. A lone '<' with a space after it starts no tag, but an unclosed tag hides
    // the rest of the text.
    const Case cases[] = {
        {"", false, ""},
        {"Hello world", false, "Hello|world"},
        {"  don't stop\r\nnow.", false, "don't|stop|now"},
        {"it's the seller's", false, "it's|the|seller's"},
        {"'quoted' words'", false, "quoted|words"},
        {"10mm mp3 x2 3rd 2-way", false, "way"},
        {"snake_case stays", false, "stays"},
        {"mail me at joe@example.com or www.example.com/page today", false, "mail|me|at|or|today"},
        {"see (http://shop.example/teh) now", false, "see|now"},
        {"caf\xc3\xa9 na\xc3\xafve", false, "caf\xc3\xa9|na\xc3\xafve"},
        // Markup: tags, attribute values, comments, entities, script and style bodies.
        {"<b>Bold</b> text", true, "Bold|text"},
        {"<font face=\"Arial Blak\" color='redd'>Nice</font>", true, "Nice"},
        {"<a href=\"http://x.example/qwzx\">link text</a>", true, "link|text"},
        {"caf&eacute; &amp; tea&#233;s &#x41;b", true, ""},
        {"&nbsp;Hello&nbsp;there &lt;tag&gt; &quot;quoted&quot;", true, "Hello|there|tag|quoted"},
        {"<!-- secrt notez -->shown", true, "shown"},
        {"<script>var qzx = 1;</script>after", true, "after"},
        {"<STYLE type=\"text/css\">p { colr: red }</STYLE>after", true, "after"},
        {"<scripted>word</scripted>", true, "word"},
        {"1 < 2 and 3 > 2", true, "and"},
        {"fish & chips", true, "fish|chips"},
        {"&nosemicolon here", true, "nosemicolon|here"},
        {"<unclosed tag text", true, ""},
        // Without markup the same texts are plain words.
        {"<b>Bold</b>", false, "b|Bold|b"},
        {"caf&eacute;", false, "caf|eacute"},
    };
    for (const Case& c : cases) {
        const QString expected = QString::fromUtf8(c.expected);
        // Streaming the source text labels which table row failed.
        EXPECT_EQ(words(QString::fromUtf8(c.text), c.markup).join(u'|'), expected) << c.text;
    }
}

TEST(SpellWords, PositionsCountUtf16UnitsFromZero)
{
    // "<i>" takes units 0 to 2, so "ab" starts at 3. "</i> " fills 5 to 9, so "cd" starts at 10.
    const QString t = QStringLiteral("<i>ab</i> cd");
    const auto spans = splitWords(t, true);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].start, 3);
    EXPECT_EQ(spans[0].length, 2);
    EXPECT_EQ(spans[1].start, 10);
}

// An editor checks line by line: a tag or comment that spans lines goes on in the next one.
TEST(SpellWords, MarkupStateCarriesAcrossLines)
{
    MarkupState s = 0;
    // The line ends inside an open attribute value, so only "good" is a word and the state written
    // back is non-zero.
    auto first = splitWords(u"good <font face=\"Arial", true, 0, &s);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_NE(s, 0);
    QStringList second;
    // The closing quote and '>' end the tag carried over from the first line, and then "<!--"
    // opens a comment that is still open when the line ends.
    const QString line2 = QStringLiteral("Blak\">word <!-- hiden");
    // The same variable is the state passed in and the pointer written back, so each call
    // continues where the last line stopped.
    for (const WordSpan& w : splitWords(line2, true, s, &s))
        second << line2.mid(w.start, w.length);
    EXPECT_EQ(second.join(u'|'), "word");
    QStringList third;
    const QString line3 = QStringLiteral("stil hiden --> back");
    for (const WordSpan& w : splitWords(line3, true, s, &s))
        third << line3.mid(w.start, w.length);
    EXPECT_EQ(third.join(u'|'), "back");
    // After "-->" nothing is open, so the state returns to zero.
    EXPECT_EQ(s, 0);
}

} // namespace
} // namespace gw
