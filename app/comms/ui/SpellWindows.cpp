/*
 * Adapts the text fields of three windows to SpellTarget so runSpellCheck can read them, write
 * them back whole and select a word in them. It also supplies the hooks a run calls: show the
 * dialog, process events, report an error and announce completion. Each spellCheck function
 * collects, in checking order, the fields it finds by name and skips any that are missing. Only
 * the main window's run reads and stores the dialog's position.
 */
#include "SpellWindows.h"

#include "SpellDialog.h"
#include "SpellRun.h"

#include "ItemsWindow.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

namespace gw {

namespace {

template <typename Box>
void selectIn(Box* box, int start, int length)
{
    QTextCursor c = box->textCursor();
    c.setPosition(start);
    // KeepAnchor leaves the anchor at start, so start 4 and length 3 select characters 4 to 6.
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
    box->ensureCursorVisible();
    box->setFocus();
}

template <typename Box>
SpellTarget documentTarget(Box* box, bool markup)
{
    SpellTarget t;
    t.read = [box] { return box->toPlainText(); };
    t.write = [box](const QString& text) {
        // One edit the seller can undo, rather than a new document.
        QTextCursor c(box->document());
        c.select(QTextCursor::Document);
        c.insertText(text);
    };
    t.select = [box](int start, int length) { selectIn(box, start, length); };
    t.markup = markup;
    return t;
}

SpellRunHooks hooksFor(QWidget* parent, SpellChecker& checker, SpellErrorForm form)
{
    SpellRunHooks h;
    // The checker is captured by reference, so the hooks must not be called after it is gone.
    h.showDialog = [&checker, parent] { showSpellDialog(checker, parent); };
    h.processEvents = [] { QCoreApplication::processEvents(); };
    // `form` decides how the error text is worded; the run in the note window and the one in the
    // main window ask for number and text, the one in Ad Studio for text only.
    h.reportError = [form](const SpellError& e) { prompt().message(spellErrorText(e, form), QString(), PromptIcon::None); };
    h.complete = [] {
        prompt().message(QLatin1String(SpellCompleteText), QLatin1String(SpellCompleteCaption), PromptIcon::Information);
    };
    return h;
}

} // namespace

SpellTarget spellTargetOf(QLineEdit* box, std::function<void(const QString&)> afterWrite)
{
    SpellTarget t;
    t.read = [box] { return box->text(); };
    t.write = [box, afterWrite](const QString& text) {
        box->setText(text);
        if (afterWrite)
            afterWrite(text);
    };
    t.select = [box](int start, int length) {
        box->setFocus();
        box->setSelection(start, length);
    };
    return t;
}

SpellTarget spellTargetOf(QPlainTextEdit* box, bool markup)
{
    return documentTarget(box, markup);
}

SpellTarget spellTargetOf(QTextEdit* box, bool markup)
{
    return documentTarget(box, markup);
}

void spellCheckMainWindow(ItemsWindow& window, SpellChecker& checker)
{
    // qobject_cast gives nullptr when the field is missing or is another widget type, and that
    // field is then left out.
    auto* shortDescription = qobject_cast<QLineEdit*>(window.fieldWidget(QStringLiteral("ShortDescription")));
    auto* description = qobject_cast<QPlainTextEdit*>(window.fieldWidget(QStringLiteral("Description")));
    std::vector<SpellTarget> targets;
    if (shortDescription) {
        // The window's own rule for a typed change takes the text to the record.
        targets.push_back(spellTargetOf(shortDescription, [shortDescription](const QString& t) {
            // setText does not emit textEdited, so it is emitted here by hand to run the window's
            // rule for typed changes.
            emit shortDescription->textEdited(t);
        }));
    }
    if (description)
        targets.push_back(spellTargetOf(description, true)); // its change rule takes the text
    SpellRunHooks hooks = hooksFor(&window, checker, SpellErrorForm::NumberAndText);
    hooks.showDialog = [&checker, &window] {
        // Falls back to the primary screen, and then to 1024 by 768 when no screen is known, so
        // placeOnScreen always gets a size.
        const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() : QSize(1024, 768);
        // Missing keys are read as 0 before placeOnScreen takes them with the screen size.
        const DialogPlace p = placeOnScreen(readWhole(keys::SpellCheckLeft).value_or(0),
                                            readWhole(keys::SpellCheckTop).value_or(0), size.width(), size.height());
        const QPoint where = [&] {
            try {
                return showSpellDialog(checker, &window, QPoint(p.left, p.top));
            } catch (const SpellError&) {
                // The position is kept all the same; the error is shown by the run.
                writeSetting(keys::SpellCheckTop, QString::number(p.top));
                writeSetting(keys::SpellCheckLeft, QString::number(p.left));
                throw;
            }
        }();
        // Stored only after the dialog closes, so the next dialog opens where the user last left
        // this one.
        writeSetting(keys::SpellCheckTop, QString::number(where.y()));
        writeSetting(keys::SpellCheckLeft, QString::number(where.x()));
    };
    runSpellCheck(checker, targets, hooks);
}

void spellCheckNoteWindow(QWidget& noteWindow, SpellChecker& checker)
{
    std::vector<SpellTarget> targets;
    if (auto* subject = noteWindow.findChild<QLineEdit*>(QStringLiteral("txtSubject")))
        targets.push_back(spellTargetOf(subject));
    // rtbNote may be either kind of box; a QTextEdit is looked for first. The note is checked as
    // plain text, not as markup.
    if (auto* note = noteWindow.findChild<QTextEdit*>(QStringLiteral("rtbNote")))
        targets.push_back(spellTargetOf(note, false));
    else if (auto* plain = noteWindow.findChild<QPlainTextEdit*>(QStringLiteral("rtbNote")))
        targets.push_back(spellTargetOf(plain, false));
    runSpellCheck(checker, targets, hooksFor(&noteWindow, checker, SpellErrorForm::NumberAndText));
}

void spellCheckAdStudio(QWidget& studio, SpellChecker& checker)
{
    std::vector<SpellTarget> targets;
    // Checked in the order 1, 3, 4, 5, 6; a missing box is skipped.
    for (int slot : AdStudioSpellSlots) {
        if (auto* box = studio.findChild<QPlainTextEdit*>(QStringLiteral("txtListText_%1").arg(slot)))
            targets.push_back(spellTargetOf(box, true));
    }
    runSpellCheck(checker, targets, hooksFor(&studio, checker, SpellErrorForm::TextOnly));
}

} // namespace gw
