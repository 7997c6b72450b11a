// The records after the status commands: exactly the values read, matched by item number
// only, all of a page in one transaction, quotes stored as typed, and the messages shown.

#include "ItemDbFixture.h"
#include "MarketCommands.h"
#include "MarketFixture.h"
#include "StatusUpdate.h"

#include "DateValue.h"
#include "Money.h"
#include "ScriptedPrompt.h"

#include <QDir>

#include <sqlite3.h>

namespace gw::market {
namespace {

using gw::test::fixturePage;

// Adds five numbered items with BuyerEmail "before", one item without a number whose BuyerEmail is
// "keep", and a second item numbered 1001, so tests can tell matching by number from matching by
// ID.
class StatusDb : public gw::test::ItemDbFixture {
protected:
    void SetUp() override
    {
        ItemDbFixture::SetUp();
        for (const char* n : {"1001", "1002", "1003", "1004", "1005"})
            ids[n] = addItem(QStringLiteral("Item %1").arg(n), {{"EbayID", n}, {"BuyerEmail", "before"}});
        blankId = addItem("No number yet", {{"BuyerEmail", "keep"}});
        twinId = addItem("Same number twice", {{"EbayID", "1001"}});
    }

    QVariant field(qint64 id, const char* column)
    {
        auto rs = db->openRecordSet(QStringLiteral("SELECT * FROM Items WHERE ID = ?"), {id});
        rs->moveFirst();
        return rs->value(QLatin1String(column));
    }
    QString money(qint64 id, const char* column) { return field(id, column).value<Money>().toString(); }

    // Builds the context that every status run takes: this database and folder, a bias of 300
    // minutes, the given fetch callback, a fixed now for comparing LastChecked, and openPage set
    // so the written page goes to the prompts' browser log.
    StatusContext context(std::function<QString(const QString&, int)> fetch)
    {
        StatusContext ctx;
        ctx.db = db.get();
        ctx.programDir = dir.path();
        ctx.biasMinutes = 300;
        ctx.fetch = std::move(fetch);
        ctx.now = QDateTime(QDate(2026, 3, 6), QTime(9, 30, 15));
        ctx.openPage = true;
        return ctx;
    }

