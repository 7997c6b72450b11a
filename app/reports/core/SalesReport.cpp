/*
 * Builds the sales report in one pass over the Items rows whose end falls in the asked range and
 * not after now. Each row is grouped into its month or week, keyed by the Julian day of that
 * period's first day. Then every period from the earliest end to the latest is filled in,
 * including empty ones, and summed into a total. Sold items are gathered along the way; partial
 * sorts pick the most and least profitable, and a lookup per item adds its eBay ID and title.
 * reportCsv and writeReportCsv render the period rows and the total as CSV.
 */
#include "SalesReport.h"

#include "DateValue.h"
#include "DbSupport.h"
#include "ItemCsv.h"
#include "ReportIndexes.h"
#include "SafeFile.h"
#include "StoredValues.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace gw {

namespace {

const QString Source = QStringLiteral("Sales Report");

// Rounds a / b half away from zero (b > 0).
std::int64_t divRounded(std::int64_t a, std::int64_t b)
{
    // Needs b > 0. For example, 7/2 gives (7+1)/2 = 4, -7/2 gives -4, and 1000/3 gives 1001/3 =
    // 333.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// Given a period's first day, a month step stays on day 1 and a week step stays on Monday.
QDate nextPeriod(const QDate& first, ReportPeriod by)
{
    return by == ReportPeriod::Month ? first.addMonths(1) : first.addDays(7);
}

struct SoldItem {
    qint64 id;
    std::int64_t profit;
    std::int64_t sale;
    std::int64_t cost;
    qint64 day; // Julian day of the end
};

// Gives the storage text for midnight of the day; an invalid date gives an empty string.
QString dateCell(const QDate& d)
{
    return d.isValid() ? toStorageDate(QDateTime(d, QTime(0, 0))) : QString();
}

} // namespace

Money PeriodTotals::averageSale() const
{
    // To the cent, as amounts are shown and typed.
    constexpr std::int64_t Cent = Money::Scale / 100;
    // Dividing units by sold times Cent yields whole cents. Example: revenue 100.00 over 3 sold is
    // 10000 cents / 3, which rounds to 3333 cents, so 33.33.
    return sold > 0 ? Money::fromUnits(divRounded(revenue.units(), std::int64_t(sold) * Cent) * Cent) : Money();
}

int PeriodTotals::sellThroughPermille() const
{
    // Example: 5 sold of 8 ended gives 5000/8 = 625, which is shown as 62.5%.
    return ended > 0 ? int(divRounded(std::int64_t(sold) * 1000, ended)) : 0;
}

QString PeriodTotals::sellThroughText() const
{
    const int p = sellThroughPermille();
    return QStringLiteral("%1.%2%").arg(p / 10).arg(p % 10);
}

// Only counts and amounts are summed; label, first and last stay as the caller set them.
void PeriodTotals::add(const PeriodTotals& o)
{
    ended += o.ended;
    sold += o.sold;
    revenue = revenue + o.revenue;
    cost = cost + o.cost;
    shipping = shipping + o.shipping;
    insurance = insurance + o.insurance;
}

PeriodTotals periodOf(const QDate& day, ReportPeriod by)
{
    PeriodTotals p;
    if (by == ReportPeriod::Month) {
        p.first = QDate(day.year(), day.month(), 1);
        p.last = p.first.addMonths(1).addDays(-1);
        p.label = p.first.toString(QStringLiteral("yyyy-MM"));
    } else {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday steps back 2 days and a
        // Sunday steps back 6.
        p.first = day.addDays(1 - day.dayOfWeek()); // weeks begin on Monday
        p.last = p.first.addDays(6);
        int year = 0;
        // weekNumber gives the ISO week and its year, which can differ from the calendar year of
        // the Monday: a Monday late in December may be week 1 of the next year and is labelled
        // with that year.
        const int week = p.first.weekNumber(&year);
        p.label = QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
    }
    return p;
}

std::optional<QDate> parseReportDate(const QString& text)
{
    const QString t = text.trimmed();
    const QDate iso = QDate::fromString(t, Qt::ISODate);
    // The ISO form counts only when the trimmed text is exactly ten characters; anything else goes
    // to the general date parser.
    if (iso.isValid() && t.size() == 10)
        return iso;
    if (auto d = parseDateText(t); d && d->date() != zeroDate() && d->date().isValid())
        return d->date();
    return std::nullopt;
}

SalesReport buildSalesReport(Database& db, const ReportOptions& options, const QDateTime& now)
{
    // Runs before the query so the range filter can read the ItemsSales index, which also holds
    // the amount columns.
    ensureReportIndexes(db);
    SalesReport out;
    // The zero date carries time-only values (an invalid item): never a period of its own.
    const QString from = options.from ? dateCell(*options.from) : QStringLiteral("1900-01-01");
    // The last day is included by comparing strictly below the next day's midnight, so an auction
    // ending late that evening still counts.
    const QString until = options.to ? dateCell(options.to->addDays(1)) : QStringLiteral("9999-12-31T23:59:59");
    dbsupport::Statement st(db.handle(),
                            QStringLiteral("SELECT ID, DateAuctionEnds, SalePrice, Reserve, Cost, ShippingCost, "
                                           "InsuranceCost FROM Items WHERE DateAuctionEnds >= ?1 AND "
                                           "DateAuctionEnds < ?2 AND DateAuctionEnds <= ?3"),
                            Source);
    st.bind(1, from);
    st.bind(2, until);
    // Auctions ending after now are still running and are left out.
    st.bind(3, toStorageDate(now));
    sqlite3_stmt* s = st.get();

    // Map nodes do not move on insertion, so the period pointer below stays valid while more
    // periods are added.
    std::map<qint64, PeriodTotals> byPeriod; // Julian day of the period's first day
    std::vector<SoldItem> sold;
    QDate firstDay, lastDay;
    // Rows come in date order from the index: the day and its period are worked out only when
    // the date part changes.
    char cachedText[10] = {};
    QDate day;
    PeriodTotals* period = nullptr;
    while (st.step()) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // Rows with no end text, or with one shorter than a date, are skipped without counting as
        // ended.
        if (!text || sqlite3_column_bytes(s, 1) < 10)
            continue;
        if (!period || std::memcmp(text, cachedText, sizeof cachedText) != 0) {
            day = reporting::isoDay(text);
            if (!day.isValid())
                continue;
            std::memcpy(cachedText, text, sizeof cachedText);
            // operator[] makes an empty total for a new period; its label and days are filled in
            // later.
            period = &byPeriod[periodOf(day, options.by).first.toJulianDay()];
            // The minimum and maximum are tracked directly, so they do not depend on the row
            // order.
            if (!firstDay.isValid() || day < firstDay)
                firstDay = day;
            if (!lastDay.isValid() || day > lastDay)
                lastDay = day;
        }
        PeriodTotals& p = *period;
        // Every ended item counts here, sold or not, because it is the sell-through denominator.
        ++p.ended;
        const std::int64_t sale = reporting::units(s, 2);
        const bool hasReserve = sqlite3_column_type(s, 3) != SQLITE_NULL;
        // Example: a price of 50.00 with a reserve of 60.00 is unsold. A stored reserve of 0 lets
        // any positive price pass, and a NULL reserve is ignored.
        if (sale <= 0 || (hasReserve && sale < reporting::units(s, 3)))
            continue;
        const std::int64_t cost = reporting::units(s, 4);
        ++p.sold;
        p.revenue = p.revenue + Money::fromUnits(sale);
        p.cost = p.cost + Money::fromUnits(cost);
        p.shipping = p.shipping + Money::fromUnits(reporting::units(s, 5));
        p.insurance = p.insurance + Money::fromUnits(reporting::units(s, 6));
        sold.push_back({sqlite3_column_int64(s, 0), sale - cost, sale, cost, day.toJulianDay()});
    }
    // With no usable row the report stays empty and periods has no entries.
    if (!firstDay.isValid())
        return out;

