// The end-of-auction and clean-up windows offscreen, over a real item database and the main
// window: fields by index, currency display, the key filter, command enablement, the save on
// closing, feedback from a local web server, and the clean-up against a local FTP server.

#include "CleanupWindow.h"
#include "EndAuctionWindow.h"
#include "EndFeedback.h"
#include "FtpPeer.h"
#include "FtpWindow.h"
#include "NoteWindow.h"
#include "SmtpPeer.h"
#include "WebServer.h"

#include "ItemBrowser.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"
#include "MainWindowFixture.h"
#include "RecordSet.h"

#include "ScriptedPrompt.h"
#include "core/DateText.h"
#include "core/OptionsPanel.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

#include <sqlite3.h>

namespace gw::test {
namespace {

class EndWindows : public PromptTest {
protected:
    void SetUp() override
    {
        // values() holds program-wide settings, so assigning a default ProgramValues clears
        // anything an earlier test set before this test fills in its own.
        values() = ProgramValues();
        values().ProgramDir = dir.path();
        // The database sits in the temporary directory that became ProgramDir; the feedback and
        // clean-up tests later look for temp.htm and logormsm.gif in that same directory.
        db = createItemDatabase(dir.filePath("gw2.mdb"));
        ASSERT_TRUE(db);
        // Two small picture files on disk let the clean-up tests check whether the local erase
        // removed them or left them.
        for (const QString& name : {QString("one.jpg"), QString("two.jpg")}) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("picture");
        }
        // The single item row: sale price 10 and shipping 2.5 later show as $10.00 and $2.50, and
        // the pictures go in slots 1 and 3, which the first test finds again in PictureFiles.
        addItemRow(*db, {{"ShortDescription", "Brass lamp"},
                         {"EbayID", "777"},
                         {"SalePrice", "10"},
                         {"ShippingCost", "2.5"},
                         {"DatePaymentRecd", QDateTime(QDate(2026, 3, 4), QTime(10, 0))},
                         {"Picture1Path", dir.filePath("one.jpg")},
                         {"Picture3Path", dir.filePath("two.jpg")}});
        // The database is published through the program values as well as handed to the browser;
        // TearDown clears this pointer before the database is destroyed.
        values().ItemDatabase = db.get();
        browser = std::make_unique<ItemBrowser>(*db);
        window = std::make_unique<ItemsWindow>(*browser);
        // Instead of showing the options panel, record each requested tab so a test can check
        // which one would have opened.
        setOptionsPanelOpener([this](OptionsTab tab, bool) { optionsOpened.push_back(tab); });
        // After this call, triggering the main window's mnuEnded and mnuCleanup commands opens the
        // end-of-auction and clean-up windows that the tests use.
        connectEndAuctionCommands(*window);
        window->load();
        window->selectView(ItemView::All);
        // With one row and the All view selected, the current item is that row; its id is kept so
        // stored() still reads this row after the current item moves.
        id = values().CurrentItemId;
    }
    void TearDown() override
    {
        // Any end-of-auction or clean-up window still open is closed here, so its closing work,
        // such as the save, runs while the database still exists.
        for (QWidget* w : {static_cast<QWidget*>(EndAuctionWindow::current()),
                           static_cast<QWidget*>(CleanupWindow::current())})
            if (w)
                w->close();
        // The FTP window is deleted outright instead of closed, so no transfer state outlives the
        // test.
        if (FtpWindow* f = FtpWindow::current())
            delete f;
        // Widgets released with deleteLater are destroyed now, before the main window, browser and
        // database they may still use are torn down in reverse order of creation.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setOptionsPanelOpener(nullptr);
        window.reset();
        browser.reset();
        values().ItemDatabase = nullptr;
        db.reset();
    }
    // Reads one column of the fixture row through a fresh record set, so a test sees what reached
    // the database rather than what a window shows.
    QVariant stored(const char* column)
    {
        auto rs = db->openRecordSet("SELECT * FROM Items WHERE ID = ?", {qint64(id)});
        rs->moveFirst();
        return rs->value(column);
    }
    // Triggers the main window's command and returns whichever end-of-auction window became
    // current, or nullptr if none opened.
    EndAuctionWindow* openEnd()
    {
        window->command("mnuEnded")->trigger();
        return EndAuctionWindow::current();
    }
    // Every field shares the object name txtFields and carries an Index property; the field is
    // looked up by that number, and nullptr comes back when no field has it.
    QLineEdit* line(EndAuctionWindow* w, int index)
    {
        for (QLineEdit* e : w->findChildren<QLineEdit*>("txtFields"))
            if (e->property("Index").toInt() == index)
                return e;
        return nullptr;
    }
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<ItemBrowser> browser;
    std::unique_ptr<ItemsWindow> window;
    // Options tabs that were requested, in the order they were requested.
    std::vector<OptionsTab> optionsOpened;
    int id = 0;
};

TEST_F(EndWindows, OpensOnTheCurrentItemWithFieldsByIndexAndCurrency)
{
    ASSERT_TRUE(window->command("mnuEnded")->isEnabled());
    ASSERT_TRUE(window->command("mnuCleanup")->isEnabled());
    EndAuctionWindow* w = openEnd();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "frmEndingAuction");
    EXPECT_EQ(w->windowTitle(), "Ending an Auction");
    EXPECT_EQ(w->itemId(), id);
    // Eighteen line edits share the txtFields name; the list covers only QLineEdit, so the notes
    // box with the same name is not counted.
    EXPECT_EQ(w->findChildren<QLineEdit*>("txtFields").size(), 18);
    EXPECT_EQ(line(w, 11)->text(), "$10.00");
    EXPECT_EQ(line(w, 28)->text(), "$2.50");
    // InsuranceCost was never stored, so its money field shows zero as $0.00 rather than staying
    // blank.
    EXPECT_EQ(line(w, 29)->text(), "$0.00");
    // The payment date is shown as month/day/year with a twelve-hour clock and seconds.
    EXPECT_EQ(line(w, 25)->text(), "3/4/2026 10:00:00 AM");
    EXPECT_EQ(line(w, 16)->maxLength(), 80);
    EXPECT_EQ(line(w, 22)->maxLength(), 2);
    EXPECT_EQ(values().PictureFiles[1], dir.filePath("one.jpg"));
    EXPECT_EQ(values().PictureFiles[3], dir.filePath("two.jpg"));
}

