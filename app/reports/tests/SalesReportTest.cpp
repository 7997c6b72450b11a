// Sales per period: what counts as ended and sold, month and week edges, the chosen dates,
// empty periods, averages and rates, best and worst items, exact sums, and the CSV file.

#include "ItemCsv.h"
#include "ReportFixture.h"
#include "ReportText.h"
#include "SalesReport.h"

#include <QFile>

using namespace gw;

namespace {

// Each test builds the report against the fixture's database with the fixed clock.
class SalesReportTest : public test::ReportFixture {
protected:
    // Amounts are given in cents and stored as ten-thousandths. more is taken by value, so the
    // extra columns and these three are merged into a copy.
    qint64 sale(const char* ends, qint64 saleCents, qint64 costCents, QVariantMap more = {})
    {
        more.insert(QStringLiteral("DateAuctionEnds"), QLatin1String(ends));
        more.insert(QStringLiteral("SalePrice"), cents(saleCents));
        more.insert(QStringLiteral("Cost"), cents(costCents));
        return insert(more);
    }
    // Default options unless a test sets them; the clock is always the fixture's now.
    SalesReport build(ReportOptions o = {}) { return buildSalesReport(*db, o, now); }
};

TEST_F(SalesReportTest, PeriodsOfMonthsAndWeeks)
{
    struct Case {
        QDate day;
        ReportPeriod by;
        const char* label;
        QDate first, last;
    };
    // The cases cover a month's last day and a leap day, weeks running Monday to Sunday, and the
    // year edges. There a late-December day falls in the next year's week 1 and an early-January
    // day in the previous year's week 53, so the label follows the ISO week-year.
    const Case cases[] = {
        {QDate(2026, 1, 31), ReportPeriod::Month, "2026-01", QDate(2026, 1, 1), QDate(2026, 1, 31)},
        {QDate(2024, 2, 29), ReportPeriod::Month, "2024-02", QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2026, 3, 15), ReportPeriod::Week, "2026-W11", QDate(2026, 3, 9), QDate(2026, 3, 15)},  // a Sunday
        {QDate(2026, 3, 16), ReportPeriod::Week, "2026-W12", QDate(2026, 3, 16), QDate(2026, 3, 22)}, // a Monday
        {QDate(2025, 12, 31), ReportPeriod::Week, "2026-W01", QDate(2025, 12, 29), QDate(2026, 1, 4)},
        {QDate(2027, 1, 1), ReportPeriod::Week, "2026-W53", QDate(2026, 12, 28), QDate(2027, 1, 3)},
    };
    for (const Case& c : cases) {
        const PeriodTotals p = periodOf(c.day, c.by);
        EXPECT_EQ(p.label, QLatin1String(c.label)) << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(p.first, c.first) << c.label;
        EXPECT_EQ(p.last, c.last) << c.label;
    }
}

TEST_F(SalesReportTest, SoldEndedAndWhatStaysOut)
{
    // The five ended items have these amounts. Three sold: 20.00 + 10.00 + 10.00 = 40.00 revenue.
    // Their costs are 8.00 + 12.00 + 5.00 = 25.00, since the costs of unsold items are left out.
    // That gives a profit of 15.00, an average of 40.00 / 3 = 13.33, and a sell-through of 3/5 =
    // 60.0%.
    sale("2026-01-10T10:00:00", 2000, 800, {{"ShippingCost", cents(450)}, {"InsuranceCost", cents(130)}});
    sale("2026-01-31T23:59:59", 1000, 1200);                       // sold at a loss
    sale("2026-01-20T10:00:00", 0, 500);                           // no bids: ended, not sold
    // A sale price under the reserve counts as ended but not sold.
    sale("2026-01-21T10:00:00", 900, 500, {{"Reserve", cents(1000)}}); // below the reserve
    sale("2026-01-22T10:00:00", 1000, 500, {{"Reserve", cents(1000)}}); // meets the reserve
    // Ends one second after now, so the auction has not ended yet.
    sale("2026-03-15T12:00:01", 5000, 100);                        // ends after now: not ended
    // A value that holds only a time of day, with this fixed date part, counts in no period.
    sale("1899-12-30T12:00:00", 0, 0);                             // a time of day only
    // This row has no end date at all.
    insert({{"ShortDescription", "never listed"}});
    const SalesReport r = build();
    ASSERT_EQ(r.periods.size(), 1u);
    const PeriodTotals& jan = r.periods[0];
    EXPECT_EQ(jan.label, "2026-01");
    EXPECT_EQ(jan.ended, 5);
    EXPECT_EQ(jan.sold, 3);
    EXPECT_EQ(jan.revenue.toFixed(2), "40.00");
    EXPECT_EQ(jan.cost.toFixed(2), "25.00");
    EXPECT_EQ(jan.profit().toFixed(2), "15.00");
    EXPECT_EQ(jan.averageSale().toFixed(2), "13.33");
    EXPECT_EQ(jan.sellThroughText(), "60.0%");
    EXPECT_EQ(jan.shipping.toFixed(2), "4.50");
    EXPECT_EQ(jan.insurance.toFixed(2), "1.30");
    EXPECT_EQ(r.total.revenue, jan.revenue);
    EXPECT_EQ(r.total.label, "Total");
}

