/*
 * Runs the main window's three auction commands. The first fills a start-auction form from the
 * shown item, the settings and the current record, then hands it to the market code. The second
 * asks for one item's listing status and redisplays the record if it changed. The third runs the
 * open-items report for every item and restores the browser's place afterwards. Both status
 * commands commit the current record first and share one StatusContext built from the program
 * values. Each command is reached through the window's hooks, which connectStatusCommands sets.
 */
#include "MainWindowStatus.h"

#include "AdStudio.h"
#include "FetchPage.h"
#include "ItemBrowser.h"
#include "ItemsWindow.h"
#include "MainWindowListing.h"
#include "MarketCommands.h"

#include "core/OptionsPanel.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QApplication>
#include <QGuiApplication>

namespace gw {

namespace {

// The hourglass for the length of a command.
struct BusyPointer {
    // The override cursor is pushed here and popped in the destructor, so it is restored on every
    // exit from the command's scope.
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
};

// Adapts FetchPage to the plain function pointer the market code takes.
QString fetchPage(const QString& address, int kind)
{
    return FetchPage(address, kind);
}

std::optional<qint64> currentId(ItemBrowser& b)
{
    if (!b.hasCurrent())
        return std::nullopt;
    bool ok = false;
    // Uses the ID shown in the record's field when it parses as a number. Otherwise it falls back
    // to the record set's own ID value.
    const qint64 id = b.field(QStringLiteral("ID")).toLongLong(&ok);
    if (ok)
        return id;
    return b.recordSet()->value(QStringLiteral("ID")).toLongLong();
}

market::StatusContext statusContext()
{
    // Built fresh for each command, so it reflects the current database, folder and time-zone
    // bias.
    market::StatusContext ctx;
    ctx.db = values().ItemDatabase;
    ctx.programDir = values().ProgramDir;
    ctx.biasMinutes = values().LocalTimeZone.biasMinutes;
    ctx.fetch = &fetchPage;
    return ctx;
}

} // namespace

void startAuctionCommand(ItemsWindow& w)
{
    const ListingItem item = shownItem(w);
    // The busy cursor starts only after the shown item has been read.
    BusyPointer busy;
    markListingCommand(w, "mnuStart");
    ItemBrowser& b = w.browser();

    market::StartAuctionInput in;
    in.listing = listingStudio(w).session().listingInput(item, true, true);
    in.programDir = values().ProgramDir;
    in.startPage = values().EbayStartPage;
    market::StartFormValues& f = in.form;
    f.sellerId = values().UserEmail;
    f.password = values().eBayPassword;
    f.location = values().Location;
    f.reserve = b.field(QStringLiteral("Reserve"));
    f.minBid = b.field(QStringLiteral("MinBid"));
    f.length = b.auctionLength();
    f.picturePaths = item.pictures;
    market::readStartFormSettings(f);
    market::runStartAuction(in, &fetchPage);
}

void itemStatusCommand(ItemsWindow& w)
{
    // Commits pending edits first so that the status check and any update work on the stored
    // record.
    w.commitRecord();
    ItemBrowser& b = w.browser();
    if (!values().ItemDatabase)
        return;
    const QString box = b.field(QStringLiteral("EbayID"));
    const market::ItemStatusResult r =
        market::runItemStatus(statusContext(), values().EbayListing, box, currentId(b));
    // When nothing was fetched, the command is not marked and the display is left untouched.
    if (!r.fetched)
        return;
    markListingCommand(w, "mnuEbayList");
    // Redisplays only when the status run changed the record.
    if (r.updated) {
        b.reshow();
        w.showCurrent();
    }
}

void allOpenReportCommand(ItemsWindow& w)
{
    w.commitRecord();
    ItemBrowser& b = w.browser();
    if (!b.hasCurrent()) {
        prompt().message(QStringLiteral("There is no current item.  Select a view that has items and then view the "
                                        "report again."),
                         QStringLiteral("No Items!"));
        return;
    }
    if (!values().ItemDatabase)
        return;
    // Saves the place before the report rewrites records. For example, position 10 of 10 sets
    // wasLast, so the browser goes back to the end even if the total changes; position 3 of 10
    // returns to row 3.
    const int position = b.position().toInt();
    const bool wasLast = position > 0 && b.position() == b.total();

    market::ReportInput in;
    in.sellerId = values().UserEmail;
    in.password = values().eBayPassword;
    in.reportAddress = values().EbaySellerReport;
    in.showPast = parseFlag(readSetting(keys::ShowPast)).value_or(false);
    in.pastDays = readSetting(keys::PastDaysForReport);
    // The two stops name the seller id (Automated Entry) or the report address (Web Page Locations).
    const market::ReportResult r = market::runAllOpenReport(statusContext(), in, [&in] {
        // Opens the options on the tab with the empty seller id, or else on the one with the
        // report address.
        openOptionsPanel(in.sellerId.trimmed().isEmpty() ? OptionsTab::AutomatedEntry : OptionsTab::WebPageLocations);
    });
    // These three stops end the command without refreshing or marking it; any other outcome
    // refreshes.
    if (r.stop == market::ReportStop::NoSellerId || r.stop == market::ReportStop::OutdatedAddress ||
        r.stop == market::ReportStop::EmptyPage)
        return;
    b.refresh();
    if (wasLast)
        b.moveLast();
    else if (position > 1)
        b.goToPosition(position);
    w.showCurrent();
    markListingCommand(w, "mnuAllOpenRep");
}

void connectStatusCommands(ItemsWindow& w)
{
    ItemsCommandHooks& h = w.hooks();
    // Each hook holds a reference to the window whose hooks it is stored in.
    h.ebayStart = [&w] { startAuctionCommand(w); };
    h.ebayListing = [&w] { itemStatusCommand(w); };
    h.ebayAllOpen = [&w] { allOpenReportCommand(w); };
}

} // namespace gw