TEST_F(EndWindows, BuyerEmailEnablesEveryNoteAndFeedbackCommand)
{
    EndAuctionWindow* w = openEnd();
    const QStringList names = {"mnuNotifyWinner", "mnuPaymentReceived", "mnuItemShipped", "mnuDidntMakeReserve",
                               "mnuFeedbackLeave", "mnuFeedbackView", "NotifyWinner", "DidntMakeReserve",
                               "PaymentReceived", "ItemShipped", "FeedbackLeave", "FeedbackView"};
    auto states = [&] {
        QList<bool> on;
        for (const QString& n : names) {
            QAction* a = w->findChild<QAction*>(n);
            EXPECT_NE(a, nullptr) << n.toStdString();
            on << (a && a->isEnabled());
        }
        return on;
    };
    // With no buyer address every note and feedback command, menu entry and toolbar action alike,
    // starts disabled.
    EXPECT_EQ(states(), QList<bool>(names.size(), false));
    line(w, 16)->setFocus();
    // A blank alone does not count as an address, so the commands stay off; the first real
    // character turns all twelve on.
    QTest::keyClicks(line(w, 16), " ");
    EXPECT_EQ(states(), QList<bool>(names.size(), false));
    QTest::keyClicks(line(w, 16), "b");
    EXPECT_EQ(states(), QList<bool>(names.size(), true));
    EXPECT_TRUE(w->findChild<QAction*>("Close")->isEnabled());
    // AutoFill stays disabled whatever the address field holds.
    EXPECT_FALSE(w->findChild<QAction*>("AutoFill")->isEnabled());
}

