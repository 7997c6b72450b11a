/*
 * Builds a NoteCommandContext from the stored record of the main window's current item and hands
 * it to runNoteCommand. Database errors are shown and end the command with nullptr. A sent note's
 * date is written back through writeDate, which refreshes the main window only if it still shows
 * the same item.
 */
#include "MainWindowNotes.h"

#include "ItemDatabase.h"
#include "ItemsWindow.h"
#include "MainWindowSpelling.h"
#include "NoteSend.h"
#include "NoteWindow.h"

#include "core/OptionsPanel.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"

#include <QPointer>

namespace gw {

NoteWindow* runNoteForCurrentItem(ItemsWindow& window, NoteKind kind)
{
    window.commitRecord();
    Database* db = values().ItemDatabase;
    const qint64 id = values().CurrentItemId;
    // With no database or no positive current id, there is no record to write a note for.
    if (!db || id <= 0)
        return nullptr;
    std::optional<NoteRecord> record;
    try {
        record = loadNoteRecord(*db, id);
    } catch (const DbException& e) {
        showStandardError(e.error().number, e.error().source, e.error().description);
        return nullptr;
    }
    if (!record)
        return nullptr;
    QPointer<ItemsWindow> w(&window);
    NoteCommandContext c;
    c.fields = record->fields;
    c.item = record->item;
    c.item.ebayId = values().CurrentEbayId;
    c.item.shortDescription = values().CurrentShortDescription;
    c.parent = &window;
    // Modal for the missing sender address (Email tab); modeless for the mail host and port.
    c.openOptions = [](bool modal) {
        openOptionsPanel(modal ? OptionsTab::Email : OptionsTab::Connections, modal);
    };
    c.focusField = [w](const QString& column) {
        if (!w)
            return;
        if (QWidget* f = w->fieldWidget(column))
            f->setFocus();
    };
    // The item id is captured when the command runs, so the date goes to that record even if the
    // main window has moved to another item before the send finishes.
    c.writeDate = [w, id](NoteKind k, const QDateTime& when) {
        Database* database = values().ItemDatabase;
        if (!database)
            return;
        try {
            writeNoteDate(*database, id, k, when);
        } catch (const DbException& e) {
            showStandardError(e.error().number, e.error().source, e.error().description);
            return;
        }
        if (w && values().CurrentItemId == id)
            w->showCurrent();
    };
    c.spellCheck = noteSpellCheckCommand();
    NoteWindow* note = runNoteCommand(kind, c);
    if (note)
        connectNoteSpelling(*note);
    return note;
}

} // namespace gw
