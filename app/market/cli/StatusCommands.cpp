// `gavwis2 start-form` and `gavwis2 status`: the start-auction form and the status reading of
// the main window, with no window: the item by its ID, pages fetched without the Loading
// window, messages on stderr.

#include "CommandLine.h"
#include "CommandSets.h"

#include "CliFetch.h"
#include "FetchPage.h"
#include "ItemDatabase.h"
#include "ItemViews.h"
#include "JetSql.h"
#include "ListingSources.h"
#include "MarketCommands.h"
#include "Money.h"
#include "RecordSet.h"
#include "Themeset.h"

#include "core/ProgramDir.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"
#include "core/SystemInfo.h"

#include "DateValue.h"

#include <QDir>

namespace gw::cli {

namespace {

// Gives a column value as text: empty for null or invalid values, Money through its own toString,
// booleans as 1 or 0, date-times through dateText, and anything else through QVariant's toString.
QString shown(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::QDateTime)
        return dateText(v.toDateTime());
    return v.toString();
}

struct Args {
    // -1 means no --item was given. parseArgs requires exactly one of item and all.
    qint64 item = -1;
    bool all = false;
    bool open = false;
    QString theme = QStringLiteral("Default");
    QString themeset;
};

// allowAll enables --all, and allowListing enables --open, --theme and --themeset. An option the
// command does not allow is reported as unknown. On failure it returns false after writing the
// message to err, without flushing.
bool parseArgs(const QString& command, const QStringList& args, Args& a, bool allowAll, bool allowListing,
               QTextStream& err)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& s = args[i];
        // value takes the next argument by advancing i, so the loop skips over it. An option with
        // no value after it is an error.
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) {
                err << "gavwis2 " << command << ": " << s << " needs a value\n";
                return false;
            }
            into = args[++i];
            return true;
        };
        QString v;
        if (s == QLatin1String("--item")) {
            if (!value(v))
                return false;
            bool ok = false;
            // Any non-negative integer that toLongLong parses is accepted, so "12x" and "-3" are
            // both rejected.
            a.item = v.toLongLong(&ok);
            if (!ok || a.item < 0) {
                err << "gavwis2 " << command << ": --item takes an item ID, not \"" << v << "\"\n";
                return false;
            }
        } else if (allowAll && s == QLatin1String("--all")) {
            a.all = true;
        } else if (allowListing && s == QLatin1String("--open")) {
            a.open = true;
        } else if (allowListing && s == QLatin1String("--theme")) {
            if (!value(a.theme))
                return false;
        } else if (allowListing && s == QLatin1String("--themeset")) {
            if (!value(a.themeset))
                return false;
        } else {
            err << "gavwis2 " << command << ": unknown argument \"" << s << "\"\n";
            return false;
        }
    }
    // Exactly one of --all and --item must be given. For example, "--all --item 4" makes both
    // sides true, which are equal, so it is rejected. With neither, both sides are false and it is
    // rejected too. start-form never sets all, so it needs --item.
    if (a.all == (a.item >= 0)) {
        err << "gavwis2 " << command << (allowAll ? ": give either --item ID or --all\n" : ": --item ID is required\n");
        return false;
    }
    return true;
}

// Opens gw2.mdb in the program directory in shared mode. On failure it returns nullptr after
// writing the message unflushed; callers flush it through fail.
std::unique_ptr<Database> openDatabase(const QString& programDir, const QString& command, QTextStream& err)
{
    DbError error;
    const QString path = programDir + QStringLiteral("/gw2.mdb");
    auto db = Database::open(path, OpenMode::Shared, &error);
    if (!db)
        err << "gavwis2 " << command << ": cannot open " << path << ": " << error.description << '\n';
    return db;
}

// The item's record in the "All" view; nullptr (with the message) when there is none.
std::unique_ptr<RecordSet> findItem(Database& db, qint64 id, const QString& command, QTextStream& err)
{
    // The record set returned is left on the found item, which runStartForm relies on for
    // absolutePosition.
    auto rs = db.openRecordSet(viewQuery(ItemView::All));
    if (!rs->findFirst(Criteria::equals(QStringLiteral("ID"), id))) {
        err << "gavwis2 " << command << ": no item with ID " << id << '\n';
        return nullptr;
    }
    return rs;
}

QString programDirForCommand()
{
    // The resolved directory is also stored in values(), so the shared code reading it sees the
    // same directory as this command.
    const QString dir = resolveProgramDir();
    values().ProgramDir = dir;
    return dir;
}

// A fetch that brought nothing for a reason is a failure with that reason; Ctrl+C is not
// (the command ends quietly, changing nothing).
QString fetchForCli(const QString& address, int kind)
{
    // Throws only when the fetch failed with an error text. A cancelled fetch, or a failure with
    // no text, returns whatever text it brought.
    const FetchResult r = fetchPageResult(address, kind);
    if (!r.ok() && !r.cancelled && !r.error.isEmpty())
        throw market::CommandError{0, QStringLiteral("FetchPage"), fetchFailureText(r)};
    return r.text;
}

