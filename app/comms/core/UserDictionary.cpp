/*
 * Reads, checks and rewrites the user word list. parseUserDictionary splits the bytes at each LF,
 * trims each line, and drops words that are unstorable or repeated, keeping at most MaxUserWords.
 * userDictionaryBytes writes each word with CR LF, which the parser reads back unchanged.
 * UserDictionary::load fills words_ and, when the file cannot be read, records the error in
 * unreadable_. add checks the word, refuses while that error is set, and writes the whole list
 * before adopting it. add relies on load having run first; otherwise words_ is empty and the write
 * replaces the file with just the one word.
 */
#include "UserDictionary.h"

#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace gw {

bool isStorableWord(const QString& word)
{
    if (word.isEmpty() || word.size() > MaxUserWordLength)
        return false;
    for (const QChar c : word) {
        // Also rejects every surrogate half, and so every character outside the basic plane. It
        // rejects the replacement character too, so a line with malformed UTF-8 is dropped whole.
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c.isSurrogate() || c == u'/' || c == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

QStringList parseUserDictionary(const QByteArray& bytes)
{
    QStringList words;
    QSet<QString> seen;
    QByteArrayView rest(bytes);
    // The byte-order mark is skipped only at the very start of the bytes.
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    while (!rest.isEmpty() && words.size() < MaxUserWords) {
        qsizetype eol = rest.indexOf('\n');
        const QByteArrayView line = eol < 0 ? rest : rest.first(eol);
        rest = eol < 0 ? QByteArrayView() : rest.sliced(eol + 1);
        // Trimming removes the CR of a CR LF line end and any surrounding blanks, so "  cat\r"
        // becomes "cat".
        const QString word = QString::fromUtf8(line).trimmed();
        if (isStorableWord(word) && !seen.contains(word)) {
            seen.insert(word);
            words.append(word);
        }
    }
    return words;
}

QByteArray userDictionaryBytes(const QStringList& words)
{
    QByteArray out;
    for (const QString& w : words) {
        out += w.toUtf8();
        out += "\r\n";
    }
    return out;
}

UserDictionary::UserDictionary(QString path)
    : path_(std::move(path))
{
}

bool UserDictionary::load(UserDictionaryError* error)
{
    // Both are reset first, so a missing or failed load never keeps words or a refusal from an
    // earlier load.
    words_.clear();
    unreadable_.reset();
    QFile f(path_);
    if (path_.isEmpty() || !f.exists())
        return true;
    // A folder at the path counts as unreadable, like a file that will not open.
    if (!f.open(QIODevice::ReadOnly) || QFileInfo(path_).isDir()) {
        unreadable_ = UserDictionaryError{75, QStringLiteral("Path/File access error: ") + path_};
        if (error)
            *error = *unreadable_;
        return false;
    }
    // Anything past the cap on words could not be kept anyway.
    words_ = parseUserDictionary(f.read(qint64(MaxUserWords) * (MaxUserWordLength * 4 + 2)));
    return true;
}

bool UserDictionary::add(const QString& word, UserDictionaryError* error)
{
    if (!isStorableWord(word)) {
        if (error)
            *error = {5, QStringLiteral("Invalid procedure call or argument: \"%1\" cannot be added to the dictionary").arg(word)};
        return false;
    }
    if (unreadable_) {
        if (error)
            *error = *unreadable_;
        return false;
    }
    // A word already in the list succeeds without a write.
    if (words_.contains(word))
        return true;
    if (words_.size() >= MaxUserWords) {
        if (error)
            *error = {7, QStringLiteral("The user dictionary is full")};
        return false;
    }
    // The write works on a copy, so words_ stays as it was if the write fails.
    QStringList next = words_;
    next.append(word);
    FileError fe;
    if (!writeFileSafely(path_, userDictionaryBytes(next), &fe)) {
        if (error)
            *error = {fe.number ? fe.number : 75, fe.description};
        return false;
    }
    words_ = next;
    return true;
}

} // namespace gw
