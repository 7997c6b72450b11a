#pragma once
// The main window's start-auction form and auction status commands: "Ebay's Start Auction
// Screen", "Ebay's Listing for Item" and "Ebay's All Open Item Report" (menus and buttons).

namespace gw {

class ItemsWindow;

// Sets the window's hooks; call before the window's load step.
void connectStatusCommands(ItemsWindow& window);

// The three commands, as the hooks run them (tests call them directly).
void startAuctionCommand(ItemsWindow& window);
void itemStatusCommand(ItemsWindow& window);
void allOpenReportCommand(ItemsWindow& window);

} // namespace gw