TEST_F(EndWindows, KeyFilterCurrencyOnLeavingAndNowButtons)
{
    EndAuctionWindow* w = openEnd();
    QLineEdit* ship = line(w, 28);
    ship->clear();
    ship->setFocus();
    // The key filter drops letters and the minus sign: "$1a-2.5x" keeps $, 1, 2, . and 5, giving
    // "$12.5".
    QTest::keyClicks(ship, "$1a-2.5x");
    EXPECT_EQ(ship->text(), "$12.5");
    // Leaving the field formats it as money, so 12.5 becomes $12.50, and an emptied price becomes
    // $0.00.
    emit ship->editingFinished();
    EXPECT_EQ(ship->text(), "$12.50");
    QLineEdit* price = line(w, 11);
    price->clear();
    emit price->editingFinished();
    EXPECT_EQ(price->text(), "$0.00");
    // The lower bound is taken one second early, and its milliseconds are dropped below, because
    // the button writes a time with whole seconds only.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    w->findChild<QPushButton*>("cmdNow15")->click();
    const auto set = parseGeneralDate(line(w, 15)->text());
    ASSERT_TRUE(set);
    EXPECT_GE(*set, before.addMSecs(-before.time().msec()));
    for (const char* name : {"cmdNow25", "cmdNow26"})
        EXPECT_NE(w->findChild<QPushButton*>(name), nullptr) << name;
}

TEST_F(EndWindows, ClosingSavesNullDatesAndZeroForPastedLetters)
{
    EndAuctionWindow* w = openEnd();
    QLineEdit* paid = line(w, 25);
    paid->setFocus();
    paid->selectAll();
    // Deleting the whole payment date leaves it empty; the responded date gets the word "soon",
    // which is not a date.
    QTest::keyClick(paid, Qt::Key_Delete);
    QLineEdit* responded = line(w, 15);
    responded->setFocus();
    QTest::keyClicks(responded, "soon");
    QLineEdit* insurance = line(w, 29);
    insurance->setFocus();
    insurance->selectAll();
    QApplication::clipboard()->setText("abc");
    // Pasting skips the key filter, so the insurance field really holds letters, as the assertion
    // confirms.
    insurance->paste();
    ASSERT_EQ(insurance->text(), "abc");
    QTest::keyClicks(line(w, 16), "b@x.example");
    w->findChild<QPlainTextEdit*>("txtFields")->setPlainText("paid by cheque");
    // mnuExit closes the window, and closing saves: an empty or unreadable date is stored as null,
    // the letters in a money field as zero, and untouched fields keep their values.
    w->findChild<QAction*>("mnuExit")->trigger();
    EXPECT_TRUE(stored("DatePaymentRecd").isNull());
    EXPECT_TRUE(stored("DateBuyerResponded").isNull());
    EXPECT_EQ(stored("InsuranceCost").value<Money>(), Money());
    EXPECT_EQ(stored("BuyerEmail").toString(), "b@x.example");
    EXPECT_EQ(stored("TransNotes").toString(), "paid by cheque");
    EXPECT_EQ(stored("SalePrice").value<Money>(), *Money::parse("10"));
}

