/*
 * Connects the shared program spell checker to the main window, Ad Studio and the note window.
 * Commands are set through hook functions, and underlining comes from underlineMisspelt on each
 * text document. The Ad Studio hook is chained onto the existing adStudio hook, so the studio's
 * own opening runs first.
 */
#include "MainWindowSpelling.h"

#include "SpellChecker.h"
#include "SpellHighlighter.h"
#include "SpellWindows.h"

#include "AdStudio.h"
#include "ItemsWindow.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace gw {

namespace {

void connectStudio(AdStudio& studio)
{
    // A set checkSpelling marks a studio that is already connected, so reopening it adds no second
    // set of underliners.
    if (studio.checkSpelling)
        return;
    QPointer<AdStudio> guard(&studio);
    studio.checkSpelling = [guard] {
        if (guard)
            spellCheckAdStudio(*guard, programSpellChecker());
    };
    for (int slot : AdStudioSpellSlots) {
        if (auto* box = studio.findChild<QPlainTextEdit*>(QStringLiteral("txtListText_%1").arg(slot)))
            underlineMisspelt(box->document(), programSpellChecker(), true);
    }
}

} // namespace

void connectSpellingCommands(ItemsWindow& window)
{
    ItemsCommandHooks& hooks = window.hooks();
    hooks.spellCheck = [&window] { spellCheckMainWindow(window, programSpellChecker()); };
    if (auto* description = qobject_cast<QPlainTextEdit*>(window.fieldWidget(QStringLiteral("Description"))))
        underlineMisspelt(description->document(), programSpellChecker(), true);
    // Ad Studio is made on first use; its command is connected when it is opened.
    hooks.adStudio = [previous = hooks.adStudio] {
        if (previous)
            previous();
        if (AdStudio::exists())
            connectStudio(AdStudio::instance());
    };
}

void connectNoteSpelling(QWidget& noteWindow)
{
    auto* note = noteWindow.findChild<QTextEdit*>(QStringLiteral("rtbNote"));
    // A SpellHighlighter already in the note's document means this window was connected before.
    // The window is reused across notes, so without this check the underliner would be installed
    // again.
    if (!note || note->document()->findChild<SpellHighlighter*>())
        return;
    underlineMisspelt(note->document(), programSpellChecker(), false);
}

std::function<void()> noteSpellCheckCommand()
{
    return [] {
        // Finds the visible note window by its object name and checks only the first one found.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("frmNote") && w->isVisible()) {
                spellCheckNoteWindow(*w, programSpellChecker());
                return;
            }
        }
    };
}

} // namespace gw
