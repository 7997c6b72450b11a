#pragma once
// The spell-check runs of the three windows that hold texts for buyers: the main window's
// short description and description, the note window's subject and note text, and Ad
// Studio's five listing messages. Each ends with "Spell check complete.".

#include <QString>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace gw {

class ItemsWindow;
class SpellChecker;
struct SpellTarget;

// Field adapters: read, write the whole text back, select a word (and show it).
SpellTarget spellTargetOf(QLineEdit* box, std::function<void(const QString&)> afterWrite = {});
SpellTarget spellTargetOf(QPlainTextEdit* box, bool markup);
SpellTarget spellTargetOf(QTextEdit* box, bool markup);

// The main window: the dialog at the stored SpellCheckLeft/SpellCheckTop, kept afterwards.
void spellCheckMainWindow(ItemsWindow& window, SpellChecker& checker);
// The note window (frmNote: txtSubject, rtbNote). Never reads or writes the stored position.
void spellCheckNoteWindow(QWidget& noteWindow, SpellChecker& checker);
// Ad Studio (frmAdStudio: txtListText_1, _3, _4, _5, _6).
void spellCheckAdStudio(QWidget& studio, SpellChecker& checker);

// Ad Studio's message boxes in checking order.
inline constexpr int AdStudioSpellSlots[] = {1, 3, 4, 5, 6};

} // namespace gw