TEST_F(EndWindows, LeaveFeedbackFetchesFillsTicksAndViewOpensTheBuyersPage)
{
    QTemporaryDir web;
    ASSERT_TRUE(QFile::copy(QString(GW_END_FIXTURES) + "/leave_form.htm", web.filePath("leave.htm")));
    WebServer server(web.path());
    ASSERT_GT(server.port, 0);
    // With this setting true the leave-feedback form is fetched from the web server each time
    // rather than reused.
    writeSetting(keys::RetrieveEveryTime, "True");
    values().EbayLeaveFeedback = server.url("leave.htm");
    values().EbayViewFeedback = "http://feedback.example/view?userid=";
    values().UserEmail = "seller7";
    values().Feedback = "Great buyer's payment";
    EndAuctionWindow* w = openEnd();
    // The trailing blank is part of the typed address; the filled form keeps it, but the view
    // address below does not.
    QTest::keyClicks(line(w, 16), "buyer@x.example ");
    w->findChild<QAction*>("FeedbackLeave")->trigger();
    EXPECT_TRUE(w->feedbackComplete()->isChecked());
    // The filled-in form is written to temp.htm in the program directory and then opened in the
    // browser, which is the first recorded opening.
    QFile temp(dir.filePath("temp.htm"));
    ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(temp.readAll());
    EXPECT_TRUE(page.contains("name=\"otheruserid\" size=\"40\"  value='buyer@x.example '>"));
    EXPECT_TRUE(page.contains("name=\"itemno\" size=\"40\"  value='777'>"));
    // The apostrophe in the feedback text is written into the form as &#39; so it cannot end the
    // single-quoted value early.
    EXPECT_TRUE(page.contains("value='Great buyer&#39;s payment'>"));
    w->findChild<QAction*>("FeedbackView")->trigger();
    // Viewing feedback opens the view address with the buyer address appended, with its trailing
    // blank gone.
    EXPECT_EQ(prompts.browserOpenings(),
              (QStringList{dir.filePath("temp.htm"), "http://feedback.example/view?userid=buyer@x.example"}));
    w->close();
    // The ticked feedback-complete box reaches the database only when the window is closed and
    // saves.
    EXPECT_TRUE(stored("FeedbackComplete").toBool());
}

TEST_F(EndWindows, CleanupChoicesAreRememberedAndAllUntickedJustCloses)
{
    window->command("mnuCleanup")->trigger();
    CleanupWindow* c = CleanupWindow::current();
    ASSERT_NE(c, nullptr);
    // The clean-up title carries a trailing blank.
    EXPECT_EQ(c->windowTitle(), "Cleanup ");
    EXPECT_TRUE(c->eraseLocal()->isChecked() && c->eraseWeb()->isChecked() && c->leaveFeedback()->isChecked());
    // Each click writes its choice to the settings at once, as "0" once unticked, which is why the
    // next opening of the window remembers it.
    for (QCheckBox* b : {c->eraseLocal(), c->eraseWeb(), c->leaveFeedback()})
        b->click();
    EXPECT_EQ(readSetting(keys::EraseHDImgs), "0");
    EXPECT_EQ(readSetting(keys::EraseWebImgs), "0");
    EXPECT_EQ(readSetting(keys::LeaveFeedbackNow), "0");
    // QPointer turns null once the window is deleted, so with nothing ticked OK only closes the
    // window: the picture file stays and no end-of-auction window opens.
    QPointer<CleanupWindow> guard(c);
    c->findChild<QPushButton*>("cmdOk")->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(QFile::exists(dir.filePath("one.jpg")));
    EXPECT_EQ(EndAuctionWindow::current(), nullptr);
    window->command("mnuCleanup")->trigger();
    EXPECT_FALSE(CleanupWindow::current()->eraseWeb()->isChecked());
}

