#pragma once
// The main window's Tools > Dashboard (and its button) and Tools > Sales Report.

#include <QtGlobal>

namespace gw {

class DashboardWindow;
class ItemsWindow;
class SalesReportWindow;

// Sets the window's dashboard and sales-report hooks (before its load step).
void connectReportCommands(ItemsWindow& w);

// Shows the item in the main window: in the current view when it holds the item, otherwise in
// the All view. False when no item has that ID.
bool openItemInMainWindow(ItemsWindow& w, qint64 id);

// The window's one dashboard and sales report (made on first use).
DashboardWindow& dashboardOf(ItemsWindow& w);
SalesReportWindow& salesReportOf(ItemsWindow& w);

} // namespace gw
