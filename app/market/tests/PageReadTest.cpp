// Reading item pages and sellers lists: every marker, the four currencies, thousands
// separators, the time-zone shift, bidders, invalid items, and pages without the markers.

#include "ItemPage.h"
#include "MarketFixture.h"
#include "PageText.h"
#include "SellersList.h"

#include "DateValue.h"

namespace gw::market {
namespace {

using gw::test::fixturePage;

// Builds expected times in UTC, so the results never depend on the machine's zone. Seconds default
// to 0.
QDateTime at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

TEST(PageText, AmountsAndLeadingNumbers)
{
    // Amounts are counted in ten-thousandths, so "1,234.50" gives 1234.5 × 10000 = 12345000.
    // Commas are skipped and reading stops at the first character that cannot continue the number:
    // "12.5.7" stops at the second dot, giving 125000. "3.14159" rounds to 31416, "0.00005" rounds
    // up to 1, and text with no number gives 0.
    const struct {
        const char* text;
        qint64 units;
    } cases[] = {{"1,234.50</b>", 12345000}, {"  12.5", 125000},   {"7.00<", 70000},      {"abc", 0},
                 {"", 0},                     {"3.14159", 31416},  {"-2.5x", -25000},     {"1,000,000", 10000000000},
                 {"12.5.7", 125000},          {"0.00005", 1},      {"99999999999999999999", 9000000000000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(readAmount(QString::fromUtf8(c.text)).units(), c.units) << c.text;
}

// Three date forms are accepted: month-day-two-digit-year, month day four-digit-year, and numeric
// with AM/PM. "99" reads as 1999 and "26" as 2026, and a trailing space is allowed. Feb 30, free
// text and empty text give nullopt.
TEST(PageText, PageDates)
{
    EXPECT_EQ(readPageDate("Mar-05-26 14:22:11"), at(2026, 3, 5, 14, 22, 11));
    EXPECT_EQ(readPageDate("Mar 05 2026 14:22:11"), at(2026, 3, 5, 14, 22, 11));
    EXPECT_EQ(readPageDate("Dec-31-99 23:59:59 "), at(1999, 12, 31, 23, 59, 59));
    EXPECT_EQ(readPageDate("3/5/2026 2:22:11 PM"), at(2026, 3, 5, 14, 22, 11));
    EXPECT_EQ(readPageDate("Feb-30-26 10:00:00"), std::nullopt);
    EXPECT_EQ(readPageDate("Sometime soon"), std::nullopt);
    EXPECT_EQ(readPageDate(""), std::nullopt);
}

// The shift is 480 minus the bias, in minutes: bias 300 adds 180 (14:00 becomes 17:00), and bias
// -330 adds 810, crossing midnight to 03:30. Bias 600 takes off 120 minutes. On a clock-change
// date, 1:30 plus 180 minutes is still 4:30 because the values are UTC.
TEST(PageText, ShiftFromPacific)
{
    // Wall-clock values: a daylight-saving change of the machine's zone never moves them.
    EXPECT_EQ(shiftFromPacific(at(2026, 3, 8, 1, 30), 300).time(), QTime(4, 30));
    const QDateTime t = at(2026, 3, 5, 14, 0);
    EXPECT_EQ(shiftFromPacific(t, 480), t);
    EXPECT_EQ(shiftFromPacific(t, 300), at(2026, 3, 5, 17, 0));  // Eastern: three hours later
    EXPECT_EQ(shiftFromPacific(t, -330), at(2026, 3, 6, 3, 30)); // India: 13.5 hours
    EXPECT_EQ(shiftFromPacific(t, 600), at(2026, 3, 5, 12, 0));  // Hawaii: earlier
}

TEST(ItemPageRead, RunningPage)
{
    // With bias 300 the page times move 180 minutes later: the start printed as Mar-05 14:22:11 is
    // expected at 17:22:11. The category keeps its entity text.
    const ItemPageRead r = readItemPage(fixturePage("item_running.htm"), "1001", 300);
    ASSERT_EQ(r.status, ReadStatus::Ok) << r.remaining.left(80).toStdString();
    EXPECT_FALSE(r.closed);
    EXPECT_FALSE(r.invalid);
    EXPECT_EQ(r.itemNumber, "1001");
    EXPECT_EQ(r.title, "Hand-Painted Vase");
    EXPECT_EQ(r.category, "Pottery &amp; Glass");
    EXPECT_EQ(r.amount.toString(), "1234.5");
    EXPECT_EQ(r.bids, 12);
    EXPECT_EQ(r.start, at(2026, 3, 5, 17, 22, 11)); // shifted
    EXPECT_EQ(r.end, at(2026, 3, 12, 21, 30, 0));
    EXPECT_EQ(r.bidder, "o'brien");
}

TEST(ItemPageRead, CurrenciesClosedAndBidders)
{
    const struct {
        const char* page;
        const char* number;
        const char* amount;
        int bids;
        bool closed;
        const char* bidder;
        const char* category;
    } cases[] = {
        {"item_closed.htm", "1002", "12.5", 3, true, "sheila", "Kitchen \"Old\" Ware's"},
        {"item_pound.htm", "1003", "7", 0, false, "No Bids", "Tea"},
        {"item_gbp.htm", "1004", "2000.25", 1, false, "jug_fan", "Pottery &amp; Glass"},
        {"item_dutch.htm", "1005", "3", 7, false, "7 Dutch bids.", "Pottery &amp; Glass"},
    };
    for (const auto& c : cases) {
        // Bias 480 leaves the times unshifted, so every fixture's start must match its printed
        // 14:22:11. A page with no bids gives the bidder "No Bids", and the last case gives a
        // bid-count text in place of a bidder.
        const ItemPageRead r = readItemPage(fixturePage(c.page), c.number, 480);
        ASSERT_EQ(r.status, ReadStatus::Ok) << c.page;
        EXPECT_EQ(r.itemNumber, c.number) << c.page;
        EXPECT_EQ(r.amount.toString(), c.amount) << c.page;
        EXPECT_EQ(r.bids, c.bids) << c.page;
        EXPECT_EQ(r.closed, c.closed) << c.page;
        EXPECT_EQ(r.bidder, c.bidder) << c.page;
        EXPECT_EQ(r.category, c.category) << c.page;
        EXPECT_EQ(r.start, at(2026, 3, 5, 14, 22, 11)) << c.page; // bias 480: no shift
    }
}

TEST(ItemPageRead, InvalidForms)
{
    // Invalid items are expected at noon on zeroDate even with bias 300, so they get no shift.
    // Compare the bad-time test below, where zeroDate is shifted.
    const QDateTime noon(zeroDate(), QTime(12, 0), Qt::UTC);
    for (const char* page : {"item_invalid.htm", "item_gone.htm"}) {
        const ItemPageRead r = readItemPage(fixturePage(page), "1006", 300);
        EXPECT_EQ(r.status, ReadStatus::Ok) << page;
        EXPECT_TRUE(r.invalid) << page;
        EXPECT_EQ(r.itemNumber, "1006") << page;
        EXPECT_EQ(r.amount.units(), 0) << page;
        EXPECT_EQ(r.start, noon) << page;
        EXPECT_EQ(r.end, noon) << page;
        EXPECT_TRUE(r.category.isEmpty()) << page;
    }
    // The quoted-number form names another item: the page is read as a normal one, and it
    // lacks the markers.
    const ItemPageRead other = readItemPage(fixturePage("item_gone.htm"), "2000", 300);
    EXPECT_FALSE(other.invalid);
    EXPECT_EQ(other.status, ReadStatus::TypeMismatch);
}

TEST(ItemPageRead, MissingMarkersAndBadCounts)
{
    // A page with no item markers gives TypeMismatch and keeps the unread text in remaining.
    const ItemPageRead login = readItemPage(fixturePage("login.htm"), "1001", 480);
    EXPECT_EQ(login.status, ReadStatus::TypeMismatch);
    EXPECT_FALSE(login.remaining.isEmpty());

    // Each marker removed in turn: reading stops there, never with partial success.
    const QString page = fixturePage("item_running.htm");
    // Replacing any single marker with "XX" must give TypeMismatch and never a partly filled
    // success.
    for (const char* marker : {"<TITLE>eBay item ", "><a href", "<td width=\"36%\"", "# of bids</font></td>",
                               "<td width=\"40%\"><b>", "Started", "Ends</font>", "High bid", "<td width=\"89%\">"}) {
        QString broken = page;
        broken.replace(QString::fromUtf8(marker), QStringLiteral("XX"));
        EXPECT_EQ(readItemPage(broken, "1001", 480).status, ReadStatus::TypeMismatch) << marker;
    }
    QString noCurrency = page;
    // Swapping the "$" before the price for "EUR " must fail, because the price reader does not
    // accept this prefix.
    noCurrency.replace(QStringLiteral("%\"><b>$"), QStringLiteral("%\"><b>EUR "));
    EXPECT_EQ(readItemPage(noCurrency, "1001", 480).status, ReadStatus::TypeMismatch);

    QString words = page;
    words.replace(QStringLiteral("<font size=2>12</font>"), QStringLiteral("<font size=2>many</font>"));
    const ItemPageRead mismatch = readItemPage(words, "1001", 480);
    // remaining starts where conversion failed, here at "many</font>".
    EXPECT_EQ(mismatch.status, ReadStatus::TypeMismatch);
    EXPECT_TRUE(mismatch.remaining.startsWith("many</font>"));

    QString huge = page;
    huge.replace(QStringLiteral("<font size=2>12</font>"), QStringLiteral("<font size=2>40000</font>"));
    // A bid count of 40000 is past what the reader accepts, so the result is Overflow rather than
    // a mismatch.
    EXPECT_EQ(readItemPage(huge, "1001", 480).status, ReadStatus::Overflow);
}

TEST(ItemPageRead, BadTimeTextGivesZeroDateShifted)
{
    QString page = fixturePage("item_running.htm");
    // Unreadable time text becomes midnight on zeroDate, then is shifted by 480 - 420 = 60
    // minutes, giving 01:00.
    page.replace(QStringLiteral("Mar-05-26 14:22:11 PST"), QStringLiteral("soon PST"));
    const ItemPageRead r = readItemPage(page, "1001", 420);
    ASSERT_EQ(r.status, ReadStatus::Ok);
    EXPECT_EQ(r.start, QDateTime(zeroDate(), QTime(1, 0), Qt::UTC));
}

TEST(SellersListRead, FixtureRows)
{
    // With bias 300, end times move 180 minutes later (13:00 expected) but start times do not. The
    // "(*)" stays in the title and the bidder comes from the mailto address. Row 3's bidder, with
    // quotes and SQL-like text, is kept verbatim. Row 5 has a blank item number.
    const SellersListRead r = readSellersList(fixturePage("sellers_list.htm"), 300);
    ASSERT_EQ(r.status, SellersListRead::Status::Ok);
    ASSERT_EQ(r.rows.size(), 7u);
    const SellerRow& a = r.rows[0];
    EXPECT_EQ(a.itemNumber, "1001");
    EXPECT_EQ(a.title, "Hand-Painted Vase (*)");
    EXPECT_TRUE(a.sold);
    EXPECT_EQ(a.bidder, "o'brien@mail.example");
    EXPECT_EQ(a.amount.toString(), "1234.5");
    EXPECT_EQ(a.start, at(2026, 3, 1, 10, 0)); // start times are not shifted
    EXPECT_EQ(a.end, at(2026, 3, 8, 13, 0));   // end times are

    EXPECT_EQ(r.rows[1].bidder, "No Bids");
    EXPECT_EQ(r.rows[1].amount.toString(), "12.5");
    EXPECT_FALSE(r.rows[1].sold);
    EXPECT_EQ(r.rows[2].bidder, "jane@mail.example");
    EXPECT_EQ(r.rows[2].amount.toString(), "7");
    EXPECT_EQ(r.rows[3].bidder, "\"quoted\"' OR 1=1 --");
    EXPECT_EQ(r.rows[3].amount.toString(), "2000.25");
    EXPECT_TRUE(r.rows[3].sold);
    EXPECT_TRUE(r.rows[5].itemNumber.trimmed().isEmpty());
    EXPECT_EQ(r.rows[6].itemNumber, "1005");
}

TEST(SellersListRead, RowLimitAndEnds)
{
    // The 5001 generated rows are cut at MaxSellerRows. The last kept item is 105000 = 100000 +
    // 5000, so 5000 rows are kept.
    const SellersListRead big = readSellersList(gw::test::bigSellersList(5001), 480);
    ASSERT_EQ(big.status, SellersListRead::Status::Ok);
    ASSERT_EQ(big.rows.size(), size_t(MaxSellerRows));
    EXPECT_EQ(big.rows.back().itemNumber, "105000");
    EXPECT_EQ(big.rows.back().bidder, "bidder105000@mail.example");

    // Line-feed-only line ends read the same.
    QString lf = gw::test::bigSellersList(3);
    // Rows split on LF alone as well as on CR LF.
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(readSellersList(lf, 480).rows.size(), 3u);

    // Both a page without the list and an empty page give NoList rather than an empty Ok.
    EXPECT_EQ(readSellersList(fixturePage("login.htm"), 480).status, SellersListRead::Status::NoList);
    EXPECT_EQ(readSellersList(QString(), 480).status, SellersListRead::Status::NoList);
}

TEST(SellersListRead, BadTimeReadsNothing)
{
    QString page = fixturePage("sellers_list.htm");
    // One unreadable end time makes the whole read fail with BadTime: badRow reports row 2 and no
    // rows are returned, not even the good ones before it.
    page.replace(QStringLiteral("Mar-09-26 11:30:00 PST"), QStringLiteral("next week"));
    const SellersListRead r = readSellersList(page, 480);
    EXPECT_EQ(r.status, SellersListRead::Status::BadTime);
    EXPECT_EQ(r.badRow, 2);
    EXPECT_TRUE(r.rows.empty());
}

} // namespace
} // namespace gw::market
