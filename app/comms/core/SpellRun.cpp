/*
 * Drives one SpellChecker across a window's texts. runSpellCheck brackets them in one run so that
 * ignore-all and change-all carry over between texts. checkOne reads each text and loops through
 * the checker's states. At each stop it selects the word, shows the dialog and writes corrections
 * back. Every callback goes through step.
 */
#include "SpellRun.h"

#include <exception>

namespace gw {

namespace {

// Runs one step; a failure is reported and the run goes on.
template <typename F>
bool step(const SpellRunHooks& hooks, F&& f)
{
    // A SpellError is reported as is. Any other std::exception is reported as number 5 with its
    // message. A failed step returns false.
    try {
        f();
        return true;
    } catch (const SpellError& e) {
        if (hooks.reportError)
            hooks.reportError(e);
    } catch (const std::exception& e) {
        if (hooks.reportError)
            hooks.reportError(SpellError(5, QString::fromUtf8(e.what())));
    }
    return false;
}

// The corrected text goes into the field once per change (a failed write is reported once).
void writeBackIfChanged(SpellChecker& checker, const SpellTarget& t, const SpellRunHooks& hooks, QString& written)
{
    // written holds the last text read or written, so the same text is never written twice, even
    // after a failed write.
    if (!checker.textChanged() || !t.write || checker.text() == written)
        return;
    written = checker.text();
    step(hooks, [&] { t.write(written); });
}

void checkOne(SpellChecker& checker, const SpellTarget& t, const SpellRunHooks& hooks)
{
    QString text;
    if (!step(hooks, [&] { text = t.read ? t.read() : QString(); }))
        return;
    QString written = text;
    int state = 0;
    if (!step(hooks, [&] { state = checker.checkText(text, t.markup); }))
        return;
    while (state < 0) {
        if (state < spellstate::Decided) { // still working
            if (hooks.processEvents)
                hooks.processEvents();
            if (!step(hooks, [&] { state = checker.continueCheck(); }))
                return;
            continue;
        }
        // Earlier corrections reach the field before the selection, so the selected offsets match
        // its text.
        writeBackIfChanged(checker, t, hooks, written);
        step(hooks, [&] {
            if (t.select)
                t.select(checker.wordStart(), int(checker.word().size()));
        });
        step(hooks, [&] {
            if (hooks.showDialog)
                hooks.showDialog();
        });
        // The dialog's decision is read back from the checker. A state left at NeedsUser becomes a
        // skip in continueCheck.
        state = checker.state();
        if (state > 0 || state == spellstate::Cancelled)
            break;
        writeBackIfChanged(checker, t, hooks, written);
        if (hooks.processEvents)
            hooks.processEvents();
        if (!step(hooks, [&] { state = checker.continueCheck(); }))
            return;
    }
    writeBackIfChanged(checker, t, hooks, written);
}

} // namespace

void runSpellCheck(SpellChecker& checker, const std::vector<SpellTarget>& targets, const SpellRunHooks& hooks)
{
    checker.beginRun();
    for (const SpellTarget& t : targets)
        checkOne(checker, t, hooks);
    checker.endRun();
    if (hooks.complete)
        hooks.complete();
}

DialogPlace placeOnScreen(int storedLeft, int storedTop, int screenWidth, int screenHeight)
{
    DialogPlace p;
    // A left of 2000 on a 1920-wide screen becomes 0, while exactly 1920 is kept.
    p.left = storedLeft > screenWidth || storedLeft < 0 ? 0 : storedLeft;
    p.top = storedTop > screenHeight || storedTop < 0 ? 0 : storedTop;
    return p;
}

QString spellErrorText(const SpellError& error, SpellErrorForm form)
{
    // No separator: 53 and "File not found: x" give "53File not found: x".
    return form == SpellErrorForm::TextOnly ? error.description : QString::number(error.number) + error.description;
}

} // namespace gw