int interrupted(const QString& command, QTextStream& err)
{
    err << "gavwis2 " << command << ": interrupted; nothing was changed\n";
    err.flush();
    return InterruptedExit;
}

// Flushes the messages the helpers wrote without flushing, then gives the failure exit code.
int fail(QTextStream& err)
{
    err.flush();
    return Failure;
}

int runStartForm(const QStringList& args, Output& io)
{
    Args a;
    if (!parseArgs(QStringLiteral("start-form"), args, a, false, true, io.err))
        return UsageError;
    const QString programDir = programDirForCommand();
    market::StartAuctionInput in;
    ListingInput& li = in.listing;
    // By default the themeset is standard.adt in the program directory. A given path is resolved
    // against the current directory.
    li.themesetPath = a.themeset.isEmpty() ? programDir + QStringLiteral("/standard.adt")
                                           : QDir::current().absoluteFilePath(a.themeset);
    li.themeName = a.theme;
    li.programDir = programDir;
    market::StartFormValues& f = in.form;
    try {
        const auto db = openDatabase(programDir, QStringLiteral("start-form"), io.err);
        if (!db)
            return fail(io.err);
        const auto rs = findItem(*db, a.item, QStringLiteral("start-form"), io.err);
        if (!rs)
            return fail(io.err);
        auto col = [&rs](const char* c) { return shown(rs->value(QLatin1String(c))); };
        li.item.shortDescription = col("ShortDescription");
        li.item.description = col("Description");
        for (int i = 0; i < 3; ++i)
            li.item.pictures[size_t(i)] = shown(rs->value(QStringLiteral("Picture%1Path").arg(i + 1)));
        li.item.reserve = col("Reserve");
        const QString place = col("ImageLocation");
        li.item.placement = place.isEmpty() ? QStringLiteral("Left") : place;
        li.item.useCounter = rs->value(QStringLiteral("UseCounter")).toBool();
        // The position is the record's 1-based place in the All view.
        li.item.position = QString::number(rs->absolutePosition() + 1);
        f.reserve = li.item.reserve;
        f.minBid = col("MinBid");
        // The length box as the main window fills it: from the two dates, else the default.
        f.length = readSetting(keys::DefaultAuctionLength);
        const QVariant started = rs->value(QStringLiteral("DateAuctionStarted"));
        const QVariant ends = rs->value(QStringLiteral("DateAuctionEnds"));
        // Lengths outside 3 to 10 days become 7. For example, a start on the 1st and an end on the
        // 6th gives "5", while 14 days gives "7". If either date is not a date-time, the
        // DefaultAuctionLength setting stays.
        if (started.typeId() == QMetaType::QDateTime && ends.typeId() == QMetaType::QDateTime) {
            const qint64 days = started.toDateTime().date().daysTo(ends.toDateTime().date());
            f.length = days > 10 || days < 3 ? QStringLiteral("7") : QString::number(days);
        }
        f.picturePaths = li.item.pictures;
    } catch (const DbException& e) {
        io.err << "gavwis2 start-form: " << e.error().description << '\n';
        return fail(io.err);
    }
    const ThemesetRead set = readThemeset(li.themesetPath);
    // An unreadable themeset or an unknown theme name falls back to default ThemeValues.
    const ThemeRecord* theme = set.status == ThemesetStatus::Ok ? set.data.find(a.theme) : nullptr;
    li.studio = studioStateFor(theme ? loadedThemeValues(*theme, programDir) : ThemeValues(), readMessageTexts());
    QString imageLoc = readSetting(keys::ImageLoc);
    li.settings = listingSettingsFromStore(&imageLoc);

    f.sellerId = readSetting(keys::UserEmail);
    f.password = readSetting(keys::eBayPassword);
    f.location = readSetting(keys::Location);
    market::readStartFormSettings(f);
    in.startPage = readSetting(keys::EbayStartPage);
    in.programDir = programDir;
    in.open = a.open;
    // The scope starts after the local reads, so only runStartAuction, whose fetches go through
    // fetchForCli, runs with Ctrl+C caught.
    CliFetchScope fetching(io.err);
    const market::StartAuctionResult r = market::runStartAuction(in, &fetchForCli);
    // Interruption is checked before the written flag, so an interrupted run is reported as
    // interrupted whatever it produced.
    if (fetching.interrupted())
        return interrupted(QStringLiteral("start-form"), io.err);
    if (!r.written) {
        io.err << "gavwis2 start-form: the form was not written\n";
        return fail(io.err);
    }
    io.out << r.path << '\n';
    io.out.flush();
    return Success;
}

