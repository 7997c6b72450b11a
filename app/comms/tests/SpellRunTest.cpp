// A window's run without a window: texts in order, corrected text written back, the word
// selected before each dialog, errors reported without stopping the run, and the placement
// rule of the main window's dialog.

#include "SpellRun.h"
#include "QtPrinting.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace gw {
namespace {

// A field's text, plus a log of each select and write the run made on it.
struct Field {
    QString text;
    QStringList log; // "select 4+3 [selected]" and "write <text>"
};

// The lambdas capture the Field by reference, so it must outlive the run. The select entry records
// the text at that moment, which shows whether a write came before the selection.
SpellTarget targetOf(Field& f, bool markup = false)
{
    SpellTarget t;
    t.read = [&f] { return f.text; };
    t.write = [&f](const QString& s) {
        f.text = s;
        f.log << QStringLiteral("write ") + s;
    };
    t.select = [&f](int start, int length) {
        f.log << QStringLiteral("select %1+%2 [%3]").arg(start).arg(length).arg(f.text.mid(start, length));
    };
    t.markup = markup;
    return t;
}

class SpellRunTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The user dictionary lives in the fixture's temporary directory, so additions never persist
    // past one test.
    SpellChecker checker{dir.filePath(QStringLiteral("GW2CDict.vtc"))};
    // Each dialog takes the next action from the front of this queue, in order.
    std::deque<std::function<void(SpellChecker&)>> decisions;
    QStringList events;

    SpellRunHooks hooks()
    {
        SpellRunHooks h;
        // This stands in for the dialog. It logs the word and applies the next queued decision. An
        // unplanned dialog cancels, so that text ends instead of the run waiting.
        h.showDialog = [this] {
            events << QStringLiteral("dialog ") + checker.word();
            if (decisions.empty()) {
                ADD_FAILURE() << "unexpected dialog for " << checker.word().toStdString();
                checker.cancel();
                return;
            }
            auto d = decisions.front();
            decisions.pop_front();
            d(checker);
        };
        h.processEvents = [this] { events << QStringLiteral("events"); };
        // Errors are logged in number-and-text form, for example "53File not found".
        h.reportError = [this](const SpellError& e) { events << QStringLiteral("error ") + spellErrorText(e, SpellErrorForm::NumberAndText); };
        h.complete = [this] { events << QStringLiteral("complete"); };
        return h;
    }
};

TEST_F(SpellRunTest, TextsWithoutMistakesShowNoDialog)
{
    Field shortDesc{QString(), {}}, desc{QStringLiteral("<b>Antique</b> brass lamp, works well."), {}};
    // The second target is marked as markup, so its <b> tags are not checked.
    runSpellCheck(checker, {targetOf(shortDesc), targetOf(desc, true)}, hooks());
    EXPECT_EQ(events, QStringList{"complete"});
    EXPECT_TRUE(shortDesc.log.isEmpty());
    EXPECT_TRUE(desc.log.isEmpty());
}

TEST_F(SpellRunTest, CorrectionsGoBackIntoTheirFieldsInOrder)
{
    Field shortDesc{QStringLiteral("Brass lamp"), {}};
    Field desc{QStringLiteral("Teh lamp is <i>grate</i> and verry old, verry nice."), {}};
    decisions.push_back([](SpellChecker& c) { c.change(QStringLiteral("The")); });
    decisions.push_back([](SpellChecker& c) { c.changeAll(QStringLiteral("very")); });
    runSpellCheck(checker, {targetOf(shortDesc), targetOf(desc, true)}, hooks());
    // An "events" entry follows each decision that lets the check go on. "grate" is a known word,
    // and the second "verry" is changed by change all without a dialog.
    EXPECT_EQ(events, (QStringList{"dialog Teh", "events", "dialog verry", "events", "complete"}));
    EXPECT_EQ(desc.text, "The lamp is <i>grate</i> and very old, very nice.");
    // Each word is selected in the text as it stands then; a change is written before the
    // checker goes on, and "change all" writes again when it meets the word later.
    EXPECT_EQ(desc.log, (QStringList{"select 0+3 [Teh]", "write The lamp is <i>grate</i> and verry old, verry nice.",
                                     "select 29+5 [verry]", "write The lamp is <i>grate</i> and very old, verry nice.",
                                     "write The lamp is <i>grate</i> and very old, very nice."}));
    EXPECT_TRUE(shortDesc.log.isEmpty());
}

