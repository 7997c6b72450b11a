// The to-do lists from item fields: which list each item lands in, day counts, order, the
// payment wait, the indexes they read through, and files made before the indexes existed.

#include "Dashboard.h"
#include "ReportFixture.h"
#include "ReportIndexes.h"
#include "SalesReport.h"
#include "ScriptedPrompt.h"

#include "core/SettingKeys.h"

#include <QFile>

#include <set>

using namespace gw;

namespace {

// Each test gets the fixture's item database, the fixed clock `now` and its helpers: at(n, h)
// gives the ISO text of n days before now at hour h, insert stores a row from a column map, and
// cents turns cents into the stored ten-thousandths.
class DashboardTest : public test::ReportFixture {
protected:
    std::set<TodoList> listsOf(const DashboardLists& d, qint64 id)
    {
        std::set<TodoList> found;
        for (int l = 0; l < TodoListCount; ++l)
            for (const TodoRow& r : d.lists[std::size_t(l)])
                if (r.id == id)
                    found.insert(TodoList(l));
        return found;
    }
};

TEST_F(DashboardTest, EachItemLandsInTheListsItsFieldsCallFor)
{
    const QString email = QStringLiteral("buyer@example.com");
    // One stored row per case: name labels a failure and is also stored as ShortDescription,
    // fields are its column values, and expected is the exact set of lists it must appear in.
    struct Case {
        const char* name;
        QVariantMap fields;
        std::set<TodoList> expected;
    };
    // The cases sit on both sides of each edge. An auction ended a minute ago is set against one
    // with a minute left. A note exactly 7 days old is set against at(7, 13), which is 13:00 seven
    // days back and so only 6 days 23 hours before noon. A price below the reserve is set against
    // one equal to it. A null SalePrice or FeedbackComplete acts like 0, and an empty buyer e-mail
    // lands in no list.
    const std::vector<Case> cases = {
        {"ended, buyer, no note", {{"DateAuctionEnds", at(2)}, {"BuyerEmail", email}, {"SalePrice", cents(1000)}, {"Active", 0}},
         {TodoList::Contact}},
        {"ended a minute ago", {{"DateAuctionEnds", now.addSecs(-60).toString(Qt::ISODate)}, {"BuyerEmail", email},
                                {"SalePrice", cents(1000)}, {"Active", 0}}, {TodoList::Contact}},
        {"still running, buyer known", {{"DateAuctionEnds", now.addSecs(60).toString(Qt::ISODate)}, {"BuyerEmail", email},
                                        {"SalePrice", cents(1000)}, {"Active", 1}}, {}},
        {"ended, empty buyer e-mail", {{"DateAuctionEnds", at(2)}, {"BuyerEmail", ""}, {"SalePrice", cents(1000)}, {"Active", 0}}, {}},
        {"paid without a note", {{"DateAuctionEnds", at(9)}, {"BuyerEmail", email}, {"SalePrice", cents(1000)},
                                 {"DatePaymentRecd", at(5)}, {"Active", 0}}, {TodoList::Ship}},
        {"note 8 days ago, unpaid", {{"DateAuctionEnds", at(9)}, {"BuyerEmail", email}, {"SalePrice", cents(1000)},
                                     {"DateBuyerContacted", at(8)}, {"Active", 0}}, {TodoList::Payment}},
        {"note exactly 7 days ago", {{"DateAuctionEnds", at(8)}, {"BuyerEmail", email}, {"SalePrice", cents(1000)},
                                     {"DateBuyerContacted", at(7)}, {"Active", 0}}, {TodoList::Payment}},
        {"note 7 days ago less an hour", {{"DateAuctionEnds", at(8)}, {"BuyerEmail", email}, {"SalePrice", cents(1000)},
                                          {"DateBuyerContacted", at(7, 13)}, {"Active", 0}}, {}},
        {"reserve-not-met note", {{"DateAuctionEnds", at(20)}, {"BuyerEmail", email}, {"SalePrice", cents(900)},
                                  {"Reserve", cents(1000)}, {"DateBuyerContacted", at(19)}, {"Active", 1}},
         {TodoList::Relist}},
        {"price equals reserve", {{"DateAuctionEnds", at(20)}, {"BuyerEmail", email}, {"SalePrice", cents(1000)},
                                  {"Reserve", cents(1000)}, {"DateBuyerContacted", at(19)}, {"Active", 1}},
         {TodoList::Payment}},
        {"paid, not shipped", {{"DateAuctionEnds", at(20)}, {"BuyerEmail", email}, {"SalePrice", cents(1000)},
                               {"DateBuyerContacted", at(19)}, {"DatePaymentRecd", at(3)}, {"Active", 0}},
         {TodoList::Ship}},
        {"shipped, no feedback", {{"DateAuctionEnds", at(20)}, {"SalePrice", cents(1000)}, {"DateBuyerContacted", at(19)},
                                  {"DatePaymentRecd", at(15)}, {"DateItemShipped", at(14)}, {"FeedbackComplete", 0}},
         {TodoList::Feedback}},
        {"shipped, feedback unknown", {{"DateAuctionEnds", at(20)}, {"SalePrice", cents(1000)}, {"DateBuyerContacted", at(19)},
                                       {"DatePaymentRecd", at(15)}, {"DateItemShipped", at(14)}, {"FeedbackComplete", QVariant()}},
         {TodoList::Feedback}},
        {"all done", {{"DateAuctionEnds", at(20)}, {"BuyerEmail", email}, {"SalePrice", cents(1000)},
                      {"DateBuyerContacted", at(19)}, {"DatePaymentRecd", at(15)}, {"DateItemShipped", at(14)},
                      {"FeedbackComplete", 1}, {"Active", 0}}, {}},
        {"no bids, active", {{"DateAuctionEnds", at(4)}, {"SalePrice", 0}, {"Active", 1}}, {TodoList::Relist}},
        {"no price at all, active", {{"DateAuctionEnds", at(4)}, {"SalePrice", QVariant()}, {"Active", 1}}, {TodoList::Relist}},
        {"no bids, set inactive", {{"DateAuctionEnds", at(4)}, {"SalePrice", 0}, {"Active", 0}}, {}},
        {"no bids, not ended", {{"DateAuctionEnds", at(-2)}, {"SalePrice", 0}, {"Active", 1}}, {}},
        {"never listed", {{"Active", 1}}, {}},
    };
    // Ids are kept in case order, so each result can be matched back to its case after the single
    // load.
    std::vector<qint64> ids;
    for (const Case& c : cases) {
        QVariantMap f = c.fields;
        // The case's map is copied first so the name can be added as ShortDescription; insert
        // takes its column list from the map's keys.
        f.insert(QStringLiteral("ShortDescription"), QLatin1String(c.name));
        ids.push_back(insert(f));
    }
    // All cases are checked with one load and a 7-day payment wait, so every item must also be
    // classed correctly while the others are present.
    const DashboardLists d = loadDashboard(*db, now, 7);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(listsOf(d, ids[i]), cases[i].expected) << cases[i].name;
}

TEST_F(DashboardTest, RowsCarryTheirDaysAndComeOldestFirst)
{
    // The newer item is inserted first, so oldest-first order cannot come from id order. Its
    // payment was 2 days ago at 09:00.
    const qint64 newer = insert({{"DateAuctionEnds", at(20)}, {"SalePrice", cents(1250)}, {"DatePaymentRecd", at(2, 9)},
                                 {"EbayID", "111"}, {"ShortDescription", "Lamp"}, {"BuyerEmail", "a@example.com"}});
    // Paid 10 days ago at 23:00, which is only 9 days 11 hours before noon. It must still count as
    // 10 days.
    const qint64 older = insert({{"DateAuctionEnds", at(20)}, {"SalePrice", cents(500)}, {"DatePaymentRecd", at(10, 23)},
                                 {"EbayID", "222"}, {"ShortDescription", "Vase"}});
    const DashboardLists d = loadDashboard(*db, now, 7);
    const auto& ship = d[TodoList::Ship];
    ASSERT_EQ(ship.size(), 2u);
    EXPECT_EQ(ship[0].id, older);
    EXPECT_EQ(ship[0].days, 10); // calendar days, whatever the hour
    EXPECT_EQ(ship[1].id, newer);
    EXPECT_EQ(ship[1].days, 2);
    EXPECT_EQ(ship[1].ebayId, "111");
    EXPECT_EQ(ship[1].title, "Lamp");
    EXPECT_EQ(ship[1].buyer, "a@example.com");
    // cents(1250) is stored as 125000 ten-thousandths and comes back as 12.50.
    EXPECT_EQ(ship[1].salePrice.toFixed(2), "12.50");
    // total counts rows over all lists: each item sits only in Ship, so 2.
    EXPECT_EQ(d.total(), 2);
}

TEST_F(DashboardTest, PaymentWaitFollowsTheDayCount)
{
    // The note is 5 days old with no payment, and the item is inactive.
    insert({{"DateAuctionEnds", at(6)}, {"SalePrice", cents(1000)}, {"DateBuyerContacted", at(5)}, {"Active", 0}});
    // The item is listed while its note is at least the wait in days old. A wait of 0 or 5 lists
    // it (5 ≥ 5); 6 and 30 do not. This agrees with the exactly-7-days case above.
    for (auto [days, listed] : {std::pair{0, 1u}, std::pair{5, 1u}, std::pair{6, 0u}, std::pair{30, 0u}})
        EXPECT_EQ(loadDashboard(*db, now, days)[TodoList::Payment].size(), listed) << days;
    // The caption carries the wait, with "day" in the singular only for 1.
    EXPECT_EQ(todoCaption(TodoList::Payment, 1), "Note sent, no payment after 1 day");
    EXPECT_EQ(todoCaption(TodoList::Payment, 7), "Note sent, no payment after 7 days");
}

TEST_F(DashboardTest, PaymentDaysSettingReadsAndStoresAWholeNumber)
{
    test::TempSettings settings;
    // With no stored value the wait reads as 7.
    EXPECT_EQ(paymentDaysSetting(), 7);
    storePaymentDays(12);
    // The wait is stored as decimal text under keys::PaymentDueDays.
    EXPECT_EQ(readSetting(keys::PaymentDueDays), "12");
    EXPECT_EQ(paymentDaysSetting(), 12);
    // Text that is no number, and then a negative number, both read back as the default 7, not as
    // the last good value 12.
    writeSetting(keys::PaymentDueDays, QStringLiteral("soon"));
    EXPECT_EQ(paymentDaysSetting(), 7);
    writeSetting(keys::PaymentDueDays, QStringLiteral("-3"));
    EXPECT_EQ(paymentDaysSetting(), 7);
}

// Every list and the report read through an index, never a scan of the table.
TEST_F(DashboardTest, ListsAndReportSearchAnIndex)
{
    // The indexes are made first, so the planner can pick them.
    ensureReportIndexes(*db);
    // Runs EXPLAIN QUERY PLAN on the statement and joins column 3, SQLite's detail text, of every
    // plan step, one step per line.
    auto plan = [&](const QString& sql) {
        dbsupport::Statement st(db->handle(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql, QStringLiteral("test"));
        QString all;
        while (st.step())
            all += st.column(3).toString() + QLatin1Char('\n');
        return all;
    };
    // The check is on a substring, so any index whose name starts with ItemsTodo satisfies a list;
    // a full scan of Items fails it.
    for (int l = 0; l < TodoListCount; ++l) {
        const QString p = plan(todoListSql(TodoList(l)));
        EXPECT_TRUE(p.contains(QLatin1String("USING INDEX ItemsTodo"))) << l << ' ' << p.toStdString();
        EXPECT_FALSE(p.contains(QLatin1String("SCAN Items"))) << l << ' ' << p.toStdString();
    }
    // The report's query takes auctions ending from ?1 up to but not including ?2, and not after
    // ?3. "COVERING" means all seven columns are read from ItemsSales without a lookup into the
    // table.
    const QString report = plan(QStringLiteral("SELECT ID, DateAuctionEnds, SalePrice, Reserve, Cost, ShippingCost, "
                                               "InsuranceCost FROM Items WHERE DateAuctionEnds >= ?1 AND "
                                               "DateAuctionEnds < ?2 AND DateAuctionEnds <= ?3"));
    EXPECT_TRUE(report.contains(QLatin1String("USING COVERING INDEX ItemsSales"))) << report.toStdString();
}

// A file of the delivered layout, made before the indexes: the lists work, the indexes are
// added once, and the file still opens and pages as before.
TEST_F(DashboardTest, OlderFileGetsTheIndexesAndKeepsWorking)
{
    // The fixture's database is closed and its file removed, so makeDatabase(false) builds it
    // again. The next check shows the rebuilt file has none of the report indexes.
    db.reset();
    ASSERT_TRUE(QFile::remove(path));
    makeDatabase(false);
    ASSERT_TRUE(db);
    // AND binds tighter than OR, so the filter reads (type = 'index' AND name LIKE 'ItemsTodo%')
    // OR name = 'ItemsSales'.
    auto indexes = [&] {
        dbsupport::Statement st(db->handle(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                             "name LIKE 'ItemsTodo%' OR name = 'ItemsSales' ORDER BY name"),
                                QStringLiteral("test"));
        QStringList names;
        while (st.step())
            names << st.column(0).toString();
        return names;
    };
    EXPECT_TRUE(indexes().isEmpty());
    insert({{"DateAuctionEnds", at(3)}, {"SalePrice", 0}, {"Active", 1}, {"ShortDescription", "Old"}});
    // Loading the dashboard on its own leaves the indexes in place, as the next check shows.
    EXPECT_EQ(loadDashboard(*db, now, 7)[TodoList::Relist].size(), 1u);
    // Sorted to match the query's ORDER BY name.
    QStringList expected = reportIndexNames();
    expected.sort();
    EXPECT_EQ(indexes(), expected);
    ensureReportIndexes(*db); // a second time changes nothing
    EXPECT_EQ(indexes(), expected);
    // The database is reopened shared and upgraded, then read through the general record-set path.
    // The old row must still page there after the indexes were added.
    db.reset();
    DbError error;
    db = Database::open(path, OpenMode::Shared, &error);
    ASSERT_TRUE(db);
    UpgradeItemsSchema(*db);
    auto rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(QStringLiteral("ShortDescription")).toString(), "Old");
}

} // namespace
