#pragma once
// The listing commands of the main window: "Ad Studio", the two preview commands with their
// check marks, and the description editor's theme keys writing into Ad Studio's boxes.

namespace gw {

class AdStudio;
class ItemsWindow;
struct ListingItem;

// Sets the window's hooks; call before the window's load step.
void connectListingCommands(ItemsWindow& window);

// The current item as the window shows it (after committing the fields).
ListingItem shownItem(ItemsWindow& window);

// Ad Studio of this program run, wired to the window's editor and Options panel.
AdStudio& listingStudio(ItemsWindow& window);

// Puts the check mark on one of the five commands that show a page of the item or the
// listing ("mnuListingLocally", "mnuListingRemotely", "mnuStart", "mnuEbayList", "mnuAllOpenRep") and removes
// it from the other four.
void markListingCommand(ItemsWindow& window, const char* name);

} // namespace gw
