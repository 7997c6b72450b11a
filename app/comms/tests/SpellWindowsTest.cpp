// The spell-check runs of the windows with the real correction dialog, driven offscreen by
// finding its controls by name: texts in order, corrections written back, the word selected
// while the dialog shows, the main window's dialog position, the error forms, Ad Studio's
// five messages, and the underlining as one types.

#include "MainWindowSpelling.h"
#include "QtPrinting.h"
#include "SpellChecker.h"
#include "SpellDialog.h"
#include "SpellHighlighter.h"
#include "SpellWindows.h"

#include "AdStudio.h"
#include "ItemBrowser.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"
#include "MainWindowFixture.h"
#include "MainWindowListing.h"
#include "NoteWindow.h"
#include "ScriptedPrompt.h"

#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <deque>
#include <functional>

namespace gw::test {
namespace {

// The program folder of this test program: the program's one checker keeps its user
// dictionary there for the whole run.
const QString& programFolder()
{
    // The static directory lives as long as the test program, so words added in one test stay in
    // the user dictionary for later tests. The path is computed once.
    static QTemporaryDir dir;
    static const QString path = dir.path();
    return path;
}

// Answers each correction dialog that appears with the next step.
class DialogDriver : public QObject {
public:
    using Step = std::function<void(SpellDialog&)>;
    // The test thread is blocked in the call that shows the dialog, so a 5 ms timer is polled from
    // whatever event loop runs meanwhile, and the steps act from there.
    explicit DialogDriver(std::deque<Step> steps)
        : steps_(std::move(steps))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(5);
    }
    // The test fails if fewer dialogs appeared than steps were queued.
    ~DialogDriver() override { EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialogs did not come"; }
    int shown = 0;

private:
    void poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<SpellDialog*>(w);
            // last_ stops the same dialog from being answered twice. Because it is a QPointer, it
            // becomes null once that dialog is deleted, so a new dialog that lands at the same
            // address is still answered.
            if (!d || !d->isVisible() || d == last_)
                continue;
            last_ = d;
            ++shown;
            if (steps_.empty()) {
                // An unplanned dialog is cancelled after the failure is recorded.
                ADD_FAILURE() << "unexpected dialog for " << d->notInList()->text().toStdString();
                d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
                return;
            }
            Step s = steps_.front();
            steps_.pop_front();
            s(*d);
        }
    }
    std::deque<Step> steps_;
    QTimer timer_;
    QPointer<SpellDialog> last_;
};

void click(SpellDialog& d, const char* button)
{
    // A missing button fails the assertion and returns early without clicking.
    QPushButton* b = d.findChild<QPushButton*>(QLatin1String(button));
    ASSERT_TRUE(b) << button;
    b->click();
}

void changeTo(SpellDialog& d, const QString& to, const char* button = "cmdChange")
{
    // This types the replacement into the change box before pressing the button, which is
    // cmdChange unless cmdChangeAll is given.
    d.findChild<QLineEdit*>(QStringLiteral("txtChangeTo"))->setText(to);
    click(d, button);
}

