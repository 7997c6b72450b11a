#include "ReportIndexes.h"

#include "DbSupport.h"

#include <iterator>

namespace gw {

namespace {

struct IndexDef {
    const char* name;
    const char* columns;
};

// Each list's filter columns lead, its sort column follows. The sales index also carries the
// amounts, so a report reads the index alone and never the rows with their long texts.
const IndexDef Indexes[] = {
    {"ItemsTodoContact", "DatePaymentRecd, DateBuyerContacted"},
    {"ItemsTodoShipping", "DateItemShipped, DatePaymentRecd"},
    {"ItemsTodoFeedback", "FeedbackComplete, DateItemShipped"},
    {"ItemsTodoRelist", "Active, DateAuctionEnds"},
    {"ItemsSales", "DateAuctionEnds, SalePrice, Reserve, Cost, ShippingCost, InsuranceCost"},
};

} // namespace

QStringList reportIndexNames()
{
    QStringList names;
    for (const IndexDef& d : Indexes)
        names << QLatin1String(d.name);
    return names;
}

void ensureReportIndexes(Database& db)
{
    sqlite3* h = db.handle();
    if (!h)
        return;
    QStringList quoted;
    for (const IndexDef& d : Indexes)
        quoted << QStringLiteral("'%1'").arg(QLatin1String(d.name));
    const QByteArray count = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                            "'Items' AND name IN (%1)")
                                 .arg(quoted.join(QLatin1Char(',')))
                                 .toUtf8();
    sqlite3_stmt* st = nullptr;
    int present = -1;
    if (sqlite3_prepare_v2(h, count.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        present = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (present == int(std::size(Indexes)))
        return;
    for (const IndexDef& d : Indexes) {
        const QByteArray sql =
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON Items(%2)").arg(QLatin1String(d.name), QLatin1String(d.columns)).toUtf8();
        // A file that cannot be written (read-only, busy) keeps working without the index.
        sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
    }
}

} // namespace gw
