#pragma once
// The main window's page fetches and counters: every FetchPage shows the "Loading Web Page"
// window over the main window, and "View Counters" (menu and button) runs the command.

namespace gw {

class ItemsWindow;

// Sets the window's hooks; call before the window's load step.
void connectMarketFetchCommands(ItemsWindow& window);

} // namespace gw