    // Steps one period at a time from the period of the earliest end to the latest, so periods
    // with no auctions still appear with zeros; `at` is always a period's first day, which matches
    // the map keys.
    for (QDate at = periodOf(firstDay, options.by).first; at <= lastDay; at = nextPeriod(at, options.by)) {
        PeriodTotals p = periodOf(at, options.by);
        if (auto it = byPeriod.find(at.toJulianDay()); it != byPeriod.end())
            p.add(it->second);
        out.total.add(p);
        out.periods.push_back(std::move(p));
    }
    out.total.label = QStringLiteral("Total");
    out.total.first = out.periods.front().first;
    out.total.last = out.periods.back().last;

    // Clamps topItems to between 0 and the number of sold items, so a negative value lists none.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(0, options.topItems)), sold.size());
    auto pick = [&](auto better) {
        // Each ordering sorts its own copy of all sold items and keeps the first n.
        std::vector<SoldItem> v = sold;
        std::partial_sort(v.begin(), v.begin() + std::ptrdiff_t(n), v.end(), better);
        v.resize(n);
        return v;
    };
    const auto best = pick([](const SoldItem& a, const SoldItem& b) {
        // Equal profits fall back to the lower ID, so the order is repeatable.
        return a.profit != b.profit ? a.profit > b.profit : a.id < b.id;
    });
    const auto worst = pick([](const SoldItem& a, const SoldItem& b) {
        return a.profit != b.profit ? a.profit < b.profit : a.id < b.id;
    });
    dbsupport::Statement names(db.handle(), QStringLiteral("SELECT EbayID, ShortDescription FROM Items WHERE ID = ?"), Source);
    auto describe = [&](const std::vector<SoldItem>& in, std::vector<ItemProfit>& to) {
        for (const SoldItem& i : in) {
            ItemProfit p;
            p.id = i.id;
            p.sale = Money::fromUnits(i.sale);
            p.cost = Money::fromUnits(i.cost);
            p.ended = QDate::fromJulianDay(i.day);
            // The single prepared lookup is reset before each rebind; an ID with no row leaves
            // eBay ID and title empty.
            sqlite3_reset(names.get());
            names.bind(1, i.id);
            if (names.step()) {
                p.ebayId = names.column(0).toString();
                p.title = names.column(1).toString();
            }
            to.push_back(std::move(p));
        }
    };
    describe(best, out.best);
    describe(worst, out.worst);
    return out;
}

