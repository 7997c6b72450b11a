#include "MainWindowSpelling.h"

#include "SpellChecker.h"
#include "SpellHighlighter.h"
#include "SpellWindows.h"

#include "AdStudio.h"
#include "ItemsWindow.h"

#include <QPlainTextEdit>
#include <QTextEdit>

namespace gw {

namespace {

void connectStudio(AdStudio& studio)
{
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
    if (auto* note = noteWindow.findChild<QTextEdit*>(QStringLiteral("rtbNote")))
        underlineMisspelt(note->document(), programSpellChecker(), false);
}

} // namespace gw
