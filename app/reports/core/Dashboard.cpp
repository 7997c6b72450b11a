#include "Dashboard.h"

#include "DateValue.h"
#include "DbSupport.h"
#include "ReportIndexes.h"
#include "StoredValues.h"

#include "core/SettingKeys.h"

namespace gw {

namespace {

const QString Source = QStringLiteral("Dashboard");

// A sale: a price above 0 that meets the reserve (no reserve: any price).
const char* const Sold = "(SalePrice > 0 AND (Reserve IS NULL OR SalePrice >= Reserve))";
// With no reserve, "SalePrice < Reserve" is NULL and does not match. So a price of 10 with no
// reserve is not counted as unsold, which agrees with Sold.
const char* const NotSold = "(SalePrice IS NULL OR SalePrice <= 0 OR SalePrice < Reserve)";
const char* const Ended = "(DateAuctionEnds IS NOT NULL AND DateAuctionEnds <= :now)";

struct ListQuery {
    // Used both as the sort column and as the date that the day count is measured from.
    const char* since; // the column the list waits from
    QString where;
};

ListQuery queryOf(TodoList list)
{
    switch (list) {
    case TodoList::Contact:
        return {"DateAuctionEnds",
                QStringLiteral("DatePaymentRecd IS NULL AND DateBuyerContacted IS NULL AND BuyerEmail <> '' AND %1")
                    .arg(QLatin1String(Ended))};
    case TodoList::Payment:
        return {"DateBuyerContacted",
                QStringLiteral("DatePaymentRecd IS NULL AND DateBuyerContacted <= :cutoff AND %1").arg(QLatin1String(Sold))};
    case TodoList::Ship:
        return {"DatePaymentRecd", QStringLiteral("DateItemShipped IS NULL AND DatePaymentRecd IS NOT NULL")};
    case TodoList::Feedback:
        return {"DateItemShipped",
                QStringLiteral("(FeedbackComplete = 0 OR FeedbackComplete IS NULL) AND DateItemShipped IS NOT NULL")};
    case TodoList::Relist:
        return {"DateAuctionEnds",
                QStringLiteral("Active = 1 AND DateAuctionEnds <= :now AND %1").arg(QLatin1String(NotSold))};
    }
    // A condition of 0 matches no rows, so a value outside the enum gives an empty list.
    return {"ID", QStringLiteral("0")};
}

} // namespace

int DashboardLists::total() const
{
    int n = 0;
    for (const auto& l : lists)
        n += int(l.size());
    return n;
}

QString todoCaption(TodoList list, int paymentDays)
{
    switch (list) {
    case TodoList::Contact: return QStringLiteral("Ended with a buyer e-mail, no winning-bidder note");
    case TodoList::Payment:
        // Gives "1 day" for 1 and "7 days" for 7.
        return QStringLiteral("Note sent, no payment after %1 day%2").arg(paymentDays).arg(paymentDays == 1 ? "" : "s");
    case TodoList::Ship: return QStringLiteral("Paid, not shipped");
    case TodoList::Feedback: return QStringLiteral("Shipped, feedback not left");
    case TodoList::Relist: return QStringLiteral("Ended with no sale (relist with Duplicate Auction)");
    }
    return QString();
}

QString todoListSql(TodoList list)
{
    const ListQuery q = queryOf(list);
    // %1 appears twice and fills both places; for the ship list the statement ends "ORDER BY
    // DatePaymentRecd, ID".
    return QStringLiteral("SELECT ID, EbayID, ShortDescription, BuyerEmail, %1, SalePrice FROM Items WHERE %2 "
                          "ORDER BY %1, ID")
        .arg(QLatin1String(q.since), q.where);
}

DashboardLists loadDashboard(Database& db, const QDateTime& now, int paymentDays)
{
    // Ensures the indexes exist on every load, so an older file gains them on first use.
    ensureReportIndexes(db);
    DashboardLists out;
    out.paymentDays = paymentDays;
    // Both times are bound as text in the storage date form.
    const QString nowText = toStorageDate(now);
    const QString cutoffText = toStorageDate(now.addDays(-paymentDays));
    const QDate today = now.date();
    for (int l = 0; l < TodoListCount; ++l) {
        dbsupport::Statement st(db.handle(), todoListSql(TodoList(l)), Source);
        sqlite3_stmt* s = st.get();
        if (int i = sqlite3_bind_parameter_index(s, ":now"))
            st.bind(i, nowText);
        if (int i = sqlite3_bind_parameter_index(s, ":cutoff"))
            st.bind(i, cutoffText);
        auto& rows = out.lists[std::size_t(l)];
        while (st.step()) {
            TodoRow r;
            r.id = sqlite3_column_int64(s, 0);
            r.ebayId = reporting::text(s, 1);
            r.title = reporting::text(s, 2);
            r.buyer = reporting::text(s, 3);
            r.since = reporting::day(s, 4);
            // Counts whole days from that date to today's date; for example, a payment received
            // three days ago gives 3. A NULL date gives 0.
            r.days = r.since.isValid() ? int(r.since.daysTo(today)) : 0;
            r.salePrice = Money::fromUnits(reporting::units(s, 5));
            rows.push_back(std::move(r));
        }
    }
    return out;
}

int paymentDaysSetting()
{
    const auto d = readWhole(keys::PaymentDueDays);
    // A missing or negative setting falls back to the setting's default text, and to 7 if that
    // text does not parse.
    if (!d || *d < 0)
        return parseWhole(QLatin1String(keys::PaymentDueDays.defaultText)).value_or(7);
    return *d;
}

void storePaymentDays(int days)
{
    // Negative values are stored as 0.
    writeSetting(keys::PaymentDueDays, QString::number(qMax(0, days)));
}

} // namespace gw
