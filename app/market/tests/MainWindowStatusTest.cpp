// The main window's start-auction and status commands against pages served on 127.0.0.1:
// menu entries enabled through the hooks, records and fields updated, check marks, the
// record position kept by the report, and the messages.

#include "ItemBrowser.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"
#include "LocalHttpServer.h"
#include "MainWindowFixture.h"
#include "MainWindowListing.h"
#include "MainWindowStatus.h"
#include "MarketFetchCommands.h"
#include "MarketFixture.h"

#include "AdStudio.h"
#include "FetchPage.h"
#include "ItemDatabase.h"
#include "Money.h"
#include "RecordSet.h"
#include "ScriptedPrompt.h"
#include "core/OptionsPanel.h"
#include "core/ProgramValues.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>

#include <vector>

namespace gw::test {
namespace {

const bool controlPathSet = [] {
    useControlsFrom(GW_PROGRAM_FOLDER);
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(v);
    return true;
}();

class MainWindowStatus : public PromptTest {
protected:
    void SetUp() override
    {
        // Item pages are served under item/<EbayID>: 1001 gets a running-item page and 1003 a
        // sign-in page, while 1002 and 1004 get no page at all. Python's http.server ignores the
        // query string, so the report address below still serves the "list" file.
        QDir(site.path()).mkpath("item");
        QFile::copy(GW_STATUS_FIXTURES "/item_running.htm", site.filePath("item/1001"));
        QFile::copy(GW_STATUS_FIXTURES "/login.htm", site.filePath("item/1003"));
        QFile::copy(GW_STATUS_FIXTURES "/sellers_list.htm", site.filePath("list"));
        QFile::copy(GW_STATUS_FIXTURES "/start_form.htm", site.filePath("sell"));
        // Every address set below is built from base(), so the server must have reported its port
        // first. A port of 0 means python3 did not start or never printed "port N" within about
        // ten seconds.
        server = std::make_unique<LocalHttpServer>(site.path());
        ASSERT_GT(server->port(), 0);

        // Values are reset in each test so no setting leaks from one test into the next. A bias of
        // 480 is the one the page reader treats as no shift, so page times are stored as printed.
        values() = ProgramValues();
        values().ProgramDir = dir.path();
        values().LocalTimeZone.biasMinutes = 480;
        values().EbayListing = server->base() + "item/";
        values().EbaySellerReport = server->base() + "list?ViewListedItemsWithEmails&userid=";
        values().EbayStartPage = server->base() + "sell";
        values().UserEmail = "seller7";
        values().eBayPassword = "pw";
        values().Location = "Springfield";
        ASSERT_TRUE(QFile::copy(GW_LISTING_DATA "/standard.adt", dir.filePath("standard.adt")));
        db = createItemDatabase(dir.filePath("gw2.mdb"));
        ASSERT_TRUE(db);
        // The tests address records by ID and expect IDs 1 to 4 to match item numbers 1001 to
        // 1004, in this order of insertion.
        for (const char* n : {"1001", "1002", "1003", "1004"})
            db->execute("INSERT INTO Items (EbayID, ShortDescription, Description, ImageLocation) VALUES (?, ?, ?, ?)",
                        {QString::fromLatin1(n), QStringLiteral("Lamp %1").arg(n), "Shiny", "Left"});
        // The program reaches the database through values(), so it is set before the browser and
        // window are built. TearDown clears it before the database is destroyed.
        values().ItemDatabase = db.get();
        browser = std::make_unique<ItemBrowser>(*db);
        window = std::make_unique<ItemsWindow>(*browser);
        // Both command sets are connected before load(), so the enabling hooks already see the
        // first record once the view is chosen.
        connectListingCommands(*window);
        connectStatusCommands(*window);
        window->load();
        // The All view shows all four items with record 1 (item 1001) current, which is the item
        // that mnuEbayList fetches in the first test.
        window->selectView(ItemView::All);
    }
    void TearDown() override
    {
        // Teardown runs in reverse of construction: the window holds the browser and the browser
        // holds the database. The installed fetch and the AdStudio instance are cleared first, so
        // nothing from them outlives the window.
        installWindowFetch({});
        AdStudio::destroyInstance();
        window.reset();
        browser.reset();
        values().ItemDatabase = nullptr;
        db.reset();
    }
    // Gives an empty string when the field is missing or is not a line edit, so a wrong widget
    // makes the comparison fail instead of crashing.
    QString shown(const char* column)
    {
        auto* edit = qobject_cast<QLineEdit*>(window->fieldWidget(QLatin1String(column)));
        return edit ? edit->text() : QString();
    }
    // Reads the record straight from the database rather than through the window. Money values go
    // through Money::toString, so prices compare as text such as "1234.5".
    QString stored(int id, const char* column)
    {
        auto rs = db->openRecordSet("SELECT * FROM Items WHERE ID = ?", {id});
        rs->moveFirst();
        const QVariant v = rs->value(QLatin1String(column));
        return v.typeId() == qMetaTypeId<Money>() ? v.value<Money>().toString() : v.toString();
    }
    bool checked(const char* name) { return window->command(name)->isChecked(); }

