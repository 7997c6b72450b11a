#include "ReportText.h"

namespace gw {

namespace {

// Padded to `width` (negative: left-aligned). Values are joined, never passed through arg(),
// so a title holding "%1" stays as it is.
QString pad(const QString& text, int width)
{
    // Qt pads with spaces but does not cut a longer value, so an overlong title or ID stays whole
    // and pushes the later columns of its line to the right.
    return width < 0 ? text.leftJustified(-width) : text.rightJustified(width);
}

QString num(qint64 n, int width) { return pad(QString::number(n), width); }

QString amount(const Money& m, int width) { return pad(m.toFixed(2), width); }

// The item id is right-aligned in 7 columns, the eBay ID and title are left-aligned in 12 and 45,
// and the three amounts are right-aligned in 10; profit comes from ItemProfit::profit(), which is
// sale minus cost.
QString itemLine(const ItemProfit& i)
{
    return QStringLiteral("  Item ") + num(i.id, 7) + QStringLiteral("  eBay ") + pad(i.ebayId, -12) + QStringLiteral("  ")
           + pad(i.title, -45) + QStringLiteral("  sale ") + amount(i.sale, 10) + QStringLiteral("  cost ")
           + amount(i.cost, 10) + QStringLiteral("  profit ") + amount(i.profit(), 10) + QLatin1Char('\n');
}

// Takes already formatted strings, so the header row and the number rows share one set of column
// widths.
QString periodLine(const QString& label, const QString& ended, const QString& sold, const QString& revenue,
                   const QString& cost, const QString& profit, const QString& average, const QString& rate,
                   const QString& shipping, const QString& insurance)
{
    return pad(label, -9) + pad(ended, 7) + pad(sold, 7) + pad(revenue, 13) + pad(cost, 13) + pad(profit, 13)
           + pad(average, 11) + pad(rate, 8) + pad(shipping, 11) + pad(insurance, 11) + QLatin1Char('\n');
}

} // namespace

QString todoText(const DashboardLists& lists)
{
    QString out;
    for (int l = 0; l < TodoListCount; ++l) {
        const auto& rows = lists.lists[std::size_t(l)];
        // An empty list still gets its caption, shown with (0).
        out += todoCaption(TodoList(l), lists.paymentDays) + QStringLiteral(" (") + QString::number(rows.size())
               + QStringLiteral(")\n");
        for (const TodoRow& r : rows)
            out += QStringLiteral("  Item ") + num(r.id, 7) + QStringLiteral("  eBay ") + pad(r.ebayId, -12)
                   + QStringLiteral("  ") + pad(r.since.toString(Qt::ISODate), 10) + QStringLiteral("  ")
                   + num(r.days, 4) + QStringLiteral(" days  ") + amount(r.salePrice, 10) + QStringLiteral("  ")
                   + pad(r.title, -45) + QStringLiteral("  ") + r.buyer + QLatin1Char('\n');
    }
    if (lists.total() == 0)
        out += QStringLiteral("Nothing needs doing.\n");
    return out;
}

QString reportText(const SalesReport& report, ReportPeriod by)
{
    // Returns early because, with no periods, the total's first and last days that the heading
    // reads are not set.
    if (report.periods.empty())
        return QStringLiteral("No auction ended in that time.\n");
    // The range shown runs from the first day of the first period to the last day of the last
    // period, so it can be wider than the dates asked for.
    QString out = QStringLiteral("Sales by ") + (by == ReportPeriod::Month ? QStringLiteral("month") : QStringLiteral("week"))
                  + QStringLiteral(", ") + report.total.first.toString(Qt::ISODate) + QStringLiteral(" to ")
                  + report.total.last.toString(Qt::ISODate) + QLatin1Char('\n');
    out += periodLine(QStringLiteral("Period"), QStringLiteral("Ended"), QStringLiteral("Sold"), QStringLiteral("Revenue"),
                      QStringLiteral("Cost"), QStringLiteral("Profit"), QStringLiteral("Avg sale"),
                      QStringLiteral("Sold %"), QStringLiteral("Shipping"), QStringLiteral("Insurance"));
    auto row = [](const PeriodTotals& p) {
        return periodLine(p.label, QString::number(p.ended), QString::number(p.sold), p.revenue.toFixed(2),
                          p.cost.toFixed(2), p.profit().toFixed(2), p.averageSale().toFixed(2), p.sellThroughText(),
                          p.shipping.toFixed(2), p.insurance.toFixed(2));
    };
    for (const PeriodTotals& p : report.periods)
        out += row(p);
    out += row(report.total);
    out += QStringLiteral("Shipping ") + report.total.shipping.toFixed(2) + QStringLiteral(" and insurance ")
           + report.total.insurance.toFixed(2)
           + QStringLiteral(" charged to buyers pass through to the carrier; they are not in the profit.\n");
    out += QStringLiteral("Best items by profit:\n");
    for (const ItemProfit& i : report.best)
        out += itemLine(i);
    out += QStringLiteral("Worst items by profit:\n");
    for (const ItemProfit& i : report.worst)
        out += itemLine(i);
    return out;
}

} // namespace gw