TEST_F(SalesReportTest, ChosenDatesIncludeWholeDaysAndGapsShowAsEmptyPeriods)
{
    // The chosen days count whole. The sale at 23:59:59 before the start and the one at midnight
    // after the end day fall outside; the 08:00 sale on the end day is inside.
    sale("2025-12-31T23:59:59", 100, 0);
    sale("2026-01-01T00:00:00", 200, 0);
    sale("2026-03-01T08:00:00", 400, 0);
    sale("2026-03-02T00:00:00", 800, 0);
    ReportOptions o;
    o.from = QDate(2026, 1, 1);
    o.to = QDate(2026, 3, 1);
    const SalesReport r = build(o);
    // The month with no sales still appears between the other two.
    ASSERT_EQ(r.periods.size(), 3u);
    EXPECT_EQ(r.periods[0].label, "2026-01");
    EXPECT_EQ(r.periods[0].revenue.toFixed(2), "2.00");
    EXPECT_EQ(r.periods[1].label, "2026-02");
    EXPECT_EQ(r.periods[1].ended, 0);
    // Zero ended auctions give 0.00 and 0.0%, not a division by zero.
    EXPECT_EQ(r.periods[1].averageSale().toFixed(2), "0.00");
    EXPECT_EQ(r.periods[1].sellThroughText(), "0.0%");
    EXPECT_EQ(r.periods[2].revenue.toFixed(2), "4.00");
    EXPECT_EQ(r.total.revenue.toFixed(2), "6.00");

    // Weeks run from the one holding the start day through the one holding the end day, nine in
    // all, with the same total.
    o.by = ReportPeriod::Week;
    const SalesReport w = build(o);
    ASSERT_FALSE(w.periods.empty());
    EXPECT_EQ(w.periods.front().label, "2026-W01");
    EXPECT_EQ(w.periods.back().label, "2026-W09"); // Sunday 1 March closes week 9
    EXPECT_EQ(w.periods.size(), 9u);
    EXPECT_EQ(w.total.revenue.toFixed(2), "6.00");

    // A range that holds no sale gives no periods, even with sales in the months around it, and
    // the text says so.
    o.from = QDate(2026, 2, 1);
    o.to = QDate(2026, 2, 28);
    EXPECT_TRUE(build(o).periods.empty());
    EXPECT_EQ(reportText(build(o), ReportPeriod::Month), "No auction ended in that time.\n");
}

TEST_F(SalesReportTest, BestAndWorstItemsByProfitWithTiesByItem)
{
    // Profits are 40.00, 20.00, 20.00 and -10.00. With topItems 2, best is a then b, because the
    // tie between b and c goes to the earlier-inserted b. Worst is d then b for the same reason.
    const qint64 a = sale("2026-02-01T10:00:00", 5000, 1000, {{"ShortDescription", "Best"}, {"EbayID", "9"}});
    const qint64 b = sale("2026-02-02T10:00:00", 3000, 1000);
    const qint64 c = sale("2026-02-03T10:00:00", 2500, 500); // ties with b
    const qint64 d = sale("2026-02-04T10:00:00", 500, 1500, {{"ShortDescription", "Loss"}});
    // An unsold item is left out of both lists despite its 90.00 cost.
    sale("2026-02-05T10:00:00", 0, 9000); // unsold: never a worst item
    ReportOptions o;
    o.topItems = 2;
    const SalesReport r = build(o);
    ASSERT_EQ(r.best.size(), 2u);
    EXPECT_EQ(r.best[0].id, a);
    EXPECT_EQ(r.best[0].title, "Best");
    EXPECT_EQ(r.best[0].ebayId, "9");
    EXPECT_EQ(r.best[0].profit().toFixed(2), "40.00");
    EXPECT_EQ(r.best[1].id, b);
    ASSERT_EQ(r.worst.size(), 2u);
    EXPECT_EQ(r.worst[0].id, d);
    EXPECT_EQ(r.worst[0].profit().toFixed(2), "-10.00");
    EXPECT_EQ(r.worst[1].id, b);
    EXPECT_EQ(r.worst[1].ended, QDate(2026, 2, 2));
    (void)c;
}