market::StatusContext cliContext(Database& db, const QString& programDir)
{
    market::StatusContext ctx;
    ctx.db = &db;
    ctx.programDir = programDir;
    // Item times are read with the local time zone's bias, and the page is not opened.
    ctx.biasMinutes = readLocalTimeZone().biasMinutes;
    ctx.fetch = &fetchForCli;
    ctx.openPage = false;
    return ctx;
}

int runItemStatus(const QStringList& args, Output& io)
{
    Args a;
    if (!parseArgs(QStringLiteral("status"), args, a, true, false, io.err))
        return UsageError;
    const QString programDir = programDirForCommand();
    const auto db = openDatabase(programDir, QStringLiteral("status"), io.err);
    if (!db)
        return fail(io.err);
    const market::StatusContext ctx = cliContext(*db, programDir);
    // One scope covers both branches, so the report fetch and the item fetch are both
    // interruptible.
    CliFetchScope fetching(io.err);

    if (a.all) {
        market::ReportInput in;
        in.sellerId = readSetting(keys::UserEmail);
        in.password = readSetting(keys::eBayPassword);
        in.reportAddress = readSetting(keys::EbaySellerReport);
        // A ShowPast value that does not parse counts as false.
        in.showPast = parseFlag(readSetting(keys::ShowPast)).value_or(false);
        in.pastDays = readSetting(keys::PastDaysForReport);
        const market::ReportResult r = market::runAllOpenReport(ctx, in, {});
        if (fetching.interrupted())
            return interrupted(QStringLiteral("status"), io.err);
        // Any stop reason other than None is a failure, but only EmptyPage gets its own message
        // here.
        if (r.stop != market::ReportStop::None) {
            if (r.stop == market::ReportStop::EmptyPage)
                io.err << "gavwis2 status: no sellers list was read\n";
            return fail(io.err);
        }
        int listed = 0;
        // Rows are printed until the first one with a blank item number, and listed counts only
        // those. Each row is tab-separated: number, amount to two decimals, bidder, start, end,
        // "(*)" when sold, and title.
        for (const market::SellerRow& row : r.read.rows) {
            if (row.itemNumber.trimmed().isEmpty())
                break;
            ++listed;
            io.out << row.itemNumber << '\t' << row.amount.toFixed(2) << '\t' << row.bidder << '\t'
                   << dateText(row.start) << '\t' << dateText(row.end) << '\t' << (row.sold ? "(*)" : "") << '\t'
                   << row.title << '\n';
        }
        io.out << listed << " rows read, " << r.recordsChanged << " records updated; page " << r.path << '\n';
        io.out.flush();
        return Success;
    }

    QString box;
    try {
        const auto rs = findItem(*db, a.item, QStringLiteral("status"), io.err);
        if (!rs)
            return fail(io.err);
        // The item's EbayID, as text, is what runItemStatus reads with the listing address
        // setting.
        box = shown(rs->value(QStringLiteral("EbayID")));
    } catch (const DbException& e) {
        io.err << "gavwis2 status: " << e.error().description << '\n';
        return fail(io.err);
    }
    const market::ItemStatusResult r =
        market::runItemStatus(ctx, readSetting(keys::EbayListing), box, std::optional<qint64>(a.item));
    if (fetching.interrupted())
        return interrupted(QStringLiteral("status"), io.err);
    // An item page that was not read gets a message. A page that was read but not applied fails
    // with no message of its own here.
    if (!r.fetched) {
        io.err << "gavwis2 status: no item page was read\n";
        return fail(io.err);
    }
    if (!r.updated)
        return fail(io.err);
    const market::ItemPageRead& p = r.read;
    // The invalid label takes precedence over closed.
    io.out << "item " << p.itemNumber << (p.invalid ? " (invalid)" : p.closed ? " (closed)" : "") << '\n'
           << "title " << p.title << '\n'
           << "category " << p.category << '\n'
           << "price " << p.amount.toFixed(2) << '\n'
           << "bids " << p.bids << '\n'
           << "bidder " << p.bidder << '\n'
           << "started " << dateText(p.start) << '\n'
           << "ends " << dateText(p.end) << '\n'
           << "records updated " << r.recordsChanged << '\n'
           << "page " << r.path << '\n';
    io.out.flush();
    return Success;
}

} // namespace

void addStatusCommands(Dispatcher& d)
{
    // Each command is registered with its name, usage, help text and handler.
    d.add({QStringLiteral("start-form"), QStringLiteral("--item ID [--open] [--theme NAME] [--themeset FILE]"),
           QStringLiteral("fill the marketplace's start-auction form for an item and print the file's path"),
           &runStartForm});
    d.add({QStringLiteral("status"), QStringLiteral("--item ID | --all"),
           QStringLiteral("read an item's page (or the sellers list) and update the records"), &runItemStatus});
}

} // namespace gw::cli
