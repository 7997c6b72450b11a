// A note from the main window's current item: composed from the stored record, sent to a
// real SMTP server, and the record dated in the database.

#include "ItemBrowser.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"
#include "MainWindowFixture.h"
#include "MainWindowNotes.h"
#include "NoteWindow.h"
#include "RecordSet.h"
#include "SmtpPeer.h"

#include "ScriptedPrompt.h"
#include "core/OptionsPanel.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <utility>
#include <vector>

namespace gw::test {
namespace {

const bool controlPathSet = useControlsFrom(GW_PROGRAM_FOLDER);

class MainWindowNotes : public PromptTest {
protected:
    void SetUp() override
    {
        // Resets every program value, so settings from an earlier test cannot leak into this one.
        values() = ProgramValues();
        values().ProgramDir = dir.path();
        db = createItemDatabase(dir.filePath("gw2.mdb"));
        ASSERT_TRUE(db);
        addItemRow(*db, {{"ShortDescription", "Brass lamp"},
                         {"EbayID", "777"},
                         {"BuyerEmail", "buyer@example.net"},
                         {"SalePrice", "10"},
                         {"ShippingCost", "2.5"}});
        values().ItemDatabase = db.get();
        browser = std::make_unique<ItemBrowser>(*db);
        window = std::make_unique<ItemsWindow>(*browser);
        // Each request to open the options panel is recorded as a tab and a modal flag instead of
        // showing a panel.
        setOptionsPanelOpener([this](OptionsTab tab, bool modal) { optionsOpened.push_back({tab, modal}); });
        window->load();
        // Loading and selecting the All view makes the single item current; the tests rely on
        // CurrentEbayId being 777.
        window->selectView(ItemView::All);
    }
    // The opener and the global ItemDatabase pointer are cleared before the database is freed, so
    // nothing keeps a pointer to the freed objects.
    void TearDown() override
    {
        if (NoteWindow* w = NoteWindow::current()) {
            w->close();
            // Runs the deferred delete that closing the window queued, so the next test starts
            // without a current note window.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        setOptionsPanelOpener(nullptr);
        window.reset();
        browser.reset();
        values().ItemDatabase = nullptr;
        db.reset();
    }
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<ItemBrowser> browser;
    std::unique_ptr<ItemsWindow> window;
    std::vector<std::pair<OptionsTab, bool>> optionsOpened;
};

// A SalePrice of 10 plus a ShippingCost of 2.5 gives the $12.50 total. The send is asynchronous,
// so the test polls for up to 15 s. Only DateBuyerContacted is dated; DatePaymentRecd stays null.
TEST_F(MainWindowNotes, WinningNoteFromTheCurrentItemIsSentAndDatesTheRecord)
{
    SmtpPeer peer({});
    values().RemoteSMTPHost = "127.0.0.1";
    values().RemoteSMTPPort = peer.portText();
    writeSetting(keys::SendFrom, "seller@example.com");
    ASSERT_EQ(values().CurrentEbayId, QStringLiteral("777"));
    NoteWindow* w = runNoteForCurrentItem(*window, NoteKind::WinningConfirmation);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QLineEdit*>("txtSubject")->text(), "eBay Item: 777 - Confirmation of winning bid.");
    EXPECT_TRUE(w->findChild<QTextEdit*>("rtbNote")->toPlainText().contains("   Total: $12.50\n"));
    w->send();
    QElapsedTimer t;
    t.start();
    while (w->isSending() && t.elapsed() < 15000)
        QTest::qWait(20);
    QTest::qWait(50);
    EXPECT_EQ(w->status(), "Message sent...");
    ASSERT_EQ(peer.messages(1).size(), 1u);
    auto rs = db->openRecordSet("SELECT * FROM Items WHERE ID = ?", {values().CurrentItemId});
    rs->moveFirst();
    EXPECT_TRUE(rs->value("DateBuyerContacted").toDateTime().isValid());
    EXPECT_TRUE(rs->value("DatePaymentRecd").isNull());
}

// A host of a single space counts as missing. No window opens, and the Connections tab is
// requested non-modal, which is recorded as false in the pair's second member.
TEST_F(MainWindowNotes, MissingMailHostOpensTheOptionsPanel)
{
    values().RemoteSMTPHost = " ";
    values().RemoteSMTPPort = "25";
    prompts.expectMessage("No Remote SMTP Host specified. Please provide in options panel under ISP Properties tab.",
                          "Missing Information", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(runNoteForCurrentItem(*window, NoteKind::DidntMakeReserve), nullptr);
    ASSERT_EQ(optionsOpened.size(), 1u);
    EXPECT_EQ(optionsOpened[0].first, OptionsTab::Connections);
    EXPECT_FALSE(optionsOpened[0].second);
}

} // namespace
} // namespace gw::test
