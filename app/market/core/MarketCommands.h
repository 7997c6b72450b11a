#pragma once
// The start-auction form and the two status commands without a window: the main window and
// the command line run the same steps. Pages come from a fetcher given by the caller (the
// Loading window, or the command line's fetch), so everything here runs against page text.
// Messages go through prompt().

#include "ItemPage.h"
#include "ListingGenerator.h"
#include "SellersList.h"
#include "StartForm.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace gw {
class Database;
}

namespace gw::market {

// Fetch kinds of the pages read here.
inline constexpr int StartFormKind = 1;
inline constexpr int SellersListKind = 3;
inline constexpr int ItemPageKind = 4;

// (address, kind) -> page text, empty when nothing was read.
using PageFetcher = std::function<QString(const QString& address, int kind)>;

inline constexpr const char* TempFile = "temp.htm";

// A failure raised by a step (the fetcher or the database) with the numbers the standard
// error box shows.
struct CommandError {
    long number = 0;
    QString source;
    QString description;
};
inline constexpr long ValueTooLong = 524;

// --- Start-auction form ---
struct StartAuctionInput {
    ListingInput listing;  // item, theme and studio values; remote and escape are set here
    StartFormValues form;  // seller and item values; settings read by the caller
    QString startPage;     // EbayStartPage
    QString programDir;
    bool open = true; // show "temp.htm" in the browser
};
struct StartAuctionResult {
    bool written = false;
    QString path;          // "temp.htm" when written
};
StartAuctionResult runStartAuction(StartAuctionInput in, const PageFetcher& fetch);

// --- Item page ---
struct StatusContext {
    Database* db = nullptr;
    QString programDir;
    int biasMinutes = 480;
    PageFetcher fetch;
    QDateTime now; // invalid: the current time
    bool openPage = true; // show "temp.htm" in the browser
};

struct ItemStatusResult {
    bool fetched = false;
    bool updated = false;
    int recordsChanged = 0;
    ItemPageRead read;
    QString path; // "temp.htm" when written
};
// `boxItemNumber` is the record's item number as shown; `currentId` the record shown (used
// only when the page gives no item number).
ItemStatusResult runItemStatus(const StatusContext& ctx, const QString& listingAddress, const QString& boxItemNumber,
                               std::optional<qint64> currentId);

// The message of a page that could not be read to the end.
QString typeMismatchText(const QString& remaining);

// --- All open items ---
struct ReportInput {
    QString sellerId, password;
    QString reportAddress; // EbaySellerReport
    bool showPast = false;
    QString pastDays;
};
enum class ReportStop { None, NoSellerId, OutdatedAddress, EmptyPage, Unreadable, Failed };
struct ReportResult {
    ReportStop stop = ReportStop::None;
    SellersListRead read;
    int recordsChanged = 0;
    QString address;
    QString path;
};
QString reportAddress(const ReportInput& in);
// `openOptions` runs after the two missing-setting messages.
ReportResult runAllOpenReport(const StatusContext& ctx, const ReportInput& in, const std::function<void()>& openOptions);

// Shows the standard error box for an exception caught by a command.
void reportFailure(const CommandError& e);

} // namespace gw::market
