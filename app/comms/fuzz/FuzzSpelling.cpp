// The word splitter (with and without markup, from any carried-over state) and the user
// dictionary reader on arbitrary input. Besides crashes: word spans lie inside the text in
// order without overlap and hold only letters, marks and inner apostrophes; the reader keeps
// only storable words, no doubles, and reads back what it writes.

#include "SpellWords.h"
#include "UserDictionary.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkWords(const QString& text, bool markup, int state)
{
    int end = 0;
    int last = 0;
    for (const gw::WordSpan& w : gw::splitWords(text, markup, state, &end)) {
        check(w.start >= last && w.length > 0 && w.start + w.length <= text.size());
        check(text[w.start].isLetter() || text[w.start].isMark());
        for (int i = w.start; i < w.start + w.length; ++i) {
            const QChar c = text[i];
            check(c.isLetter() || c.isMark() || c == u'\'' || c == QChar(0x2019));
        }
        const QChar final = text[w.start + w.length - 1];
        check(final.isLetter() || final.isMark());
        last = w.start + w.length;
    }
    check(!markup || (end >= 0 && end < 64));
    check(markup || end == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int mode = data[0];
    const QString text = QString::fromUtf8(bytes);
    checkWords(text, mode & 1, mode >> 1);
    checkWords(QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2), true, mode >> 1);

    const QStringList words = gw::parseUserDictionary(bytes);
    QSet<QString> seen;
    for (const QString& w : words) {
        check(gw::isStorableWord(w));
        check(!seen.contains(w));
        seen.insert(w);
    }
    check(gw::parseUserDictionary(gw::userDictionaryBytes(words)) == words);
    return 0;
}