TEST_F(EndWindows, MissingFtpHostStopsBeforeWebAndFeedback)
{
    // Local erasing is turned off so the run goes straight to the web erase, which needs a remote
    // host.
    writeSetting(keys::EraseHDImgs, "0");
    values().RemoteHost = "";
    values().RemotePort = "21";
    window->command("mnuCleanup")->trigger();
    prompts.expectMessage(
        "A Remote Host must be specified on the options screen before sending messages. Message not sent.",
        "Missing Information", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    // runChosen carries out the ticked steps directly; the warning about the missing host is
    // answered and the options panel is asked for its Connections tab.
    CleanupWindow::current()->runChosen();
    ASSERT_NE(CleanupWindow::current(), nullptr); // stays open
    EXPECT_EQ(optionsOpened, std::vector<OptionsTab>{OptionsTab::Connections});
    // No end-of-auction window opens, as the run stops before the feedback step.
    EXPECT_EQ(EndAuctionWindow::current(), nullptr);
}

TEST_F(EndWindows, CleanupErasesLocallyWithTheLogoFirstAndOnTheWebHost)
{
    FtpPeer peer;
    ASSERT_GT(peer.port(), 0);
    // The peer's login directory is www, so with relative uploads into pics/ the remote pictures
    // live in www/pics under its root.
    QDir().mkpath(peer.root() + "/www/pics");
    for (const char* name : {"one.jpg", "two.jpg", "media.gif"}) {
        QFile f(peer.root() + "/www/pics/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ProgramValues& v = values();
    v.RemoteHost = "127.0.0.1";
    v.RemotePort = peer.portText();
    v.FTPUserid = "seller";
    v.FTPPassword = "secret";
    v.ImageLoc = "http://pics.example/";
    v.AuctionDir = "pics/";
    // Relative upload: the auction directory is taken from the login directory rather than from
    // the server root.
    v.UploadRelative = true;
    // Feedback is turned off so the clean-up only erases locally and on the web host.
    writeSetting(keys::LeaveFeedbackNow, "0");
    // An earlier media upload left slot 4 filled: the clean-up must not remove it.
    v.PictureFiles[4] = "C:\\Media\\media.gif";
    QStringList logos;
    // The existing logo hook is kept, wrapped so each logo shown is recorded, and restored right
    // after the click so later tests see the original.
    const auto keep = cleanupHooks().showLogo;
    cleanupHooks().showLogo = [&](const QString& logo) {
        logos << logo;
        // Whenever the logo is shown at least one picture is still on disk, so the logo comes
        // before the local erase finishes.
        EXPECT_TRUE(QFile::exists(dir.filePath("one.jpg")) || QFile::exists(dir.filePath("two.jpg")));
        if (keep)
            keep(logo);
    };
    window->command("mnuCleanup")->trigger();
    CleanupWindow::current()->findChild<QPushButton*>("cmdOk")->click();
    cleanupHooks().showLogo = keep;
    // The logo is shown twice, once for each of the item's two pictures.
    EXPECT_EQ(logos, QStringList(2, dir.filePath("logormsm.gif")));
    EXPECT_FALSE(QFile::exists(dir.filePath("one.jpg")));
    EXPECT_FALSE(QFile::exists(dir.filePath("two.jpg")));
    FtpWindow* ftp = FtpWindow::current();
    ASSERT_NE(ftp, nullptr);
    QElapsedTimer t;
    t.start();
    // The FTP transfer runs in its own window; the loop waits up to 30 seconds for it to stop and
    // enable its close button.
    while ((ftp->isRunning() || !ftp->closeButton()->isEnabled()) && t.elapsed() < 30000)
        QTest::qWait(20);
    // Only the file named in slot 4 remains, so the web erase removed just the item's own
    // pictures.
    EXPECT_EQ(peer.files("www/pics"), QStringList{"media.gif"});
    EXPECT_TRUE(prompts.messageTexts().isEmpty());
}

} // namespace
} // namespace gw::test

namespace gw::test {
namespace {

TEST_F(EndWindows, NotifyWinnerSavesOpensTheNoteWindowAndTheSentNoteDatesTheField)
{
    // A local SMTP server with default options takes the note this test sends.
    SmtpPeer peer({});
    values().RemoteSMTPHost = "127.0.0.1";
    values().RemoteSMTPPort = peer.portText();
    writeSetting(keys::SendFrom, "seller@example.com");
    EndAuctionWindow* w = openEnd();
    QTest::keyClicks(line(w, 16), "b@x.example");
    // Insurance is cleared so the total below adds only 10 and 2.5, giving $12.50.
    line(w, 29)->clear();
    w->findChild<QAction*>("NotifyWinner")->trigger();
    NoteWindow* note = NoteWindow::current();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->windowTitle(), "High Bidder Notification");
    EXPECT_EQ(note->windowModality(), Qt::NonModal);
    EXPECT_TRUE(note->findChild<QAction*>("SpellCheck")->isEnabled());
    EXPECT_EQ(note->findChild<QLineEdit*>("txtTo")->text(), "b@x.example");
    EXPECT_TRUE(note->findChild<QTextEdit*>("rtbNote")->toPlainText().contains("   Total: $12.50\n"));
    // Before composing, the emptied insurance field was formatted back to $0.00.
    EXPECT_EQ(line(w, 29)->text(), "$0.00");
    EXPECT_EQ(stored("BuyerEmail").toString(), "b@x.example"); // saved before composing
    note->send();
    QElapsedTimer t;
    t.start();
    // Sending runs in the background; the test waits up to 15 seconds for it to end and then a
    // little more so the sent note can update the end-of-auction window.
    while (note->isSending() && t.elapsed() < 15000)
        QTest::qWait(20);
    QTest::qWait(50);
    ASSERT_EQ(peer.messages(1).size(), 1u);
    // Field 14 gets the date the note went out, and the same date is stored as DateBuyerContacted.
    EXPECT_TRUE(parseGeneralDate(line(w, 14)->text()).has_value()) << line(w, 14)->text().toStdString();
    EXPECT_TRUE(stored("DateBuyerContacted").toDateTime().isValid());
    note->close();
}

TEST_F(EndWindows, ItemShippedNeedsThePaymentClearedDateThenOpensTheCleanupWhenClosed)
{
    values().RemoteSMTPHost = "127.0.0.1";
    // No SMTP server is started, as this test never sends a note.
    values().RemoteSMTPPort = "25";
    EndAuctionWindow* w = openEnd();
    QTest::keyClicks(line(w, 16), "b@x.example");
    // Shipping needs the date-payment-cleared field, field 26; without it the warning appears, no
    // note window opens and focus moves to that field.
    prompts.expectMessage("The date payment cleared field must be filled in before shipping.", "Missing Information",
                          PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    w->findChild<QAction*>("mnuItemShipped")->trigger();
    EXPECT_EQ(NoteWindow::current(), nullptr);
    EXPECT_EQ(w->focusWidget(), line(w, 26));
    // The Now button fills field 26, after which the toolbar's ItemShipped action opens the note.
    w->findChild<QPushButton*>("cmdNow26")->click();
    w->findChild<QAction*>("ItemShipped")->trigger();
    NoteWindow* note = NoteWindow::current();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->windowTitle(), "Item Shipped Notification");
    EXPECT_EQ(CleanupWindow::current(), nullptr);
    note->close();
    // The clean-up window opens only after the note window is closed and its deferred deletion has
    // run.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(CleanupWindow::current(), nullptr);
}

TEST_F(EndWindows, AnotherCurrentItemIsShownAfterTheEditsOfTheFirstAreSaved)
{
    // A second item with its own buyer address is added straight through a record set, and the
    // view is reselected so the window includes the new row.
    auto rs = db->openRecordSet("Select * from Items Order by ID");
    rs->addNew();
    rs->setValue("ShortDescription", "Copper kettle");
    rs->setValue("EbayID", "888");
    rs->setValue("BuyerEmail", "k@x.example");
    rs->update();
    window->selectView(ItemView::All);
    window->moveFirst();
    EndAuctionWindow* w = openEnd();
    // The buyer name, field 17, is edited on the first item before the current item moves.
    QTest::keyClicks(line(w, 17), "Pat");
    const int first = id;
    window->moveLast();
    ASSERT_NE(values().CurrentItemId, first);
    // Showing the new current item first saves the pending edits to the item it was showing.
    w->showCurrentItem();
    EXPECT_EQ(w->itemId(), values().CurrentItemId);
    EXPECT_EQ(line(w, 16)->text(), "k@x.example");
    // FeedbackView is enabled because the second item already has a buyer address.
    EXPECT_TRUE(w->findChild<QAction*>("FeedbackView")->isEnabled());
    EXPECT_EQ(stored("BuyerName").toString(), "Pat"); // `id` is still the first item
}

} // namespace
} // namespace gw::test