QByteArray reportCsv(const SalesReport& report)
{
    QByteArray text = csvRecord({QStringLiteral("Period"), QStringLiteral("From"), QStringLiteral("To"),
                                 QStringLiteral("Ended"), QStringLiteral("Sold"), QStringLiteral("Revenue"),
                                 QStringLiteral("Cost"), QStringLiteral("Profit"), QStringLiteral("AverageSale"),
                                 QStringLiteral("SellThrough"), QStringLiteral("ShippingCharged"),
                                 QStringLiteral("InsuranceCharged")});
    auto row = [](const PeriodTotals& p) {
        const int permille = p.sellThroughPermille();
        // Sell-through is written as a bare number such as 62.5, without the percent sign, and the
        // days use the storage date text.
        return csvRecord({p.label, dateCell(p.first), dateCell(p.last), QString::number(p.ended),
                          QString::number(p.sold), p.revenue.toString(), p.cost.toString(), p.profit().toString(),
                          p.averageSale().toString(), QStringLiteral("%1.%2").arg(permille / 10).arg(permille % 10),
                          p.shipping.toString(), p.insurance.toString()});
    };
    for (const PeriodTotals& p : report.periods)
        text += row(p);
    text += row(report.total);
    return text;
}

bool writeReportCsv(const SalesReport& report, const QString& path, QString* error)
{
    FileError e;
    if (writeFileSafely(path, reportCsv(report), &e))
        return true;
    // The error text is set only on failure and only when a pointer is given.
    if (error)
        *error = e.description;
    return false;
}

} // namespace gw
