/*
 * Runs the three page commands against page text from a caller-given fetcher: the start-auction
 * form, one item's status, and the seller's open-items report. Each command builds its address or
 * form, fetches, and fills or reads the page. When reading succeeds, it applies the result to the
 * database. It then writes the page as temp.htm in the program folder and may open it in the
 * browser. Failures arrive as CommandError or DbException and are shown through the standard error
 * box or prompt(), so each run returns a result struct instead of throwing. writeTemp's own
 * failure is caught the same way.
 */
#include "MarketCommands.h"

#include "AtomicFile.h"
#include "core/Helpers.h"
#include "ItemDatabase.h"
#include "ListingText.h"
#include "StatusUpdate.h"

#include "core/Prompt.h"

#include <QDir>
#include <QUrl>

namespace gw::market {

namespace {

const QString Source = QStringLiteral("Gavelwise");
const QString CRLF = QStringLiteral("\r\n");

// The whole text with every character that could end an element's content or an attribute
// escaped, "&" first, so that the browser gives back exactly `text`.
QString escapeExactly(const QString& text)
{
    // Replacing "&" first keeps the entities that EscapeHtml adds from having their own "&" turned
    // into "&amp;" a second time.
    QString amp = text;
    amp.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    return EscapeHtml(amp);
}

// UTF-8 with a byte-order mark: the mark outranks any charset the page itself names and the
// browser's guess for a local file, so the browser shows (and submits) exactly these characters.
QString writeTemp(const QString& programDir, const QString& page)
{
    const QString path = QDir(programDir).filePath(QLatin1String(TempFile));
    // The page is written whole with a trailing CRLF; a failed write becomes error 75, which each
    // command's CommandError handler shows.
    if (!writeFileAtomically(path, QByteArray("\xEF\xBB\xBF") + (page + CRLF).toUtf8(), {}, false))
        throw CommandError{75, Source, QStringLiteral("Path/File access error")};
    return path;
}

QDateTime nowOf(const StatusContext& ctx)
{
    // A valid ctx.now fixes the time stamped on changed records, so a run can use a set clock;
    // otherwise the current local time is used.
    return ctx.now.isValid() ? ctx.now : QDateTime::currentDateTime();
}

} // namespace

void reportFailure(const CommandError& e)
{
    showStandardError(e.number, e.source, e.description);
}

StartAuctionResult runStartAuction(StartAuctionInput in, const PageFetcher& fetch)
{
    StartAuctionResult result;
    try {
        listingRunState().preview = false;
        // The raw listing, so that the form's description field can carry it escaped exactly;
        // "listing.htm" is then written as the escaped listing, as the form uses it.
        in.listing.remote = true;
        in.listing.escape = false;
        in.listing.preview = false;
        in.listing.programDir = in.programDir;
        const ListingResult listing = GenerateListing(in.listing);
        // A blank listing ends the command without a message; nothing is fetched and written stays
        // false.
        if (listing.text.trimmed().isEmpty())
            return result;
        const QString escaped = escapeExactly(listing.text);
        // listing.htm gets plain EscapeHtml output, while the form field gets escapeExactly's,
        // which also escapes ampersands first.
        writeFileAtomically(QDir(in.programDir).filePath(QLatin1String(listing::ListingFile)),
                            (EscapeHtml(listing.text) + CRLF).toUtf8(), {}, false);

        in.form.listing = escaped;
        in.form.remotePictures = listingRunState().remotePictures;
        in.form.shortDescription = in.listing.item.shortDescription;
        const QString page = fetch(in.startPage, StartFormKind);
        // When nothing was read, the command returns without writing temp.htm.
        if (page.trimmed().isEmpty())
            return result;
        result.path = writeTemp(in.programDir, fillStartForm(page, in.form));
        result.written = true;
        if (in.open)
            OpenInBrowser(result.path);
    } catch (const CommandError& e) {
        // Value-too-long gets its own warning about picture file names; every other CommandError
        // goes to the standard box, and a DbException is turned into the same three fields.
        if (e.number == ValueTooLong) {
            prompt().message(QStringLiteral("A field was too long for its field length.  This is most likely one of the "
                                            "image file names in the Picture boxes.  They cannot be longer than 100 "
                                            "characters.  Please rename the file to a shorter name."),
                             QStringLiteral("Data too long"), PromptIcon::Warning);
        } else {
            reportFailure(e);
        }
    } catch (const DbException& e) {
        reportFailure({e.error().number, e.error().source, e.error().description});
    }
    return result;
}

QString typeMismatchText(const QString& remaining)
{
    // Only the first 75 characters from where reading stopped are quoted, followed by an ellipsis,
    // with blank lines around them.
    return QStringLiteral("Type mismatch error matching: ") + CRLF + CRLF + remaining.left(75) + QStringLiteral("...") +
           CRLF + CRLF +
           QStringLiteral("All of your Autofill fields did not get filled in correctly.  This usually occurs when an "
                          "eBay change occurs.  Please see our website at ") +
           QLatin1String(listing::MakerAddress) + QStringLiteral(" for a possible status on the situation.  ");
}

ItemStatusResult runItemStatus(const StatusContext& ctx, const QString& listingAddress, const QString& boxItemNumber,
                               std::optional<qint64> currentId)
{
    ItemStatusResult result;
    const QString box = boxItemNumber.trimmed();
    try {
        const QString page = ctx.fetch(listingAddress + box, ItemPageKind);
        if (page.isEmpty())
            return result;
        result.fetched = true;
        result.read = readItemPage(page, box, ctx.biasMinutes);
        // Only an Ok read touches the database. A mismatch or overflow shows its message and
        // changes no records, but in every status the fetched page is still written to temp.htm.
        switch (result.read.status) {
        case ReadStatus::Ok:
            try {
                // A database failure is shown and leaves updated false; the page is still written
                // below.
                result.recordsChanged = applyItemPage(*ctx.db, result.read, nowOf(ctx), currentId);
                result.updated = true;
            } catch (const DbException& e) {
                reportFailure({e.error().number, e.error().source, e.error().description});
            }
            break;
        case ReadStatus::TypeMismatch:
            prompt().message(typeMismatchText(result.read.remaining), QStringLiteral("Type Mismatch Error"),
                             PromptIcon::Warning);
            break;
        case ReadStatus::Overflow:
            reportFailure({6, Source, QStringLiteral("Overflow")});
            break;
        }
        result.path = writeTemp(ctx.programDir, page);
        if (ctx.openPage)
            OpenInBrowser(result.path);
    } catch (const CommandError& e) {
        reportFailure(e);
    }
    return result;
}

// A query value: an "&", "#" or blank in a seller id or password would otherwise cut the
// address short or start another key.
QString queryValue(const QString& v)
{
    // toPercentEncoding leaves only letters, digits and "-._~" unchanged, so "a&b c" becomes
    // "a%26b%20c".
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}

QString reportAddress(const ReportInput& in)
{
    // With showPast off, since is -1; otherwise the pastDays text is passed as typed,
    // percent-encoded.
    const QString since = in.showPast ? in.pastDays : QStringLiteral("-1");
    const QString id = queryValue(in.sellerId);
    // The encoded seller id appears twice: directly after the configured address, and again as the
    // requested value.
    return in.reportAddress + id + QStringLiteral("&since=") + queryValue(since) + QStringLiteral("&sort=2&requested=") +
           id + QStringLiteral("&pass=") + queryValue(in.password);
}

ReportResult runAllOpenReport(const StatusContext& ctx, const ReportInput& in, const std::function<void()>& openOptions)
{
    ReportResult result;
    // Both setting checks come before any fetch; each shows its message, runs openOptions if it is
    // given, and returns with the matching stop.
    if (in.sellerId.trimmed().isEmpty()) {
        prompt().message(QStringLiteral("Your eBay/Email address is required before viewing this report. Please supply "
                                        "on the Options panel under the Automated Entry tab."),
                         QStringLiteral("Missing Information"), PromptIcon::Warning);
        if (openOptions)
            openOptions();
        result.stop = ReportStop::NoSellerId;
        return result;
    }
    if (!in.reportAddress.contains(QLatin1String("WithEmails"))) {
        prompt().message(QStringLiteral("Version 2.1.4 and later requires an update to the Web Page Location for eBay "
                                        "Sellers Report.  You have not updated that setting on the Options panel.  "
                                        "Please go there now and read about how to update this setting."),
                         QStringLiteral("Outdated Web Page Location"), PromptIcon::Warning);
        if (openOptions)
            openOptions();
        result.stop = ReportStop::OutdatedAddress;
        return result;
    }
    result.address = reportAddress(in);
    try {
        const QString page = ctx.fetch(result.address, SellersListKind);
        // An empty page returns EmptyPage with no message and no temp.htm.
        if (page.isEmpty()) {
            result.stop = ReportStop::EmptyPage;
            return result;
        }
        result.read = readSellersList(page, ctx.biasMinutes);
        switch (result.read.status) {
        case SellersListRead::Status::Ok:
            try {
                result.recordsChanged = applySellersList(*ctx.db, result.read.rows, nowOf(ctx));
            } catch (const DbException& e) {
                result.stop = ReportStop::Failed;
                reportFailure({e.error().number, e.error().source, e.error().description});
            }
            break;
        case SellersListRead::Status::NoList:
            result.stop = ReportStop::Unreadable;
            prompt().message(QStringLiteral("The page that came back is not the list of your auctions (eBay may have "
                                            "changed the page, or asked you to sign in).  No item was updated."),
                             QStringLiteral("Ebay's All Open Item Report"), PromptIcon::Warning);
            break;
        case SellersListRead::Status::BadTime:
            result.stop = ReportStop::Unreadable;
            reportFailure({13, Source, QStringLiteral("Type mismatch")});
            break;
        }
        // NoList and BadTime stop as Unreadable but still write the page; a database failure sets
        // Failed and the page is still written.
        result.path = writeTemp(ctx.programDir, page);
        if (ctx.openPage)
            OpenInBrowser(result.path);
    } catch (const CommandError& e) {
        result.stop = ReportStop::Failed;
        reportFailure(e);
    }
    return result;
}

} // namespace gw::market
