#pragma once
// The note commands over the main window's current item, for windows that have no
// end-of-auction fields of their own: the record is committed, its stored buyer fields are
// the note's input, and a sent note dates the record in the database and refreshes the
// main window.

#include "BuyerNotes.h"

namespace gw {

class ItemsWindow;
class NoteWindow;

NoteWindow* runNoteForCurrentItem(ItemsWindow& window, NoteKind kind);

} // namespace gw
