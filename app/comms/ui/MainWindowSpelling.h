#pragma once
// Spell checking in the main window: the "Check Spelling" command, Ad Studio's command of
// the same name and the underlining in the description and Ad Studio's messages.

class QWidget;

namespace gw {

class ItemsWindow;

// Sets the window's hooks; call before the window's load step, after the listing commands.
void connectSpellingCommands(ItemsWindow& window);

// The note window's command and underlining: call once the window (frmNote) is built; gives
// the function to run for its "Spell Check" command.
void connectNoteSpelling(QWidget& noteWindow);

} // namespace gw
