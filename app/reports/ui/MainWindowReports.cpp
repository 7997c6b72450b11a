/*
 * Joins the main items window to the dashboard and the sales report. Both report windows are made
 * on first use as direct children of the items window, found again by object name, and reach the
 * database through programDatabase, which reads the program values at each call. The commands
 * commit the main window's record before showing either report so that freshly typed fields are in
 * the database. The dashboard opens items through openItemInMainWindow, which tries the current
 * view first and falls back to the All view.
 */
#include "MainWindowReports.h"

#include "DashboardWindow.h"
#include "SalesReportWindow.h"

#include "ItemBrowser.h"
#include "ItemsWindow.h"
#include "core/ProgramValues.h"

namespace gw {

namespace {

Database* programDatabase() { return values().ItemDatabase; }

bool showsItem(ItemsWindow& w, qint64 id)
{
    return w.browser().hasCurrent() && w.browser().field(QStringLiteral("ID")) == QString::number(id);
}

void bringUp(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

bool openItemInMainWindow(ItemsWindow& w, qint64 id)
{
    w.commitRecord();
    ItemBrowser& b = w.browser();
    const Criteria byId = Criteria::equals(QStringLiteral("ID"), id);
    if (b.view())
        b.find(byId, true);
    // When the current view does not hold the item, switching to All and searching again reaches
    // it if it exists at all.
    if (!showsItem(w, id) && b.view() != ItemView::All) {
        w.selectView(ItemView::All);
        b.find(byId, true);
    }
    w.showCurrent();
    w.UpdateNavButtons();
    bringUp(&w);
    return showsItem(w, id);
}

DashboardWindow& dashboardOf(ItemsWindow& w)
{
    // The object name is set in the dashboard's constructor, so this finds the one made earlier
    // and no second dashboard is created.
    if (auto* d = w.findChild<DashboardWindow*>(QStringLiteral("frmDashboard"), Qt::FindDirectChildrenOnly))
        return *d;
    auto* d = new DashboardWindow(&programDatabase, &w);
    d->openItem = [&w](qint64 id) { openItemInMainWindow(w, id); };
    return *d;
}

SalesReportWindow& salesReportOf(ItemsWindow& w)
{
    if (auto* r = w.findChild<SalesReportWindow*>(QStringLiteral("frmSalesReport"), Qt::FindDirectChildrenOnly))
        return *r;
    return *new SalesReportWindow(&programDatabase, &w);
}

void connectReportCommands(ItemsWindow& w)
{
    ItemsCommandHooks& h = w.hooks();
    // Both read the database: the fields typed into the main window go there first.
    h.dashboard = [&w] {
        w.commitRecord();
        DashboardWindow& d = dashboardOf(w);
        if (d.isVisible())
            d.refresh();
        bringUp(&d);
    };
    h.salesReport = [&w] {
        w.commitRecord();
        bringUp(&salesReportOf(w));
    };
}

} // namespace gw
