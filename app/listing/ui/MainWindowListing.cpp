/*
 * Connects the main window's listing commands to the single Ad Studio window of the program run.
 * studioFor creates that window on first use and wires its editor hook and Options hook only then;
 * every command reaches the studio through it. A preview commits the current record, collects the
 * item's fields, moves the check mark to the command that ran and puts focus on the field the
 * preview result names.
 */
#include "MainWindowListing.h"

#include "AdStudio.h"
#include "BigInputWindow.h"
#include "ItemBrowser.h"
#include "ItemsWindow.h"
#include "core/OptionsPanel.h"

#include <QAction>

namespace gw {

namespace {

const char* const MarkedCommands[] = {"mnuListingLocally", "mnuListingRemotely", "mnuStart", "mnuEbayList", "mnuAllOpenRep"};

// Ad Studio of this program run, with the editor and Options panel of the main window.
AdStudio& studioFor(ItemsWindow& w)
{
    // This is checked before instance() can create the window, so the hooks below are set once, on
    // first creation only.
    const bool fresh = !AdStudio::exists();
    AdStudio& studio = AdStudio::instance(&w);
    if (fresh) {
        // Capturing the studio by reference holds as long as the instance lives, which is the
        // program run.
        studio.openEditor = [&studio](const QString& key, const QString& text) {
            BigInputTargets targets;
            // Text edited in the description editor goes back into box `slot` of the studio, where
            // it counts as an edit.
            targets.adStudioText = [&studio](int slot, const QString& edited) { studio.setListText(slot, edited); };
            runBigInput(key, text, targets, &studio);
        };
        // Its stops name missing FTP settings, which are on the first tab.
        studio.session().openOptions = [] { openOptionsPanel(OptionsTab::Connections); };
    }
    return studio;
}

void preview(ItemsWindow& w, bool remote, const char* command)
{
    // The check mark moves before the preview runs, whatever the preview then produces.
    markListingCommand(w, command);
    const ListingItem item = shownItem(w);
    // Called for its side effect: the studio, wired to this window, must exist before
    // previewListing selects a theme in it.
    studioFor(w);
    const ListingResult r = previewListing(item, remote, &w);
    // Maps the result's focus to a field name the window knows; any other value leaves focus where
    // it is.
    const char* focus = r.focus == ListingFocus::ShortDescription ? "ShortDescription"
                        : r.focus == ListingFocus::Description    ? "Description"
                                                                  : nullptr;
    if (focus) {
        if (QWidget* field = w.fieldWidget(QLatin1String(focus)))
            field->setFocus();
    }
}

} // namespace

AdStudio& listingStudio(ItemsWindow& w)
{
    return studioFor(w);
}

ListingItem shownItem(ItemsWindow& w)
{
    // Committing first makes the browser's fields hold what the form shows, including edits not
    // yet saved.
    w.commitRecord();
    const ItemBrowser& b = w.browser();
    ListingItem item;
    item.shortDescription = b.field(QStringLiteral("ShortDescription"));
    item.description = b.field(QStringLiteral("Description"));
    for (int i = 0; i < 3; ++i)
        item.pictures[i] = b.field(QStringLiteral("Picture%1Path").arg(i + 1));
    item.reserve = b.field(QStringLiteral("Reserve"));
    item.placement = b.placement();
    const QString counter = b.field(QStringLiteral("UseCounter"));
    // "1", or "True" in any letter case, counts as on; anything else, empty included, is off.
    item.useCounter = counter == QLatin1String("1") || counter.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    item.position = w.positionText();
    return item;
}

void markListingCommand(ItemsWindow& w, const char* name)
{
    // Commands the window does not have are skipped, and a name outside the list unchecks all
    // five.
    for (const char* n : MarkedCommands) {
        if (QAction* a = w.command(QLatin1String(n))) {
            a->setCheckable(true);
            a->setChecked(qstrcmp(n, name) == 0);
        }
    }
}

void connectListingCommands(ItemsWindow& w)
{
    ItemsCommandHooks& h = w.hooks();
    h.adStudio = [&w] {
        AdStudio& studio = studioFor(w);
        studio.show();
        studio.raise();
        studio.activateWindow();
    };
    h.viewLocally = [&w] { preview(w, false, "mnuListingLocally"); };
    h.viewRemotely = [&w] { preview(w, true, "mnuListingRemotely"); };
    h.adStudioText = [&w](int slot, const QString& text) { studioFor(w).setListText(slot, text); };
}

} // namespace gw
