#include "SpellWords.h"

#include <QString>

namespace gw {

namespace {

// Scan states; the low three bits are the place, the next two the kind of the tag being read
// (a script or style tag sends its body to the matching skip state when it closes).
enum Place { InText = 0, InTag = 1, InTagDouble = 2, InTagSingle = 3, InComment = 4, InScript = 5, InStyle = 6 };
enum TagKind { PlainTag = 0, ScriptTag = 1, StyleTag = 2 };

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == QChar(0x2019);
}

bool isWordChar(QChar c)
{
    return c.isLetter() || c.isMark();
}

bool startsWithNoCase(QStringView text, qsizetype at, QStringView what)
{
    return text.size() - at >= what.size() && text.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// A character entity at `at` ("&amp;", "&#233;", "&#xE9;"): its length (0 when none), and
// whether it stands for a letter (then it is part of the word around it).
qsizetype entityLength(QStringView t, qsizetype at, bool* letter = nullptr)
{
    qsizetype i = at + 1;
    const qsizetype n = t.size();
    bool isLetter = false;
    if (i < n && t[i] == u'#') {
        ++i;
        const bool hex = i < n && (t[i] == u'x' || t[i] == u'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        while (i < n && i - digits < 7
               && (t[i].isDigit() || (hex && QStringView(u"abcdefABCDEF").contains(t[i]))))
            ++i;
        if (i == digits)
            return 0;
        bool ok = false;
        const uint code = t.mid(digits, i - digits).toString().toUInt(&ok, hex ? 16 : 10);
        isLetter = ok && code <= 0x10FFFF && QChar::isLetter(char32_t(code));
    } else {
        const qsizetype name = i;
        while (i < n && i - name < 32 && t[i].unicode() < 128 && t[i].isLetterOrNumber())
            ++i;
        if (i == name || !t[name].isLetter())
            return 0;
        // Named entities of letters carry a mark or ligature name (eacute, ouml, szlig...).
        static const QStringView Marks[] = {u"acute", u"grave", u"circ", u"uml", u"tilde", u"ring",
                                            u"cedil", u"slash", u"lig", u"szlig", u"eth", u"thorn"};
        const QStringView entity = t.mid(name, i - name);
        for (QStringView m : Marks)
            isLetter = isLetter || entity.endsWith(m, Qt::CaseInsensitive);
    }
    if (i >= n || t[i] != u';')
        return 0;
    if (letter)
        *letter = isLetter;
    return i + 1 - at;
}

// A run of non-blank characters that is an address as a whole.
bool isAddress(QStringView chunk)
{
    while (!chunk.isEmpty() && !chunk.front().isLetterOrNumber())
        chunk = chunk.mid(1);
    return chunk.contains(u"://") || chunk.contains(u'@') || startsWithNoCase(chunk, 0, u"www.");
}

} // namespace

std::vector<WordSpan> splitWords(QStringView t, bool markup, MarkupState start, MarkupState* end)
{
    std::vector<WordSpan> words;
    const qsizetype n = t.size();
    int place = markup ? (start & 7) : InText;
    int kind = markup ? ((start >> 3) & 3) : PlainTag;
    if (place > InStyle)
        place = InText;
    qsizetype i = 0;
    // The end of the current non-blank run known to be an address (skipped whole).
    qsizetype skipUntil = -1;
    qsizetype letterEntityEnd = -1; // a word glued to a letter entity is not looked up
    while (i < n) {
        const QChar c = t[i];
        if (place == InTag || place == InTagDouble || place == InTagSingle) {
            if (place == InTag && c == u'>') {
                place = kind == ScriptTag ? InScript : kind == StyleTag ? InStyle : InText;
                kind = PlainTag;
            } else if (place == InTag && c == u'"') {
                place = InTagDouble;
            } else if (place == InTag && c == u'\'') {
                place = InTagSingle;
            } else if ((place == InTagDouble && c == u'"') || (place == InTagSingle && c == u'\'')) {
                place = InTag;
            }
            ++i;
            continue;
        }
        if (place == InComment) {
            if (startsWithNoCase(t, i, u"-->")) {
                place = InText;
                i += 3;
            } else {
                ++i;
            }
            continue;
        }
        if (place == InScript || place == InStyle) {
            if (startsWithNoCase(t, i, place == InScript ? QStringView(u"</script") : QStringView(u"</style")))
                place = InText; // the closing tag itself is read as a tag below
            else
                ++i;
            continue;
        }
        if (markup && c == u'<' && i + 1 < n) {
            const QChar next = t[i + 1];
            if (startsWithNoCase(t, i, u"<!--")) {
                place = InComment;
                i += 4;
                continue;
            }
            if (next.isLetter() || next == u'/' || next == u'!' || next == u'?') {
                place = InTag;
                kind = startsWithNoCase(t, i, u"<script") ? ScriptTag
                       : startsWithNoCase(t, i, u"<style") ? StyleTag
                                                            : PlainTag;
                if (kind != PlainTag) {
                    const qsizetype after = i + (kind == ScriptTag ? 7 : 6);
                    if (after < n && (t[after].isLetterOrNumber() || t[after] == u'-'))
                        kind = PlainTag; // <scripted>, <styles>
                }
                ++i;
                continue;
            }
        }
        if (markup && c == u'&') {
            bool letter = false;
            if (const qsizetype len = entityLength(t, i, &letter)) {
                i += len;
                if (letter)
                    letterEntityEnd = i;
                continue;
            }
        }
        if (i > skipUntil && !c.isSpace() && (i == 0 || t[i - 1].isSpace() || t[i - 1] == u'>')) {
            qsizetype e = i;
            while (e < n && !t[e].isSpace() && !(markup && t[e] == u'<'))
                ++e;
            if (isAddress(t.mid(i, e - i)))
                skipUntil = e - 1;
        }
        if (i <= skipUntil) {
            ++i;
            continue;
        }
        if (!isWordChar(c)) {
            ++i;
            continue;
        }
        // A word: letters with single apostrophes between them.
        const qsizetype wordStart = i;
        while (i < n) {
            if (isWordChar(t[i]))
                ++i;
            else if (isApostrophe(t[i]) && i + 1 < n && isWordChar(t[i + 1]) && i > wordStart)
                ++i;
            else
                break;
        }
        const bool touchesDigit = (wordStart > 0 && (t[wordStart - 1].isDigit() || t[wordStart - 1] == u'_'))
                                  || (i < n && (t[i].isDigit() || t[i] == u'_'));
        if (touchesDigit) {
            while (i < n && (t[i].isLetterOrNumber() || t[i] == u'_'))
                ++i;
            continue;
        }
        bool glued = markup && wordStart == letterEntityEnd;
        while (markup && i < n && t[i] == u'&') {
            bool letter = false;
            const qsizetype len = entityLength(t, i, &letter);
            if (!len || !letter)
                break;
            glued = true;
            i += len;
            while (i < n && (isWordChar(t[i]) || isApostrophe(t[i])))
                ++i;
        }
        if (!glued)
            words.push_back({int(wordStart), int(i - wordStart)});
    }
    if (end)
        *end = markup ? (place | (kind << 3)) : 0;
    return words;
}

} // namespace gw
