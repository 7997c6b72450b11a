#pragma once
// Spell checking in the main window: the "Check Spelling" command, Ad Studio's command of
// the same name and the underlining in the description and Ad Studio's messages.

#include <functional>

class QWidget;

namespace gw {

class ItemsWindow;

// Sets the window's hooks; call before the window's load step, after the listing commands.
void connectSpellingCommands(ItemsWindow& window);

// The note window's underlining (once per window), and its "Spell Check" command, which
// checks the open note window (frmNote).
void connectNoteSpelling(QWidget& noteWindow);
std::function<void()> noteSpellCheckCommand();

} // namespace gw
