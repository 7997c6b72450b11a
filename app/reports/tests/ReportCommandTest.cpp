// `gavwis2 todo` and `gavwis2 report` as whole processes with no display.

#include "CommandProcess.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "DbSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder holding a database in the delivered layout with three
// items. The program binary from GW_PROGRAM_FOLDER then runs against it as a separate process.
class ReportCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("gw2.mdb"));
        gw::DbError e;
        auto db = gw::Database::create(path, &e);
        ASSERT_TRUE(db);
        gw::createItemsTable(*db, false); // the delivered layout, without the report indexes
        const QDateTime now = QDateTime::currentDateTime();
        // Dates count back from the real current time, not a fixed clock, because the child
        // process reads its own clock.
        auto when = [&](int daysAgo) { return now.addDays(-daysAgo).toString(Qt::ISODate); };
        // The title binds to the first placeholder and v fills placeholders 2 to 8 in column
        // order; a null QVariant binds SQL NULL.
        auto add = [&](const QString& title, const QVariantList& v) {
            gw::dbsupport::Statement st(db->handle(),
                                        QStringLiteral("INSERT INTO Items (ShortDescription, DateAuctionEnds, SalePrice, "
                                                       "Cost, DateBuyerContacted, DatePaymentRecd, Active, BuyerEmail) "
                                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                        QStringLiteral("test"));
            st.bind(1, title);
            for (int i = 0; i < v.size(); ++i)
                st.bind(i + 2, v[i]);
            st.step();
        };
        // The note is 19 days old and there is no payment, so this item is in the payment list at
        // the default 7 days but not at 30. It sold for 25.00, stored as 250000 ten-thousandths.
        add(QStringLiteral("Unpaid clock"), {when(20), 250000, 100000, when(19), QVariant(), 0, "x@example.com"});
        // Paid but not shipped, so it goes to Ship; it sold for 10.50.
        add(QStringLiteral("Paid lamp"), {when(40), 105000, 5000, when(39), when(35), 0, "y@example.com"});
        // Active with no bids and ended 3 days ago, so it goes to the relist list; it has no buyer
        // e-mail.
        add(QStringLiteral("No bids"), {when(3), 0, 1000, QVariant(), QVariant(), 1, QVariant()});
    }

    // args is taken by value so --database can be appended. Settings go to a file in the temporary
    // folder.
    gw::test::CommandResult run(QStringList args)
    {
        args << QStringLiteral("--database") << path;
        return gw::test::runWithoutDisplay(QDir(GW_PROGRAM_FOLDER).filePath(QStringLiteral("gavwis2")), args,
                                           dir.filePath(QStringLiteral("settings.ini")));
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(ReportCommandTest, TodoListsWhatNeedsDoing)
{
    const auto r = run({QStringLiteral("todo")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Note sent, no payment after 7 days (1)"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Unpaid clock"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Paid, not shipped (1)"))) << r.out.toStdString();
    // Both items with a buyer e-mail also have a note, so the winning-bidder list is empty but
    // still printed with (0).
    EXPECT_TRUE(r.out.contains(QLatin1String("Ended with no sale (relist with Duplicate Auction) (1)")));
    EXPECT_TRUE(r.out.contains(QLatin1String("Ended with a buyer e-mail, no winning-bidder note (0)")));

    // With a 30-day wait the 19-day-old note no longer qualifies.
    const auto later = run({QStringLiteral("todo"), QStringLiteral("--days"), QStringLiteral("30")});
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_TRUE(later.out.contains(QLatin1String("Note sent, no payment after 30 days (0)"))) << later.out.toStdString();
}

TEST_F(ReportCommandTest, ReportPrintsAndWritesCsv)
{
    const QString csv = dir.filePath(QStringLiteral("sales.csv"));
    // No --from or --to is given, yet both sales, 20 and 40 days back, show up in the output.
    const auto r = run({QStringLiteral("report"), QStringLiteral("--by"), QStringLiteral("week"), QStringLiteral("--csv"), csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QLatin1String("Sales by week"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("35.50"))) << r.out.toStdString(); // 25.00 + 10.50 revenue
    EXPECT_TRUE(r.out.contains(QLatin1String("Paid lamp")));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("Period,From,To,"));
    EXPECT_TRUE(text.contains("\r\nTotal,")) << text.constData();
    // The CSV writes the total as 35.5 with no trailing zero, while the printed text shows 35.50.
    EXPECT_TRUE(text.contains(",35.5,")) << text.constData();
}

TEST_F(ReportCommandTest, BadOptionsAreUsageErrors)
{
    // These cover an unreadable date, an unknown period, a reversed range, --csv with no path, a
    // stray word, and a negative and a non-numeric day count. Each must end with exit code 2 and a
    // message on stderr.
    const QStringList bad[] = {
        {"report", "--from", "yesterday"}, {"report", "--by", "year"}, {"report", "--from", "2026-02-01", "--to", "2026-01-01"},
        {"report", "--csv"}, {"report", "surplus"}, {"todo", "--days", "-1"}, {"todo", "--days", "many"},
    };
    for (const QStringList& args : bad) {
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString() << ' ' << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
    }
    // This call goes around run() so --database is given only once. A database file that does not
    // exist ends with 1, a code apart from the usage errors.
    const auto missing = gw::test::runWithoutDisplay(QDir(GW_PROGRAM_FOLDER).filePath(QStringLiteral("gavwis2")),
                                                     {QStringLiteral("todo"), QStringLiteral("--database"),
                                                      dir.filePath(QStringLiteral("none.mdb"))},
                                                     dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(missing.exitCode, 1);
}

TEST_F(ReportCommandTest, EmptyRangeSaysSo)
{
    // The range lies long before any stored auction, so the report prints only its empty message.
    const auto r = run({QStringLiteral("report"), QStringLiteral("--from"), QStringLiteral("2001-01-01"),
                        QStringLiteral("--to"), QStringLiteral("2001-12-31")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "No auction ended in that time.\n");
}

} // namespace