// 100,000 sales of 0.10 add up to exactly 10,000.00: whole units, never floating point.
TEST_F(SalesReportTest, HundredThousandDimesSumExactly)
{
    // One transaction and one prepared statement serve all rows. sqlite3_reset lets the statement
    // be bound and stepped again. Each row holds 1000 ten-thousandths, which is 0.10, and the days
    // cycle through 365 in a row.
    db->beginTrans();
    dbsupport::Statement st(db->handle(),
                            QStringLiteral("INSERT INTO Items (DateAuctionEnds, SalePrice, Cost, ShippingCost) "
                                           "VALUES (?, 1000, 1000, 1000)"),
                            QStringLiteral("test"));
    for (int i = 0; i < 100000; ++i) {
        st.bind(1, QDateTime(QDate(2025, 1, 1).addDays(i % 365), QTime(9, 0)).toString(Qt::ISODate));
        st.step();
        sqlite3_reset(st.get());
    }
    db->commitTrans();
    const SalesReport r = build();
    EXPECT_EQ(r.total.sold, 100000);
    // 100000 × 1000 units, exact in integers.
    EXPECT_EQ(r.total.revenue.units(), 100000LL * 1000);
    EXPECT_EQ(r.total.revenue.toFixed(2), "10000.00");
    EXPECT_EQ(r.total.cost.toFixed(2), "10000.00");
    EXPECT_EQ(r.total.shipping.toFixed(2), "10000.00");
    EXPECT_EQ(r.total.profit().units(), 0);
    EXPECT_EQ(r.total.averageSale().toFixed(2), "0.10");
    // The period revenues added up must equal the total exactly.
    Money perPeriod;
    for (const PeriodTotals& p : r.periods)
        perPeriod = perPeriod + p.revenue;
    EXPECT_EQ(perPeriod, r.total.revenue);
}

TEST_F(SalesReportTest, AmountsStoredInOtherFormsAreStillExact)
{
    // A value stored as text or as a real number by another tool reads through the money rules.
    insert({{"DateAuctionEnds", "2026-02-01T10:00:00"}, {"SalePrice", QStringLiteral("12.35")}, {"Cost", 1.1}});
    const SalesReport r = build();
    ASSERT_EQ(r.periods.size(), 1u);
    EXPECT_EQ(r.total.sold, 1);
    EXPECT_EQ(r.total.revenue.toFixed(4), "12.3500");
    EXPECT_EQ(r.total.cost.toFixed(4), "1.1000");
}

TEST_F(SalesReportTest, CsvFollowsTheExportRulesAndReadsBack)
{
    // In the CSV, amounts lose their trailing zeros (10.50 is written as 10.5, 4.00 as 4).
    // Sell-through keeps one decimal, and From and To are written as midnight date-times.
    sale("2026-01-10T10:00:00", 1050, 300, {{"ShippingCost", cents(400)}});
    sale("2026-02-10T10:00:00", 100, 600);
    const SalesReport r = build();
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    QString error;
    ASSERT_TRUE(writeReportCsv(r, path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.endsWith("\r\n"));
    // The file is read back with the program's own CSV reader, so quoting and line ends must
    // follow its rules.
    const CsvRecords rows = readCsv(text);
    ASSERT_TRUE(rows.error.isEmpty());
    ASSERT_EQ(rows.records.size(), 4u); // header, two months, total
    EXPECT_EQ(rows.records[0].join(','), "Period,From,To,Ended,Sold,Revenue,Cost,Profit,AverageSale,SellThrough,"
                                         "ShippingCharged,InsuranceCharged");
    EXPECT_EQ(rows.records[1].join(','), "2026-01,2026-01-01T00:00:00,2026-01-31T00:00:00,1,1,10.5,3,7.5,10.5,100.0,4,0");
    EXPECT_EQ(rows.records[2].join(','), "2026-02,2026-02-01T00:00:00,2026-02-28T00:00:00,1,1,1,6,-5,1,100.0,0,0");
    EXPECT_EQ(rows.records[3][0], "Total");
    EXPECT_EQ(rows.records[3][5], "11.5");

    // A path inside a folder that does not exist gives false with a message.
    EXPECT_FALSE(writeReportCsv(r, dir.filePath(QStringLiteral("no/such/folder/r.csv")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SalesReportTest, DatesOfTheCommandLineAndTheWindow)
{
    // Surrounding spaces and a month/day/year form are accepted. A bad month, trailing text, empty
    // text, a time or a word give no valid date; value_or maps a missing result to an invalid
    // QDate, so the two compare equal.
    const std::pair<const char*, QDate> cases[] = {
        {"2026-03-01", QDate(2026, 3, 1)}, {" 2026-03-01 ", QDate(2026, 3, 1)}, {"3/1/2026", QDate(2026, 3, 1)},
        {"2026-13-01", QDate()}, {"2026-3-1x", QDate()}, {"", QDate()}, {"12:00", QDate()}, {"soon", QDate()},
    };
    for (auto [text, expected] : cases) {
        const auto d = parseReportDate(QLatin1String(text));
        EXPECT_EQ(d.value_or(QDate()), expected) << text;
    }
}

TEST_F(SalesReportTest, TextKeepsTitlesAsTheyAre)
{
    // A title holding % and %1 %2 must come out in the text exactly as stored.
    sale("2026-02-01T10:00:00", 5000, 1000, {{"ShortDescription", "50% off %1 %2"}});
    const QString text = reportText(build(), ReportPeriod::Month);
    EXPECT_TRUE(text.contains(QLatin1String("50% off %1 %2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Total"))) << text.toStdString();
}

} // namespace
