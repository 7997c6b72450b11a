#pragma once
// The program's spelling checker: the en_US word list of Hunspell plus the seller's own user
// dictionary. It checks one text at a time as a sequence of states (below) so that a window
// can stop at each unknown word, show the correction dialog, write the corrected text back
// and go on; the same word test underlines mistakes as the seller types.
//
// Check states: 0 or more, the text is done; -1 or -2, a word needs the user (-1 when the
// checker stopped at it, -2 after the user's decision when more may remain); -3 the user
// cancelled the text; below -3 the checker is still working (call continueCheck()).

#include "SpellWords.h"
#include "UserDictionary.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class Hunspell;

namespace gw {

// A failure of the checker, shown by the window that runs it.
struct SpellError : std::runtime_error {
    SpellError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number(number), description(description)
    {
    }
    int number;
    QString description;
};

namespace spellstate {
inline constexpr int NeedsUser = -1;
inline constexpr int Decided = -2;
inline constexpr int Cancelled = -3;
inline constexpr int Working = -4;
} // namespace spellstate

struct Misspelling {
    int start = 0;
    QString word;
    QStringList suggestions;
};

class SpellChecker : public QObject {
    Q_OBJECT
public:
    // `dictionaryBase` is the path of the Hunspell pair without ".aff"/".dic"; empty: the
    // system's en_US (or GW_HUNSPELL_DICT when set). `userDictionary` empty: none kept.
    explicit SpellChecker(const QString& userDictionary, const QString& dictionaryBase = QString(),
                          QObject* parent = nullptr);
    ~SpellChecker() override;

    // Whether the word lists could be opened; otherwise every check throws loadError().
    bool ready() const { return bool(hunspell_); }
    const SpellError& loadError() const { return loadError_; }
    const UserDictionary& userDictionary() const { return user_; }

    // The word test, answered from a cache after the first time.
    bool isKnown(const QString& word);
    QStringList suggestions(const QString& word, int max = 8);
    // Every unknown word of a text (with suggestions when asked).
    std::vector<Misspelling> misspellings(const QString& text, bool markup, int suggestionCount = 0);

    // A run of several texts: the "ignore all" and "change all" choices last until it ends.
    void beginRun();
    void endRun();

    // One text.
    int checkText(const QString& text, bool markup);
    int continueCheck();
    int state() const { return state_; }
    int wordStart() const { return wordStart_; }
    QString word() const { return word_; }
    bool textChanged() const { return changed_; }
    QString text() const { return text_; }

    // The user's decision on the current word (the correction dialog calls these).
    void change(const QString& replacement);
    void changeAll(const QString& replacement);
    void ignore();
    void ignoreAll();
    void addToDictionary(); // throws SpellError when the user dictionary cannot be written
    void cancel();

    // Words looked at per call before the checker reports that it is still working.
    void setWordBudget(int words) { budget_ = words > 0 ? words : 1; }

signals:
    // A word became known (added to the user dictionary): underlines need a refresh.
    void wordsChanged();

private:
    void requireReady() const;
    int scan();
    void replaceCurrent(const QString& replacement);

    std::unique_ptr<Hunspell> hunspell_;
    SpellError loadError_{0, QString()};
    UserDictionary user_;
    QHash<QString, bool> known_;
    QSet<QString> ignoreAll_;
    QHash<QString, QString> changeAll_;

    QString text_;
    bool markup_ = false;
    bool changed_ = false;
    int position_ = 0; // where the scan goes on
    int wordStart_ = 0;
    QString word_;
    int state_ = 0;
    int budget_ = 20000;
};

// The one checker of this program run, with the user dictionary in the program folder.
SpellChecker& programSpellChecker();

} // namespace gw