namespace gw::test {
namespace {

TEST_F(EndWindows, CleanupFeedbackGoesToTheStoredBuyerAndCancelDoesNothing)
{
    // The buyer address is written straight into the database, so it differs from anything typed
    // in a window.
    db->execute("UPDATE Items SET BuyerEmail = 'stored@x.example' WHERE ID = ?", {qint64(id)});
    QTemporaryDir web;
    ASSERT_TRUE(QFile::copy(QString(GW_END_FIXTURES) + "/leave_form.htm", web.filePath("leave.htm")));
    WebServer server(web.path());
    ASSERT_GT(server.port, 0);
    writeSetting(keys::RetrieveEveryTime, "True");
    // Both erases are off, leaving only the feedback step, which is ticked by default.
    writeSetting(keys::EraseHDImgs, "0");
    writeSetting(keys::EraseWebImgs, "0");
    values().EbayLeaveFeedback = server.url("leave.htm");

    window->command("mnuCleanup")->trigger();
    // Cancel closes the window without any step: no form is fetched, so temp.htm does not exist.
    CleanupWindow::current()->findChild<QPushButton*>("cmdCancel")->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CleanupWindow::current(), nullptr);
    EXPECT_FALSE(QFile::exists(dir.filePath("temp.htm")));
    EXPECT_EQ(EndAuctionWindow::current(), nullptr);