TEST_F(SpellRunTest, ALongerWordMovesTheSelectionOfTheNextOne)
{
    // "Nce" (3 chars) became "Really nice" (11 chars), a shift of +8, so "cloc" moves from 4 to
    // 12.
    Field f{QStringLiteral("Nce cloc"), {}};
    decisions.push_back([](SpellChecker& c) { c.change(QStringLiteral("Really nice")); });
    decisions.push_back([](SpellChecker& c) { c.change(QStringLiteral("clock")); });
    runSpellCheck(checker, {targetOf(f)}, hooks());
    EXPECT_EQ(f.text, "Really nice clock");
    EXPECT_EQ(f.log, (QStringList{"select 0+3 [Nce]", "write Really nice cloc", "select 12+4 [cloc]",
                                  "write Really nice clock"}));
}

TEST_F(SpellRunTest, CancelEndsOnlyThatText)
{
    Field a{QStringLiteral("frist text"), {}}, b{QStringLiteral("secnd"), {}};
    decisions.push_back([](SpellChecker& c) { c.cancel(); });
    decisions.push_back([](SpellChecker& c) { c.ignore(); });
    runSpellCheck(checker, {targetOf(a), targetOf(b)}, hooks());
    // The first text is cancelled and gets no "events" entry, yet the second text is still
    // checked.
    EXPECT_EQ(events, (QStringList{"dialog frist", "dialog secnd", "events", "complete"}));
}

TEST_F(SpellRunTest, WhileWorkingEventsAreProcessed)
{
    // At 2 words per round, the five words give two Working rounds, each followed by an events
    // call, before the dialog for "fiev".
    checker.setWordBudget(2);
    Field f{QStringLiteral("one two three four fiev"), {}};
    decisions.push_back([](SpellChecker& c) { c.ignore(); });
    runSpellCheck(checker, {targetOf(f)}, hooks());
    EXPECT_EQ(events, (QStringList{"events", "events", "dialog fiev", "events", "complete"}));
}

TEST_F(SpellRunTest, ErrorsAreShownAndTheRunGoesOn)
{
    Field good{QStringLiteral("wrd"), {}};
    SpellTarget broken;
    // A target whose read throws is reported and skipped.
    broken.read = []() -> QString { throw SpellError(91, QStringLiteral("Object variable not set")); };
    SpellTarget unwritable = targetOf(good);
    // Reading works here, so the dialog appears. Then the write throws, the error is reported, and
    // the run still completes.
    unwritable.write = [](const QString&) { throw SpellError(383, QStringLiteral("'Text' property is read-only")); };
    decisions.push_back([](SpellChecker& c) { c.change(QStringLiteral("word")); });
    runSpellCheck(checker, {broken, unwritable}, hooks());
    EXPECT_EQ(events, (QStringList{"error 91Object variable not set", "dialog wrd",
                                   "error 383'Text' property is read-only", "events", "complete"}));
}

TEST_F(SpellRunTest, AMissingWordListIsReportedForEachText)
{
    SpellChecker broken(dir.filePath(QStringLiteral("d.vtc")), dir.filePath(QStringLiteral("none")));
    Field a{QStringLiteral("one"), {}}, b{QStringLiteral("two"), {}};
    // The missing word list fails every text, giving two errors and then "complete".
    runSpellCheck(broken, {targetOf(a), targetOf(b)}, hooks());
    ASSERT_EQ(events.size(), 3);
    EXPECT_TRUE(events[0].startsWith(QLatin1String("error 53File not found: ")));
    EXPECT_EQ(events[2], "complete");
}

TEST(SpellDialogPlace, StoredPositionsBeyondTheScreenBecomeZero)
{
    struct Case {
        int left, top, width, height, wantLeft, wantTop;
    } cases[] = {
        {5000, 100, 1024, 768, 0, 100},
        {100, 5000, 1024, 768, 100, 0},
        {1024, 768, 1024, 768, 1024, 768}, // at the edge: not beyond
        {1025, 769, 1024, 768, 0, 0},
        {-40, -1, 1024, 768, 0, 0},
        {0, 0, 1024, 768, 0, 0},
    };
    for (const Case& c : cases) {
        const DialogPlace p = placeOnScreen(c.left, c.top, c.width, c.height);
        EXPECT_EQ(p.left, c.wantLeft) << c.left;
        EXPECT_EQ(p.top, c.wantTop) << c.top;
    }
}

TEST(SpellErrorText, FormsOfTheWindows)
{
    const SpellError e(53, QStringLiteral("File not found"));
    // The number and the text are joined with no separator.
    EXPECT_EQ(spellErrorText(e, SpellErrorForm::NumberAndText), "53File not found");
    EXPECT_EQ(spellErrorText(e, SpellErrorForm::TextOnly), "File not found");
}

} // namespace
} // namespace gw