    gw::test::TempSettings settingsFile;
    // Gives scripted answers for message boxes and records every message and every page opened in
    // a browser.
    gw::test::ScriptedPrompt prompts;
    QHash<QString, qint64> ids;
    qint64 blankId = 0, twinId = 0;
};

TEST_F(StatusDb, ItemPageWritesExactValues)
{
    QStringList asked;
    // Records each kind and address the fetch is asked for, and returns the running page.
    const auto ctx = context([&](const QString& a, int kind) {
        asked << QStringLiteral("%1 %2").arg(kind).arg(a);
        return fixturePage("item_running.htm");
    });
    // The number arrives with spaces; the address asked for ends in the trimmed 1001 appended to
    // the prefix.
    const ItemStatusResult r = runItemStatus(ctx, "http://item.ebay.example/view?item=", " 1001 ", ids["1001"]);
    EXPECT_EQ(asked, QStringList{"4 http://item.ebay.example/view?item=1001"});
    ASSERT_TRUE(r.updated);
    EXPECT_EQ(r.recordsChanged, 2); // both records carrying the number
    // Both records numbered 1001 get the same values, the twin as well as the one passed by ID.
    for (const qint64 id : {ids["1001"], twinId}) {
        EXPECT_EQ(money(id, "LastPrice"), "1234.5");
        EXPECT_EQ(field(id, "LastChecked").toDateTime(), ctx.now);
        // Compared with the CLI test at bias 0, the start of 22:22:11 becomes 17:22:11 here, so
        // the 300 bias minutes are subtracted; the end of 2:30 on the 13th moves back across
        // midnight to 21:30 on the 12th.
        EXPECT_EQ(field(id, "DateAuctionStarted").toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(17, 22, 11)));
        EXPECT_EQ(field(id, "DateAuctionEnds").toDateTime(), QDateTime(QDate(2026, 3, 12), QTime(21, 30)));
        // The category keeps the page's &amp; entity.
        EXPECT_EQ(field(id, "Category").toString(), "Pottery &amp; Glass");
        EXPECT_EQ(money(id, "SalePrice"), "0"); // still running
    }
    // Records with other numbers are left alone.
    EXPECT_EQ(money(ids["1002"], "LastPrice"), "0");
    EXPECT_TRUE(field(blankId, "LastChecked").isNull());
    // The page as fetched, with CR LF, and shown.
    EXPECT_EQ(gw::test::readBytes(dir.filePath("temp.htm")), "\xEF\xBB\xBF" + (fixturePage("item_running.htm") + "\r\n").toUtf8());
    EXPECT_EQ(prompts.browserOpenings(), QStringList{dir.filePath("temp.htm")});
}

TEST_F(StatusDb, ClosedPageSetsSalePriceAndKeepsQuotes)
{
    const auto ctx = context([](const QString&, int) { return fixturePage("item_closed.htm"); });
    // A closed page writes the final price into both SalePrice and LastPrice; the category keeps
    // its quotes and apostrophe, with nothing doubled.
    ASSERT_TRUE(runItemStatus(ctx, "x=", "1002", ids["1002"]).updated);
    EXPECT_EQ(money(ids["1002"], "SalePrice"), "12.5");
    EXPECT_EQ(money(ids["1002"], "LastPrice"), "12.5");
    EXPECT_EQ(field(ids["1002"], "Category").toString(), "Kitchen \"Old\" Ware's");
    // The closed page changes nothing in record 1001.
    EXPECT_EQ(money(ids["1001"], "SalePrice"), "0");
}

TEST_F(StatusDb, InvalidItemWithAnEmptyNumberTouchesOnlyTheCurrentRecord)
{
    const auto ctx = context([](const QString&, int) { return fixturePage("item_invalid.htm"); });
    // Another record with an empty number, which a match on the number would also reach.
    const qint64 other = addItem("Another without number");
    const ItemStatusResult r = runItemStatus(ctx, "x=", "", blankId);
    ASSERT_TRUE(r.updated);
    EXPECT_EQ(r.recordsChanged, 1);
    // An invalid page resets the end to the zero date at noon and the sale price to zero.
    EXPECT_EQ(field(blankId, "DateAuctionEnds").toDateTime(), QDateTime(zeroDate(), QTime(12, 0)));
    EXPECT_EQ(money(blankId, "SalePrice"), "0");
    EXPECT_TRUE(field(blankId, "LastChecked").isValid());
    // Only the record passed by ID changes; other records with an empty number are untouched.
    EXPECT_TRUE(field(other, "LastChecked").isNull());
    EXPECT_TRUE(field(other, "DateAuctionEnds").isNull());

    // With no current record either, nothing is written.
    const ItemStatusResult none = runItemStatus(ctx, "x=", "", std::nullopt);
    EXPECT_EQ(none.recordsChanged, 0);
    EXPECT_TRUE(field(other, "LastChecked").isNull());
}

TEST_F(StatusDb, GonePageIsTreatedAsInvalid)
{
    // Starts with a LastPrice of 5, so the reset to 0 is visible.
    const qint64 gone = addItem("Gone", {{"EbayID", "1006"}, {"LastPrice", "5"}});
    const auto ctx = context([](const QString&, int) { return fixturePage("item_gone.htm"); });
    // A gone page gets the invalid-page treatment: zero price and a zero start date at noon.
    ASSERT_TRUE(runItemStatus(ctx, "x=", "1006", gone).updated);
    EXPECT_EQ(money(gone, "LastPrice"), "0");
    EXPECT_EQ(field(gone, "DateAuctionStarted").toDateTime(), QDateTime(zeroDate(), QTime(12, 0)));
    EXPECT_TRUE(field(blankId, "LastChecked").isNull());
}

TEST_F(StatusDb, UnreadablePageUpdatesNothingAndSaysSo)
{
    const auto ctx = context([](const QString&, int) { return fixturePage("login.htm"); });
    // The message must begin with this text and carry this title; the rest of it is checked below.
    prompts.expectMessageStartingWith("Type mismatch error matching: \r\n\r\n", "Type Mismatch Error",
                                      PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    const ItemStatusResult r = runItemStatus(ctx, "x=", "1001", ids["1001"]);
    EXPECT_FALSE(r.updated);
    EXPECT_TRUE(field(ids["1001"], "LastChecked").isNull());
    ASSERT_FALSE(prompts.messageTexts().isEmpty());
    const QString text = prompts.messageTexts().last();
    // The help text follows an ellipsis after the quoted part of the page.
    EXPECT_TRUE(text.contains("...\r\n\r\nAll of your Autofill fields did not get filled in correctly.  This usually "
                              "occurs when an eBay change occurs.  Please see our website at "
                              "http://www.ravenmoor.example/ for a possible status on the situation.  "));
    // The page is still written and shown.
    EXPECT_TRUE(QFile::exists(dir.filePath("temp.htm")));
    EXPECT_EQ(prompts.browserOpenings().size(), 1);
}

TEST_F(StatusDb, OverflowGivesTheStandardBox)
{
    QString page = fixturePage("item_running.htm");
    // Replacing the bid count 12 with 99999 makes reading the page overflow; the standard error
    // box appears with the Gavelwise source, and LastChecked stays null.
    page.replace("<font size=2>12</font>", "<font size=2>99999</font>");
    const auto ctx = context([&](const QString&, int) { return page; });
    prompts.expectStandardError(6, "Gavelwise");
    EXPECT_FALSE(runItemStatus(ctx, "x=", "1001", ids["1001"]).updated);
    EXPECT_TRUE(field(ids["1001"], "LastChecked").isNull());
}

TEST_F(StatusDb, EmptyPageEndsSilently)
{
    // An empty page means nothing came back: no file, no browser and no message.
    const auto ctx = context([](const QString&, int) { return QString(); });
    const ItemStatusResult r = runItemStatus(ctx, "x=", "1001", ids["1001"]);
    // fetched stays false, which tells an empty page apart from an unreadable one.
    EXPECT_FALSE(r.fetched);
    EXPECT_FALSE(QFile::exists(dir.filePath("temp.htm")));
    EXPECT_TRUE(prompts.browserOpenings().isEmpty());
}

TEST_F(StatusDb, FetchFailureGivesTheStandardBox)
{
    // The fetch throws CommandError; its code and source reach the standard error box, and no
    // record is updated.
    const auto ctx = context([](const QString&, int) -> QString { throw CommandError{12029, "WebClient", "no"}; });
    prompts.expectStandardError(12029, "WebClient");
    EXPECT_FALSE(runItemStatus(ctx, "x=", "1001", ids["1001"]).updated);
}

TEST_F(StatusDb, SellersListUpdatesMatchingRecords)
{
    QString asked;
    const auto ctx = context([&](const QString& a, int kind) {
        // The report asks for the sellers-list kind of page, not the item kind.
        EXPECT_EQ(kind, SellersListKind);
        asked = a;
        return fixturePage("sellers_list.htm");
    });
    ReportInput in{"seller7", "p&w", "http://reports.ebay.example/x?MfcISAPICommand=ViewListedItemsWithEmails&userid=",
                   false, "3"};
    const ReportResult r = runAllOpenReport(ctx, in, {});
    // The & in the password is encoded as %26, so it cannot start a new query parameter.
    EXPECT_EQ(asked, "http://reports.ebay.example/x?MfcISAPICommand=ViewListedItemsWithEmails&userid=seller7"
                     "&since=-1&sort=2&requested=seller7&pass=p%26w");
    ASSERT_EQ(r.stop, ReportStop::None);
    EXPECT_EQ(r.recordsChanged, 5); // 1001 twice, 1002, 1003, 1004; 1005 is after the blank row

    for (const qint64 id : {ids["1001"], twinId}) {
        // The bidder, the sale and last prices, both dates and LastChecked are written to both
        // 1001 records.
        EXPECT_EQ(field(id, "BuyerEmail").toString(), "o'brien@mail.example");
        EXPECT_EQ(money(id, "SalePrice"), "1234.5");
        EXPECT_EQ(money(id, "LastPrice"), "1234.5");
        EXPECT_EQ(field(id, "DateAuctionStarted").toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        EXPECT_EQ(field(id, "DateAuctionEnds").toDateTime(), QDateTime(QDate(2026, 3, 8), QTime(13, 0)));
        EXPECT_EQ(field(id, "LastChecked").toDateTime(), ctx.now);
    }
    EXPECT_EQ(field(ids["1002"], "BuyerEmail").toString(), "before"); // no "(*)"
    EXPECT_EQ(money(ids["1002"], "SalePrice"), "0");
    // An unmarked row still updates LastPrice, here to 12.5, while BuyerEmail and SalePrice stay
    // as they were.
    EXPECT_EQ(money(ids["1002"], "LastPrice"), "12.5");
    EXPECT_EQ(money(ids["1003"], "LastPrice"), "7");
    // Stored exactly as in the page; the quotes and SQL text are data.
    EXPECT_EQ(field(ids["1004"], "BuyerEmail").toString(), "\"quoted\"' OR 1=1 --");
    EXPECT_EQ(money(ids["1004"], "SalePrice"), "2000.25");
    // 1005 comes after the blank row, so it is never read.
    EXPECT_TRUE(field(ids["1005"], "LastChecked").isNull());
    // The record without a number is not matched by the blank row.
    EXPECT_EQ(field(blankId, "BuyerEmail").toString(), "keep");
    EXPECT_EQ(prompts.browserOpenings(), QStringList{dir.filePath("temp.htm")});
}

TEST_F(StatusDb, ReportAddressWithPastDays)
{
    // With pastDays true, the days value is sent as since=4; false sends since=-1 whatever the
    // days field holds.
    ReportInput in{"seller7", "pw", "http://r.example/?ViewListedItemsWithEmails&userid=", true, "4"};
    EXPECT_EQ(reportAddress(in), "http://r.example/?ViewListedItemsWithEmails&userid=seller7&since=4&sort=2"
                                 "&requested=seller7&pass=pw");
    // Characters that would end the value or the address are escaped.
    in = {"a&b c", "x#y", "http://r.example/?WithEmails&userid=", false, "4"};
    // & becomes %26, a space %20 and # %23, in both userid and requested.
    EXPECT_EQ(reportAddress(in), "http://r.example/?WithEmails&userid=a%26b%20c&since=-1&sort=2"
                                 "&requested=a%26b%20c&pass=x%23y");
}

TEST_F(StatusDb, ReportMessagesForMissingSettings)
{
    int fetches = 0, options = 0;
    // Counts fetches, so the test can show that neither stop reaches the network.
    const auto ctx = context([&](const QString&, int) {
        ++fetches;
        return QString();
    });
    prompts.expectMessage("Your eBay/Email address is required before viewing this report. Please supply on the "
                          "Options panel under the Automated Entry tab.",
                          "Missing Information", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    // A seller ID of only spaces counts as missing: the message is shown, the options callback
    // runs, and the run stops with NoSellerId.
    EXPECT_EQ(runAllOpenReport(ctx, {"  ", "pw", "x WithEmails", false, "1"}, [&] { ++options; }).stop,
              ReportStop::NoSellerId);
    prompts.expectMessage("Version 2.1.4 and later requires an update to the Web Page Location for eBay Sellers "
                          "Report.  You have not updated that setting on the Options panel.  Please go there now and "
                          "read about how to update this setting.",
                          "Outdated Web Page Location", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    // A report address without WithEmails stops with OutdatedAddress after its message and the
    // options callback.
    EXPECT_EQ(runAllOpenReport(ctx, {"seller7", "pw", "http://r.example/?ViewListedItems&userid=", false, "1"},
                               [&] { ++options; })
                  .stop,
              ReportStop::OutdatedAddress);
    EXPECT_EQ(options, 2);
    // Both stops happen before any fetch.
    EXPECT_EQ(fetches, 0);
}

TEST_F(StatusDb, UnreadableListsUpdateNothing)
{
    ReportInput in{"seller7", "pw", "http://r.example/?WithEmails&userid=", false, "1"};
    {
        const auto ctx = context([](const QString&, int) { return fixturePage("login.htm"); });
        // A login page in place of the list stops as Unreadable, with its own message.
        prompts.expectMessageStartingWith("The page that came back is not the list of your auctions",
                                          "Ebay's All Open Item Report", PromptIcon::Warning, PromptButtons::Ok,
                                          PromptAnswer::Ok);
        EXPECT_EQ(runAllOpenReport(ctx, in, {}).stop, ReportStop::Unreadable);
    }
    {
        QString page = fixturePage("sellers_list.htm");
        // A date the parser cannot read also stops the report as Unreadable, this time through the
        // standard error box.
        page.replace("Mar-10-26 09:15:00 PST", "whenever");
        const auto ctx = context([&](const QString&, int) { return page; });
        prompts.expectStandardError(13, "Gavelwise");
        EXPECT_EQ(runAllOpenReport(ctx, in, {}).stop, ReportStop::Unreadable);
    }
    // Neither unreadable page changes the records.
    EXPECT_TRUE(field(ids["1001"], "LastChecked").isNull());
    EXPECT_EQ(field(ids["1001"], "BuyerEmail").toString(), "before");
    EXPECT_EQ(prompts.browserOpenings().size(), 2); // each page still shown
}

TEST_F(StatusDb, AFailingRowRollsBackTheWholeReport)
{
    // A write the database refuses fails its row; the rows before it stay as they were.
    ASSERT_EQ(sqlite3_exec(db->handle(),
                           "CREATE TRIGGER refuse BEFORE UPDATE OF BuyerEmail ON Items WHEN NEW.BuyerEmail = 'boom' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Two rows are applied directly, without fetching: first 1002 with an amount of 50000 units,
    // then 1003 marked sold with the refused bidder.
    std::vector<SellerRow> rows(2);
    rows[0].itemNumber = "1002";
    rows[0].amount = Money::fromUnits(50000);
    rows[1].itemNumber = "1003";
    rows[1].sold = true;
    rows[1].bidder = "boom";
    // The trigger's abort comes out of applySellersList as a DbException.
    EXPECT_THROW(applySellersList(*db, rows, QDateTime::currentDateTime()), DbException);
    // 1002 was written before the failing row, yet its LastPrice is still 0, so the whole list
    // runs in one transaction that the failure rolls back.
    EXPECT_EQ(money(ids["1002"], "LastPrice"), "0");
    EXPECT_EQ(field(ids["1003"], "BuyerEmail").toString(), "before");
}

} // namespace
} // namespace gw::market