    // The end-of-auction window shows an edited, unsaved address; the main window's clean-up
    // leaves feedback for the buyer of the stored record.
    EndAuctionWindow* w = openEnd();
    line(w, 16)->selectAll();
    QTest::keyClicks(line(w, 16), "typed@x.example");
    window->command("mnuCleanup")->trigger();
    // The clean-up takes the buyer from the stored record, not from the unsaved address typed in
    // the open window.
    EXPECT_EQ(cleanupBuyerId(), "stored@x.example");
    CleanupWindow::current()->findChild<QPushButton*>("cmdOk")->click();
    QFile temp(dir.filePath("temp.htm"));
    ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(temp.readAll()).contains("value='stored@x.example'>"));
    // Leaving feedback from the clean-up also ticks feedback-complete in the open end-of-auction
    // window.
    EXPECT_TRUE(w->feedbackComplete()->isChecked());
    EXPECT_TRUE(QFile::exists(dir.filePath("one.jpg")));
}

} // namespace
} // namespace gw::test

namespace gw::test {
namespace {

TEST_F(EndWindows, ASaveFailureIsShownInTheStandardErrorBoxAndTheRestIsSaved)
{
    // The SQLite trigger aborts any update that sets DatePaymentRecd to null, so clearing that
    // field makes its save fail.
    ASSERT_EQ(sqlite3_exec(db->handle(),
                           "CREATE TRIGGER refuse BEFORE UPDATE OF DatePaymentRecd ON Items "
                           "WHEN NEW.DatePaymentRecd IS NULL BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EndAuctionWindow* w = openEnd();
    line(w, 25)->setFocus();
    line(w, 25)->selectAll();
    QTest::keyClick(line(w, 25), Qt::Key_Delete);
    QTest::keyClicks(line(w, 17), "Pat");
    // The failed save shows the standard error box, titled Error with text starting "Error # " and
    // no icon.
    prompts.expectMessageStartingWith("Error # ", "Error", PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    w->close();
    // The refused date keeps its old value, while the buyer name, saved by the same close, still
    // reaches the database.
    EXPECT_TRUE(stored("DatePaymentRecd").toDateTime().isValid());
    EXPECT_EQ(stored("BuyerName").toString(), "Pat");
}

} // namespace
} // namespace gw::test