class SpellWindowsTest : public PromptTest {
protected:
    void SetUp() override
    {
        // Program values are reset for every test, and ProgramDir points at the shared folder that
        // holds the user dictionary.
        values() = ProgramValues();
        values().ProgramDir = programFolder();
    }
    void expectComplete()
    {
        // Each run must end with this message. The prompt fixture answers it and checks that it
        // arrived.
        prompts.expectMessage(QStringLiteral("Spell check complete."), QStringLiteral("Completed"),
                              PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    }
    QTemporaryDir dir;
};

// A stand-in of the note window with the names of its two fields.
struct NoteFields {
    // The child widgets belong to window, and their object names are the ones the note window's
    // spelling code looks up.
    QWidget window;
    QLineEdit* subject = new QLineEdit(&window);
    QTextEdit* note = new QTextEdit(&window);
    NoteFields(const QString& s, const QString& n)
    {
        window.setObjectName(QStringLiteral("frmNote"));
        subject->setObjectName(QStringLiteral("txtSubject"));
        note->setObjectName(QStringLiteral("rtbNote"));
        subject->setText(s);
        note->setPlainText(n);
        window.show();
    }
};

TEST_F(SpellWindowsTest, DialogShowsTheWordSuggestionsAndEveryChoice)
{
    SpellChecker checker(dir.filePath(QStringLiteral("GW2CDict.vtc")));
    ASSERT_EQ(checker.checkText(QStringLiteral("the shiping box"), false), spellstate::NeedsUser);
    // The dialog is built on a checker that has already stopped at "shiping".
    SpellDialog d(checker);
    EXPECT_EQ(d.objectName(), "frmSpell");
    EXPECT_EQ(d.notInList()->text(), "shiping");
    EXPECT_TRUE(d.notInList()->isReadOnly());
    QStringList offered;
    for (int i = 0; i < d.suggestions()->count(); ++i)
        offered << d.suggestions()->item(i)->text();
    EXPECT_TRUE(offered.contains(QStringLiteral("shipping"))) << offered.join(u',').toStdString();
    // The first suggestion is put in the change box in advance.
    EXPECT_EQ(d.changeTo()->text(), offered.value(0));
    for (const char* b : {"cmdIgnore", "cmdIgnoreAll", "cmdChange", "cmdChangeAll", "cmdAdd", "cmdCancel"})
        EXPECT_TRUE(d.findChild<QPushButton*>(QLatin1String(b))) << b;
    // Picking a suggestion puts it in the change box.
    d.suggestions()->setCurrentRow(d.suggestions()->count() - 1);
    EXPECT_EQ(d.changeTo()->text(), d.suggestions()->item(d.suggestions()->count() - 1)->text());
    // Escape acts as Cancel and ends the check.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(checker.state(), spellstate::Cancelled);
}

TEST_F(SpellWindowsTest, NoteWindowChecksSubjectThenNoteAndWritesBack)
{
    NoteFields f(QStringLiteral("Your ordr"), QStringLiteral("Thank you for your paymnt.\nIt shipz today, paymnt recieved."));
    SpellChecker checker(dir.filePath(QStringLiteral("GW2CDict.vtc")));
    QStringList seen;
    DialogDriver driver({
        [&](SpellDialog& d) {
            seen << d.notInList()->text() + QLatin1Char('=') + f.subject->selectedText();
            changeTo(d, QStringLiteral("order"));
        },
        [&](SpellDialog& d) {
            seen << d.notInList()->text() + QLatin1Char('=') + f.note->textCursor().selectedText();
            // Change all also fixes the second "paymnt" without another dialog. "recieved" is then
            // ignored by the fourth step.
            changeTo(d, QStringLiteral("payment"), "cmdChangeAll");
        },
        [&](SpellDialog& d) {
            seen << d.notInList()->text() + QLatin1Char('=') + f.note->textCursor().selectedText();
            changeTo(d, QStringLiteral("ships"));
        },
        [&](SpellDialog& d) {
            seen << d.notInList()->text() + QLatin1Char('=') + f.note->textCursor().selectedText();
            click(d, "cmdIgnore");
        },
    });
    expectComplete();
    spellCheckNoteWindow(f.window, checker);
    // Each "word=selection" pair shows the word is selected in its own field while the dialog is
    // visible.
    EXPECT_EQ(seen, (QStringList{"ordr=ordr", "paymnt=paymnt", "shipz=shipz", "recieved=recieved"}));
    EXPECT_EQ(f.subject->text(), "Your order");
    EXPECT_EQ(f.note->toPlainText(), "Thank you for your payment.\nIt ships today, payment recieved.");
    // The note window never touches the main window's stored position.
    EXPECT_FALSE(hasSetting(keys::SpellCheckLeft));
    EXPECT_FALSE(hasSetting(keys::SpellCheckTop));
}

TEST_F(SpellWindowsTest, ErrorFormsOfTheWindows)
{
    SpellChecker broken(dir.filePath(QStringLiteral("d.vtc")), dir.filePath(QStringLiteral("none")));
    // The reported missing file is the word list's .aff file.
    const QString missing = QStringLiteral("File not found: ") + dir.filePath(QStringLiteral("none.aff"));
    NoteFields f(QStringLiteral("subject"), QStringLiteral("note"));
    // The note window reports the error once for each of its two fields, with the number in front.
    prompts.expectMessage(QStringLiteral("53") + missing, QString(), PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    prompts.expectMessage(QStringLiteral("53") + missing, QString(), PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    expectComplete();
    spellCheckNoteWindow(f.window, broken);

    QWidget studio;
    // The seven boxes are named txtListText_0 to txtListText_6.
    for (int i = 0; i <= 6; ++i) {
        auto* box = new QPlainTextEdit(QStringLiteral("text"), &studio);
        box->setObjectName(QStringLiteral("txtListText_%1").arg(i));
    }
    // Ad Studio checks five of the seven boxes and shows only the text, without the number.
    for (int i = 0; i < 5; ++i)
        prompts.expectMessage(missing, QString(), PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    expectComplete();
    spellCheckAdStudio(studio, broken);
}

class MainWindowSpellTest : public SpellWindowsTest {
protected:
    void SetUp() override
    {
        SpellWindowsTest::SetUp();
        db = createItemDatabase(dir.filePath("gw2.mdb"));
        ASSERT_TRUE(db);
        // The misspellings are "lampp", "Antiqe" and "verry" twice. "redd" sits inside an
        // attribute and must not be reported.
        addItemRow(*db, {{"ShortDescription", "Brass lampp"},
                         {"Description", "<font color=\"redd\">Antiqe</font> lamp,\nverry old and verry nice."},
                         {"Reserve", "0"},
                         {"ImageLocation", "Left"}});
        browser = std::make_unique<ItemBrowser>(*db);
        window = std::make_unique<ItemsWindow>(*browser);
        connectListingCommands(*window);
        connectSpellingCommands(*window);
        window->load();
        window->selectView(ItemView::All);
        window->show();
    }
    void TearDown() override
    {
        AdStudio::destroyInstance();
        window.reset();
        browser.reset();
        db.reset();
    }
    QString shown(const char* column)
    {
        QWidget* w = window->fieldWidget(QLatin1String(column));
        if (auto* l = qobject_cast<QLineEdit*>(w))
            return l->text();
        return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
    }
    std::unique_ptr<Database> db;
    std::unique_ptr<ItemBrowser> browser;
    std::unique_ptr<ItemsWindow> window;
};

TEST_F(MainWindowSpellTest, ChecksBothDescriptionsPlacesTheDialogAndKeepsItsPosition)
{
    // The stored left of 5000 is beyond the screen and becomes 0, while the top of 120 is kept.
    writeSetting(keys::SpellCheckLeft, QStringLiteral("5000"));
    writeSetting(keys::SpellCheckTop, QStringLiteral("120"));
    QAction* command = window->command(QStringLiteral("mnuSpell"));
    ASSERT_TRUE(command);
    ASSERT_TRUE(command->isEnabled());
    ASSERT_TRUE(window->command(QStringLiteral("SpellCheck"))->isEnabled());
    QStringList seen;
    DialogDriver driver({
        [&](SpellDialog& d) {
            seen << d.notInList()->text();
            EXPECT_EQ(d.pos(), QPoint(0, 120)); // 5000 is beyond the screen
            // Moving the dialog here must carry over to the next dialog of the same run, and it is
            // stored in the settings afterwards.
            d.move(40, 60);
            changeTo(d, QStringLiteral("lamp"));
        },
        [&](SpellDialog& d) {
            seen << d.notInList()->text();
            EXPECT_EQ(d.pos(), QPoint(40, 60));
            // Add writes "Antiqe" into the user dictionary in the shared program folder.
            click(d, "cmdAdd");
        },
        [&](SpellDialog& d) {
            seen << d.notInList()->text();
            auto* desc = qobject_cast<QPlainTextEdit*>(window->fieldWidget(QStringLiteral("Description")));
            // The word is selected in the description widget while the dialog shows.
            EXPECT_EQ(desc->textCursor().selectedText(), "verry");
            changeTo(d, QStringLiteral("very"), "cmdChangeAll");
        },
    });
    expectComplete();
    command->trigger();
    EXPECT_EQ(seen, (QStringList{"lampp", "Antiqe", "verry"}));
    EXPECT_EQ(shown("ShortDescription"), "Brass lamp");
    EXPECT_EQ(shown("Description"), "<font color=\"redd\">Antiqe</font> lamp,\nvery old and very nice.");
    // The record takes the corrections like typed edits.
    EXPECT_EQ(browser->field(QStringLiteral("ShortDescription")), "Brass lamp");
    EXPECT_EQ(browser->field(QStringLiteral("Description")), shown("Description"));
    // Each correction is an edit that can be undone.
    auto* desc = qobject_cast<QPlainTextEdit*>(window->fieldWidget(QStringLiteral("Description")));
    // Undo reverts only the last change-all replacement, so each replacement is its own edit.
    desc->undo();
    EXPECT_EQ(desc->toPlainText(), "<font color=\"redd\">Antiqe</font> lamp,\nvery old and verry nice.");
    desc->redo();
    EXPECT_EQ(readSetting(keys::SpellCheckLeft), "40");
    EXPECT_EQ(readSetting(keys::SpellCheckTop), "60");
    // The added word is in the program folder's user dictionary.
    QFile dict(programFolder() + QStringLiteral("/GW2CDict.vtc"));
    ASSERT_TRUE(dict.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dict.readAll().contains("Antiqe\r\n"));

    // Checked again: nothing left, no dialog.
    expectComplete();
    // In the second run, "lampp" and "verry" are already corrected and "Antiqe" is in the
    // dictionary, so no dialog appears and seen stays at 3.
    command->trigger();
    EXPECT_EQ(seen.size(), 3);
}

TEST_F(MainWindowSpellTest, ErrorsShowNumberAndDescriptionAndTheRunEnds)
{
    SpellChecker broken(dir.filePath(QStringLiteral("d.vtc")), dir.filePath(QStringLiteral("none")));
    const QString text = QStringLiteral("53File not found: ") + dir.filePath(QStringLiteral("none.aff"));
    // The main window shows the number and the text, once for each of its two descriptions.
    prompts.expectMessage(text, QString(), PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    prompts.expectMessage(text, QString(), PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    expectComplete();
    spellCheckMainWindow(*window, broken);
    EXPECT_EQ(shown("ShortDescription"), "Brass lampp");
    EXPECT_FALSE(hasSetting(keys::SpellCheckLeft)); // no dialog was shown
}

TEST_F(MainWindowSpellTest, DescriptionIsUnderlinedButNotItsMarkup)
{
    auto* desc = qobject_cast<QPlainTextEdit*>(window->fieldWidget(QStringLiteral("Description")));
    desc->setPlainText(QStringLiteral("<b class=\"bigg\">Nise</b> lamp &amp; shaed\n<i>fine</i> bulbz"));
    // Processing events lets the highlighter mark the new text before the ranges are read.
    QApplication::processEvents();
    auto ranges = [&](int line) {
        QStringList out;
        const QString text = desc->document()->findBlockByNumber(line).text();
        for (const auto& r : SpellHighlighter::underlined(desc->document(), line))
            out << text.mid(r.start, r.length);
        return out;
    };
    // "bigg" inside an attribute and "amp" inside an entity are not underlined.
    EXPECT_EQ(ranges(0), (QStringList{"Nise", "shaed"}));
    EXPECT_EQ(ranges(1), QStringList{"bulbz"});
    // Typing a correction takes the line off.
    QTextCursor c(desc->document()->findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock);
    // The last "z" of "bulbz" is replaced by "s", and the edit must clear that line's underlining.
    c.deletePreviousChar();
    c.insertText(QStringLiteral("s"));
    EXPECT_TRUE(ranges(1).isEmpty());
}

TEST_F(MainWindowSpellTest, AdStudioChecksItsFiveMessagesInOrder)
{
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(programFolder() + QStringLiteral("/standard.adt"));
    ASSERT_TRUE(QFile::copy(GW_LISTING_DATA "/standard.adt", programFolder() + QStringLiteral("/standard.adt")));
    window->hooks().adStudio();
    ASSERT_TRUE(AdStudio::exists());
    AdStudio& studio = AdStudio::instance();
    // Seven texts are set, but only indexes 1 and 3 to 6 are checked. That is why "Samplle" at 0
    // and 2 never shows a dialog.
    const char* texts[] = {"Samplle zero", "Sub heding", "Samplle two", "Paymnt", "Taxx", "Reserv", "Othr"};
    for (int i = 0; i < 7; ++i)
        studio.setListText(i, QString::fromLatin1(texts[i]));
    QStringList seen;
    auto ignore = [&](SpellDialog& d) {
        seen << d.notInList()->text();
        click(d, "cmdIgnore");
    };
    DialogDriver driver({ignore, ignore, ignore, ignore, [&](SpellDialog& d) {
                             seen << d.notInList()->text();
                             changeTo(d, QStringLiteral("Other"));
                         }});
    expectComplete();
    QAction* command = studio.findChild<QAction*>(QStringLiteral("mnuCheckSpelling"));
    ASSERT_TRUE(command);
    command->trigger();
    EXPECT_EQ(seen, (QStringList{"heding", "Paymnt", "Taxx", "Reserv", "Othr"}));
    // Its messages are underlined as one types.
    auto* box = studio.findChild<QPlainTextEdit*>(QStringLiteral("txtListText_1"));
    ASSERT_TRUE(box);
    box->setPlainText(QStringLiteral("<b>Sub</b> heding"));
    QApplication::processEvents();
    const auto ranges = SpellHighlighter::underlined(box->document(), 0);
    ASSERT_EQ(ranges.size(), 1);
    // In "<b>Sub</b> heding", the markup and "Sub" take 10 characters and a space follows, so
    // "heding" starts at 11.
    EXPECT_EQ(ranges[0].start, 11);
    EXPECT_EQ(studio.listText(6), "Other");
    EXPECT_EQ(studio.listText(0), "Samplle zero");
}

// The real note window, opened as the main window's note commands open it.
TEST_F(SpellWindowsTest, NoteWindowCommandChecksTheOpenNote)
{
    values().RemoteSMTPHost = QStringLiteral("127.0.0.1");
    values().RemoteSMTPPort = QStringLiteral("25");
    writeSetting(keys::SendFrom, QStringLiteral("seller@example.com"));
    NoteCommandContext ctx;
    ctx.fields.buyerEmail = QStringLiteral("buyer@example.net");
    ctx.fields.salePrice = QStringLiteral("10");
    ctx.fields.datePaymentClrd = QStringLiteral("12/1/2026");
    ctx.item = {QStringLiteral("555"), QStringLiteral("Brass lamp")};
    ctx.spellCheck = noteSpellCheckCommand();
    NoteWindow* w = runNoteCommand(NoteKind::PaymentReceived, ctx);
    ASSERT_TRUE(w);
    // The spelling command and the underlining are attached to the note window that the command
    // opened.
    connectNoteSpelling(*w);
    auto* subject = w->findChild<QLineEdit*>(QStringLiteral("txtSubject"));
    auto* note = w->findChild<QTextEdit*>(QStringLiteral("rtbNote"));
    subject->setText(QStringLiteral("Your ordr"));
    note->setPlainText(QStringLiteral("Thank you for your paymnt."));
    // Processing events lets the highlighter run before the ranges are read.
    QApplication::processEvents();
    QStringList underlined;
    for (const auto& r : SpellHighlighter::underlined(note->document(), 0))
        underlined << note->toPlainText().mid(r.start, r.length);
    EXPECT_EQ(underlined, QStringList{"paymnt"});

    QAction* command = w->findChild<QAction*>(QStringLiteral("mnuSpellCheck"));
    ASSERT_TRUE(command);
    ASSERT_TRUE(command->isEnabled());
    DialogDriver driver({[](SpellDialog& d) { changeTo(d, QStringLiteral("order")); },
                         [](SpellDialog& d) { changeTo(d, QStringLiteral("payment")); }});
    expectComplete();
    command->trigger();
    EXPECT_EQ(subject->text(), "Your order");
    EXPECT_EQ(note->toPlainText(), "Thank you for your payment.");
    w->close();
    QApplication::processEvents();
    // Posted deferred deletions are flushed so the closed window is deleted before the test ends.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SpellWindowsTest, UnderliningCanBeSwitchedOff)
{
    SpellChecker checker(dir.filePath(QStringLiteral("GW2CDict.vtc")));
    QPlainTextEdit box;
    // With the UnderlineMisspelt flag unset, underlining is on. Once the flag is written as false,
    // a new document is not underlined.
    EXPECT_TRUE(underlineMisspelt(box.document(), checker, false));
    QPlainTextEdit other;
    writeFlag(keys::UnderlineMisspelt, false);
    EXPECT_FALSE(underlineMisspelt(other.document(), checker, false));
}

} // namespace
} // namespace gw::test
