#pragma once
// The user dictionary "GW2CDict.vtc" in the program folder: the words the seller added, one
// per line in UTF-8. It is read leniently (blank lines, CR LF, a byte-order mark, doubled and
// unusable entries are dropped) and replaced whole on every addition.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace gw {

inline constexpr const char* UserDictionaryFile = "GW2CDict.vtc";
inline constexpr int MaxUserWordLength = 64;
inline constexpr int MaxUserWords = 100000;

// A word that may go into the list: no blanks or control characters, not too long.
bool isStorableWord(const QString& word);

// The words of a file's bytes, in file order, without doubles.
QStringList parseUserDictionary(const QByteArray& bytes);
QByteArray userDictionaryBytes(const QStringList& words);

struct UserDictionaryError {
    int number = 0;
    QString description;
};

class UserDictionary {
public:
    explicit UserDictionary(QString path = QString());
    const QString& path() const { return path_; }
    const QStringList& words() const { return words_; }
    bool contains(const QString& word) const { return words_.contains(word); }

    // A missing file is an empty list; false (with the reason) when it cannot be read.
    bool load(UserDictionaryError* error = nullptr);
    // Adds the word and writes the file; the list is unchanged when the write fails. Refused
    // while the file exists but could not be read, so that its words are never written over.
    bool add(const QString& word, UserDictionaryError* error = nullptr);

private:
    QString path_;
    QStringList words_;
    std::optional<UserDictionaryError> unreadable_;
};

} // namespace gw
