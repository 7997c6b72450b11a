// The checker over the system's en_US word list: word tests, the check states of one text,
// the user's decisions, and the user dictionary kept across runs of the program.

#include "SpellChecker.h"
#include "QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gw {
namespace {

// Each test gets a fresh temporary directory, so every checker starts with no user dictionary
// file.
class SpellCheckerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString dictPath() const { return dir.filePath(QLatin1String(UserDictionaryFile)); }
};

TEST_F(SpellCheckerTest, KnowsEnglishWordsAndSuggestsForMistakes)
{
    SpellChecker c(dictPath());
    ASSERT_TRUE(c.ready()) << c.loadError().description.toStdString();
    // Both the ASCII apostrophe and the typographic one (U+2019) must be accepted in "don't", as
    // must capitalised and all-caps forms.
    for (const char* w : {"the", "Auction", "don't", "don\xe2\x80\x99t", "shipping", "USA"})
        EXPECT_TRUE(c.isKnown(QString::fromUtf8(w))) << w;
    for (const char* w : {"teh", "recieve", "shiping", "qzxwv"})
        EXPECT_FALSE(c.isKnown(QString::fromUtf8(w))) << w;
    EXPECT_TRUE(c.suggestions(QStringLiteral("teh")).contains(QStringLiteral("the")));
    EXPECT_TRUE(c.suggestions(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
    // The second argument caps the number of suggestions returned.
    EXPECT_LE(c.suggestions(QStringLiteral("teh"), 2).size(), 2);
}

TEST_F(SpellCheckerTest, ATextWithoutMistakesIsDoneAtOnce)
{
    SpellChecker c(dictPath());
    // A finished check returns zero or more. The tests never pin down which value.
    EXPECT_GE(c.checkText(QStringLiteral("A fine old clock, shipped with care."), false), 0);
    EXPECT_FALSE(c.textChanged());
    EXPECT_GE(c.checkText(QString(), false), 0);
}

TEST_F(SpellCheckerTest, StopsAtEachUnknownWordWithItsPosition)
{
    SpellChecker c(dictPath());
    EXPECT_EQ(c.checkText(QStringLiteral("A nice clok with a chimng bell."), false), spellstate::NeedsUser);
    // Positions are 0-based indexes into the text: in "A nice clok", the "c" of "clok" is at 7.
    EXPECT_EQ(c.wordStart(), 7);
    EXPECT_EQ(c.word(), "clok");
    c.ignore();
    // A decision only records the choice and sets Decided; continueCheck must be called to move on
    // to the next word.
    EXPECT_EQ(c.state(), spellstate::Decided);
    EXPECT_EQ(c.continueCheck(), spellstate::NeedsUser);
    // "A nice clok with a " is 19 characters long, so "chimng" starts at 19.
    EXPECT_EQ(c.wordStart(), 19);
    EXPECT_EQ(c.word(), "chimng");
    c.ignore();
    EXPECT_GE(c.continueCheck(), 0);
    EXPECT_FALSE(c.textChanged());
}

// A change that makes a word longer or shorter moves the positions of the words after it.
TEST_F(SpellCheckerTest, ChangesMoveTheLaterPositions)
{
    SpellChecker c(dictPath());
    ASSERT_EQ(c.checkText(QStringLiteral("Teh quik brown fox jumpd."), false), spellstate::NeedsUser);
    EXPECT_EQ(c.word(), "Teh");
    c.change(QStringLiteral("The"));
    ASSERT_EQ(c.continueCheck(), spellstate::NeedsUser);
    EXPECT_EQ(c.word(), "quik");
    // "Teh" became "The", which has the same length, so "quik" stays at 4.
    EXPECT_EQ(c.wordStart(), 4);
    c.change(QStringLiteral("very quick"));
    EXPECT_TRUE(c.textChanged());
    EXPECT_EQ(c.text(), "The very quick brown fox jumpd.");
    ASSERT_EQ(c.continueCheck(), spellstate::NeedsUser);
    EXPECT_EQ(c.word(), "jumpd");
    // "quik" (4 chars) became "very quick" (10 chars), a shift of +6, so "jumpd" moves from 19 to
    // 25.
    EXPECT_EQ(c.wordStart(), 25);
    c.change(QStringLiteral("jumped"));
    EXPECT_GE(c.continueCheck(), 0);
    EXPECT_EQ(c.text(), "The very quick brown fox jumped.");
}

TEST_F(SpellCheckerTest, ChangeAllAndIgnoreAllLastForTheRun)
{
    SpellChecker c(dictPath());
    // Between beginRun and endRun, the change-all and ignore-all decisions carry over from one
    // checkText call to the next.
    c.beginRun();
    ASSERT_EQ(c.checkText(QStringLiteral("recieve, recieve; Zorbo Zorbo"), false), spellstate::NeedsUser);
    c.changeAll(QStringLiteral("receive"));
    // The second "recieve" is changed without a stop. Because "receive" has the same length,
    // "Zorbo" stays at 18.
    ASSERT_EQ(c.continueCheck(), spellstate::NeedsUser);
    EXPECT_EQ(c.word(), "Zorbo");
    EXPECT_EQ(c.wordStart(), 18);
    c.ignoreAll();
    // The second "Zorbo" is passed over because of ignoreAll, so the text finishes.
    EXPECT_GE(c.continueCheck(), 0);
    EXPECT_EQ(c.text(), "receive, receive; Zorbo Zorbo");
    // The next text of the same run.
    EXPECT_GE(c.checkText(QStringLiteral("Zorbo will recieve it"), false), 0);
    EXPECT_EQ(c.text(), "Zorbo will receive it");
    c.endRun();
    // endRun forgets the run's decisions, so "Zorbo" stops the check again.
    EXPECT_EQ(c.checkText(QStringLiteral("Zorbo"), false), spellstate::NeedsUser);
}

TEST_F(SpellCheckerTest, CancelEndsTheText)
{
    SpellChecker c(dictPath());
    ASSERT_EQ(c.checkText(QStringLiteral("teh end of teh text"), false), spellstate::NeedsUser);
    c.cancel();
    EXPECT_EQ(c.state(), spellstate::Cancelled);
    // Once cancelled, continueCheck keeps returning Cancelled instead of resuming.
    EXPECT_EQ(c.continueCheck(), spellstate::Cancelled);
}

TEST_F(SpellCheckerTest, ReportsWorkingOnLongTextsAndGoesOn)
{
    SpellChecker c(dictPath());
    // A budget of 3 words per call makes checkText return Working before it reaches the tenth
    // word. The loop allows at most 10 further rounds, so a checker that never leaves Working
    // cannot hang the test.
    c.setWordBudget(3);
    EXPECT_EQ(c.checkText(QStringLiteral("one two three four five six seven eight nine tenn"), false), spellstate::Working);
    int state = spellstate::Working;
    int rounds = 0;
    while (state == spellstate::Working && rounds++ < 10)
        state = c.continueCheck();
    EXPECT_EQ(state, spellstate::NeedsUser);
    EXPECT_EQ(c.word(), "tenn");
    // At 3 words per call, checkText covers words 1 to 3, so at least two more calls are needed to
    // reach "tenn".
    EXPECT_GE(rounds, 2);
}

TEST_F(SpellCheckerTest, MarkupIsNotReported)
{
    SpellChecker c(dictPath());
    const QString html = QStringLiteral(
        "<font face=\"Arial\" color=\"#FF0000\"><b>Lovely</b> vase&nbsp;with a <i>chiip</i>"
        " &ndash; see <a href=\"http://shop.example/pix?id=3\">photoes</a></font><br>");
    QStringList found;
    for (const Misspelling& m : c.misspellings(html, true, 3))
        found << QStringLiteral("%1@%2").arg(m.word).arg(m.start);
    // Positions are indexes into the raw HTML string. Tag names, attribute values such as the
    // face, colour and URL, and entities such as &nbsp; and &ndash; are not reported.
    EXPECT_EQ(found.join(u' '), QStringLiteral("chiip@%1 photoes@%2")
                                    .arg(html.indexOf(QLatin1String("chiip")))
                                    .arg(html.indexOf(QLatin1String("photoes"))));
    // The same text as plain text reports the markup's words.
    EXPECT_GT(c.misspellings(html, false).size(), 2u);
}

TEST_F(SpellCheckerTest, AddedWordsSurviveARestart)
{
    {
        SpellChecker c(dictPath());
        ASSERT_EQ(c.checkText(QStringLiteral("Gavelwise and Zorbotron"), false), spellstate::NeedsUser);
        EXPECT_EQ(c.word(), "Gavelwise");
        int changed = 0;
        // wordsChanged must fire once for each addition.
        QObject::connect(&c, &SpellChecker::wordsChanged, [&] { ++changed; });
        c.addToDictionary();
        EXPECT_EQ(changed, 1);
        ASSERT_EQ(c.continueCheck(), spellstate::NeedsUser);
        c.addToDictionary();
        EXPECT_GE(c.continueCheck(), 0);
        EXPECT_TRUE(c.isKnown(QStringLiteral("Gavelwise")));
    }
    QFile f(dictPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Words are stored in the order they were added, each followed by CRLF.
    EXPECT_EQ(f.readAll(), QByteArray("Gavelwise\r\nZorbotron\r\n"));
    SpellChecker again(dictPath());
    EXPECT_TRUE(again.isKnown(QStringLiteral("Gavelwise")));
    EXPECT_TRUE(again.isKnown(QStringLiteral("Zorbotron")));
    EXPECT_GE(again.checkText(QStringLiteral("Gavelwise and Zorbotron"), false), 0);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QLatin1String(UserDictionaryFile)});
}

TEST_F(SpellCheckerTest, AFailedWriteKeepsTheWordOutAndSaysWhy)
{
    // The parent folder does not exist, so the write fails.
    SpellChecker c(dir.filePath(QStringLiteral("no-such-folder/") + QLatin1String(UserDictionaryFile)));
    ASSERT_EQ(c.checkText(QStringLiteral("Zorbotron"), false), spellstate::NeedsUser);
    try {
        c.addToDictionary();
        ADD_FAILURE() << "no error";
    } catch (const SpellError& e) {
        EXPECT_NE(e.number, 0);
        EXPECT_FALSE(e.description.isEmpty());
    }
    // After a failed addition the checker is still waiting at the same word, and the word is not
    // added in memory either.
    EXPECT_EQ(c.state(), spellstate::NeedsUser);
    EXPECT_FALSE(c.userDictionary().contains(QStringLiteral("Zorbotron")));
    EXPECT_FALSE(c.isKnown(QStringLiteral("Zorbotron")));
}

// A user dictionary that is there but cannot be read is never written over by an addition.
TEST_F(SpellCheckerTest, AnUnreadableUserDictionaryIsNotReplaced)
{
    // A directory at the dictionary's path makes reading it fail with number 75. The addition then
    // throws that same reading error instead of writing over the path.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(UserDictionaryFile)));
    SpellChecker c(dictPath());
    ASSERT_TRUE(c.ready()); // the word list still works
    EXPECT_EQ(c.loadError().number, 75);
    ASSERT_EQ(c.checkText(QStringLiteral("Zorbotron"), false), spellstate::NeedsUser);
    try {
        c.addToDictionary();
        ADD_FAILURE() << "no error";
    } catch (const SpellError& e) {
        EXPECT_EQ(e.number, 75);
        EXPECT_EQ(e.description, QStringLiteral("Path/File access error: ") + dictPath()); // the reading error
    }
    EXPECT_TRUE(QFileInfo(dictPath()).isDir());
}

TEST_F(SpellCheckerTest, MissingWordListIsAnErrorOfEveryCheck)
{
    SpellChecker c(dictPath(), dir.filePath(QStringLiteral("xx_XX")));
    EXPECT_FALSE(c.ready());
    // A missing word list gives number 53, with a description that names the path tried.
    EXPECT_EQ(c.loadError().number, 53);
    EXPECT_TRUE(c.loadError().description.contains(QLatin1String("xx_XX")));
    EXPECT_THROW(c.checkText(QStringLiteral("text"), false), SpellError);
}

TEST(UserDictionaryText, ReadsLeniently)
{
    // The input exercises each lenient rule. A leading UTF-8 BOM is dropped. Blank lines are
    // skipped and surrounding spaces trimmed. A repeated "Zorbo" appears once. Lines with an inner
    // space, lines longer than MaxUserWordLength and lines of control bytes are rejected. A last
    // line without a newline is kept.
    QByteArray bytes("\xEF\xBB\xBFZorbo\r\n\r\n  Gavel  \nZorbo\nhas space\n");
    bytes += QByteArray(MaxUserWordLength + 1, 'a') + "\n\x01\x02\nlast";
    EXPECT_EQ(parseUserDictionary(bytes), (QStringList{"Zorbo", "Gavel", "last"}));
    // Round trip: the bytes userDictionaryBytes writes parse back to the same list, including a
    // non-ASCII word.
    EXPECT_EQ(parseUserDictionary(userDictionaryBytes({"one", "caf\u00e9"})), (QStringList{"one", "caf\u00e9"}));
    EXPECT_TRUE(parseUserDictionary(QByteArray()).isEmpty());
}

} // namespace
} // namespace gw