    QTemporaryDir dir, site;
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<Database> db;
    std::unique_ptr<ItemBrowser> browser;
    std::unique_ptr<ItemsWindow> window;
};

TEST_F(MainWindowStatus, ListingForItemUpdatesRecordAndFields)
{
    // Item 1001's page sets price 1234.5 and the category, both in the record and in the shown
    // field. The category keeps its entity text "&amp;". Record 2 stays at 0. Only the triggered
    // status command gets the check mark, and the result is written to temp.htm in ProgramDir and
    // opened once.
    ASSERT_TRUE(window->command("mnuEbayList")->isEnabled());
    window->command("mnuEbayList")->trigger();
    EXPECT_EQ(stored(1, "LastPrice"), "1234.5");
    EXPECT_EQ(stored(1, "Category"), "Pottery &amp; Glass");
    EXPECT_EQ(shown("Category"), "Pottery &amp; Glass");
    EXPECT_EQ(stored(2, "LastPrice"), "0");
    EXPECT_TRUE(checked("mnuEbayList"));
    for (const char* other : {"mnuListingLocally", "mnuListingRemotely", "mnuStart", "mnuAllOpenRep"})
        EXPECT_FALSE(checked(other)) << other;
    EXPECT_EQ(prompts.browserOpenings(), QStringList{dir.filePath("temp.htm")});
}

TEST_F(MainWindowStatus, ThroughTheLoadingWindow)
{
    // As the program wires it: every fetch shows the Loading Web Page window.
    connectMarketFetchCommands(*window);
    // Routing each fetch through the Loading Web Page window must give the same record, field and
    // opening as the direct fetch.
    window->command("mnuEbayList")->trigger();
    EXPECT_EQ(stored(1, "LastPrice"), "1234.5");
    EXPECT_EQ(shown("Category"), "Pottery &amp; Glass");
    EXPECT_EQ(prompts.browserOpenings(), QStringList{dir.filePath("temp.htm")});
}

TEST_F(MainWindowStatus, UnreadableItemPageSaysSoAndChangesNothing)
{
    // Moving to the last record and then back one lands on item 1003, whose page is the sign-in
    // page. Reading it gives a type mismatch, shown as a warning, and LastChecked stays empty.
    window->moveLast();
    window->navigate(NavDirection::Previous); // item 1003: a sign-in page comes back
    ASSERT_EQ(window->positionText(), "3");
    prompts.expectMessageStartingWith("Type mismatch error matching: ", "Type Mismatch Error", PromptIcon::Warning,
                                      PromptButtons::Ok, PromptAnswer::Ok);
    window->command("mnuEbayList")->trigger();
    EXPECT_TRUE(stored(3, "LastChecked").isEmpty());
    EXPECT_EQ(prompts.browserOpenings().size(), 1);
}

TEST_F(MainWindowStatus, AllOpenReportKeepsThePosition)
{
    // The report updates records 1 and 4 from the sellers list, yet the window must come back to
    // the record it was on: record 2 here, and then the last record.
    window->navigate(NavDirection::Next);
    ASSERT_EQ(window->positionText(), "2");
    window->command("mnuAllOpenRep")->trigger();
    EXPECT_EQ(window->positionText(), "2");
    EXPECT_EQ(shown("EbayID"), "1002");
    // A bidder address containing an apostrophe is stored intact.
    EXPECT_EQ(stored(1, "BuyerEmail"), "o'brien@mail.example");
    EXPECT_EQ(stored(4, "SalePrice"), "2000.25");
    EXPECT_TRUE(checked("mnuAllOpenRep"));
    EXPECT_FALSE(checked("mnuEbayList"));

    window->moveLast();
    window->command("mnuAllOpenRep")->trigger();
    EXPECT_EQ(window->positionText(), "4");
    EXPECT_EQ(shown("EbayID"), "1004");
}

TEST_F(MainWindowStatus, AllOpenReportWithoutSellerIdOpensOptions)
{
    std::vector<OptionsTab> opened;
    // The opener hook records the requested tab instead of showing the panel. It is reset to
    // nullptr at the end so later tests get the default opener.
    setOptionsPanelOpener([&](OptionsTab tab, bool) { opened.push_back(tab); });
    // An id made only of a space counts as missing. The message appears, the Automated Entry tab
    // is requested, and nothing is fetched or opened.
    values().UserEmail = " ";
    prompts.expectMessage("Your eBay/Email address is required before viewing this report. Please supply on the "
                          "Options panel under the Automated Entry tab.",
                          "Missing Information", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    allOpenReportCommand(*window);
    EXPECT_EQ(opened, std::vector<OptionsTab>{OptionsTab::AutomatedEntry});
    EXPECT_TRUE(prompts.browserOpenings().isEmpty());

    // An outdated report address: the tab of the web addresses.
    values().UserEmail = "seller7";
    // With this report address the outdated-location warning is expected, and the Web Page
    // Locations tab is requested after the earlier Automated Entry one.
    values().EbaySellerReport = "http://reports.example/old?userid=";
    prompts.expectMessageStartingWith("Version 2.1.4 and later requires an update", "Outdated Web Page Location",
                                      PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    allOpenReportCommand(*window);
    EXPECT_EQ(opened, (std::vector<OptionsTab>{OptionsTab::AutomatedEntry, OptionsTab::WebPageLocations}));
    setOptionsPanelOpener(nullptr);
}

TEST_F(MainWindowStatus, AllOpenReportWithoutACurrentItem)
{
    // Once every item is active, the Inactive view holds no items, so there is no current record.
    // The report stops with the message before fetching, and no record is touched.
    db->execute("UPDATE Items SET Active = 1");
    window->selectView(ItemView::Inactive); // no items in this view
    ASSERT_FALSE(browser->hasCurrent());
    prompts.expectMessage("There is no current item.  Select a view that has items and then view the report again.",
                          "No Items!", PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    allOpenReportCommand(*window);
    EXPECT_TRUE(prompts.browserOpenings().isEmpty());
    EXPECT_TRUE(stored(1, "LastChecked").isEmpty());
}

TEST_F(MainWindowStatus, StartAuctionScreen)
{
    // The start form served as "sell" is filled from the current record (title "Lamp 1001") and
    // the seller id, then written to temp.htm. The description is escaped inside the textarea, so
    // its leading "<" appears as "&lt;". Start.htm must also exist in ProgramDir afterwards.
    ASSERT_TRUE(window->command("mnuStart")->isEnabled());
    window->command("mnuStart")->trigger();
    const QByteArray page = readBytes(dir.filePath("temp.htm"));
    EXPECT_TRUE(page.contains("name=\"title\" value=\"Lamp 1001\" ")) << page.left(600).toStdString();
    EXPECT_TRUE(page.contains("name=\"userid\" value=\"seller7\" "));
    EXPECT_TRUE(page.contains("<textarea name=\"desc\" cols=\"56\" rows=\"8\">&lt;"));
    EXPECT_TRUE(QFile::exists(dir.filePath("Start.htm")));
    EXPECT_TRUE(checked("mnuStart"));
    EXPECT_EQ(prompts.browserOpenings(), QStringList{dir.filePath("temp.htm")});
}

} // namespace
} // namespace gw::test
