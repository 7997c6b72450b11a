// The main item window offscreen: layout inside the stretch control, commands and their
// states, navigation and auto-repeat, preview limits, links, bars, the description editor,
// field rules wired to the widgets, and the close handler.

#include "ItemBrowser.h"
#include "ItemDbFixture.h"
#include "ItemsWindow.h"
#include "MainWindowFixture.h"
#include "PicturePreview.h"
#include "ScriptedPrompt.h"

#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace gw;

namespace {

// Run by hand as well as by ctest: the control libraries are in the program folder.
const bool controlPathSet = gw::test::useControlsFrom(GW_PROGRAM_FOLDER);

// Each test builds the window offscreen over a fresh database. ProgramDir points at a temporary
// folder that holds the fallback picture. Tests that need another window or browser build their
// own local pair.
class ItemsWindowTest : public gw::test::ItemDbFixture {
protected:
    void SetUp() override
    {
        ItemDbFixture::SetUp();
        values().ProgramDir = dir.path();
        // The fallback picture: any format the reader knows, under its delivered name.
        QImage logo(60, 30, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        // The 60×30 size, and blue at the top left corner, are how later tests recognise the
        // fallback picture.
        ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logormsm.gif")), "PNG"));
    }
    void TearDown() override
    {
        // The window is built on the browser, so it is destroyed first, and both go before the
        // base TearDown.
        window.reset();
        browser.reset();
        ItemDbFixture::TearDown();
    }

    // Adds items in ID order with odd-numbered ones active (open(4) makes items 1 and 3 active),
    // then loads the window and selects the view.
    void open(int items, ItemView view = ItemView::All)
    {
        for (int i = 1; i <= items; ++i)
            addItem(QStringLiteral("Item %1").arg(i), {{QStringLiteral("Active"), i % 2 == 1}});
        browser = std::make_unique<ItemBrowser>(*db);
        window = std::make_unique<ItemsWindow>(*browser);
        window->load();
        window->selectView(view);
    }

    // Returns null when the column's widget is not a line edit, as with the Description text box.
    QLineEdit* edit(const char* column) const
    {
        return qobject_cast<QLineEdit*>(window->fieldWidget(QLatin1String(column)));
    }
    bool enabled(const char* name) const { return window->command(QLatin1String(name))->isEnabled(); }

    gw::test::TempSettings settingsFile;
    gw::test::ScriptedPrompt prompts;
    std::unique_ptr<ItemBrowser> browser;
    std::unique_ptr<ItemsWindow> window;
};

TEST_F(ItemsWindowTest, EveryFieldLivesInOneStretchControlFromTheFactory)
{
    open(2);
    QWidget* stretch = window->stretch();
    EXPECT_STREQ(stretch->metaObject()->className(), "CcvStretchCtrl");
    EXPECT_EQ(window->objectName(), "frmItems");
    {
        // A window over a browser with no selected view still starts with the default title, All
        // checked and Next disabled. The block scope destroys it before the fixture window is
        // checked.
        ItemBrowser noView(*db);
        ItemsWindow fresh(noView);
        EXPECT_EQ(fresh.windowTitle(), "Gavelwise Heritage");
        EXPECT_TRUE(fresh.command("mnuAll")->isChecked());
        EXPECT_FALSE(fresh.command("Next")->isEnabled());
    }
    const char* columns[] = {"ShortDescription", "Description", "Picture1Path", "Picture2Path", "Picture3Path",
                             "Category", "Cost", "Reserve", "MinBid", "EbayID", "Active", "DateAuctionStarted",
                             "DateAuctionEnds", "LastPrice", "LastChecked", "UseCounter", "ImageLocation", "ID"};
    for (const char* c : columns) {
        QWidget* w = window->fieldWidget(QLatin1String(c));
        ASSERT_NE(w, nullptr) << c;
        EXPECT_EQ(w->parentWidget(), stretch) << c;
    }
    const struct {
        const char* column;
        int limit;
    } limits[] = {{"EbayID", 12}, {"ShortDescription", 45}, {"Picture1Path", 100}, {"Cost", 8},
                  {"Reserve", 8}, {"MinBid", 8},            {"Category", 250}};
    for (const auto& l : limits)
        EXPECT_EQ(edit(l.column)->maxLength(), l.limit) << l.column;
    EXPECT_TRUE(edit("ShortDescription")->font().bold());
    for (const char* c : {"Category", "DateAuctionStarted", "DateAuctionEnds", "LastPrice", "LastChecked"})
        EXPECT_TRUE(edit(c)->isReadOnly()) << c;
    for (const char* c : {"DateAuctionStarted", "DateAuctionEnds", "LastPrice", "LastChecked"})
        EXPECT_EQ(edit(c)->toolTip(), "This field will be automatically filled in when you view the listing.");
    EXPECT_EQ(window->statusBar()->toolTip(), "This is the status bar.");
    EXPECT_NE(window->statusBar()->findChild<QLabel*>("Time"), nullptr);

    // The fields scale with the window through the control's ReSize.
    window->show();
    QApplication::processEvents();
    const QRect before = edit("ShortDescription")->geometry();
    window->resize(window->width() * 3 / 2, window->height() * 3 / 2);
    QApplication::processEvents();
    QApplication::processEvents();
    const QRect after = edit("ShortDescription")->geometry();
    EXPECT_GT(after.width(), before.width() * 5 / 4);
    EXPECT_GT(after.left(), 0);
}

TEST_F(ItemsWindowTest, MenusToolbarShortcutsAndDisabledCommandsOfLaterParts)
{
    open(3);
    QStringList keys;
    // "|" stands for a separator, so the joined string records both the order and the grouping.
    for (QAction* a : window->toolBar()->actions())
        keys << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(keys.join(' '), "Options | Add Del First Prev Next Last | SpellCheck Find | Upload Ended | Locally "
                              "Remotely EAdd EList EAll Dashboard Help Exit");
    EXPECT_EQ(window->command("EList")->toolTip(), "Go to Ebay's Auction Listing ");
    EXPECT_FALSE(window->command("Ended")->icon().isNull());
    EXPECT_EQ(window->command("mnuActive")->shortcut(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(window->command("mnuInactive")->shortcut(), QKeySequence("Ctrl+I"));
    EXPECT_EQ(window->command("mnuAll")->shortcut(), QKeySequence("Ctrl+L"));
    EXPECT_EQ(window->command("mnuFind")->shortcut(), QKeySequence("F3"));
    EXPECT_EQ(window->command("mnuFindAgain")->shortcut(), QKeySequence("F4"));
    EXPECT_TRUE(window->command("mnuAll")->isChecked());
    EXPECT_TRUE(window->command("mnuToolbar")->isChecked());
    EXPECT_TRUE(window->command("mnuStatusBar")->isChecked());
    // Commands carried out elsewhere are there but disabled until their hook is set.
    for (const char* name : {"mnuOptions", "Options", "mnuMaint", "mnuSpell", "SpellCheck", "mnuStart", "EAll",
                             "mnuActionsViewCounters", "mnuCleanup", "mnuDashboard", "Dashboard", "mnuSalesReport"})
        EXPECT_FALSE(enabled(name)) << name;
    for (const char* name : {"mnuExit", "mnuAbout", "mnuCalculator", "mnuCalendar", "mnuDuplicate", "Help",
                             "mnuFind", "Find", "mnuFindAgain", "mnuExport", "mnuImport"})
        EXPECT_TRUE(enabled(name)) << name;

    // The Actions menu's separators.
    QMenu* actions = window->menuBar()->findChild<QMenu*>("mnuActions");
    QStringList items;
    for (QAction* a : actions->actions())
        items << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(items.join(' '), "mnuSpell mnuUpload | mnuListingLocally mnuListingRemotely | mnuStart mnuEbayList mnuAllOpenRep | "
                               "mnuEnded | mnuActionsViewCounters | mnuDuplicate mnuCleanup");

    // A hook set before load enables its command and runs it.
    int spells = 0;
    ItemBrowser b2(*db);
    ItemsWindow w2(b2);
    w2.hooks().spellCheck = [&] { ++spells; };
    w2.load();
    w2.selectView(ItemView::All);
    EXPECT_TRUE(w2.command("SpellCheck")->isEnabled());
    w2.command("mnuSpell")->trigger();
    w2.command("SpellCheck")->trigger();
    EXPECT_EQ(spells, 2);
}

TEST_F(ItemsWindowTest, NavigationCommitsAndUpdatesTheCommands)
{
    open(5);
    EXPECT_EQ(window->positionText(), "1");
    EXPECT_EQ(window->totalText(), "5");
    // The first record has no previous record, so both Prev and its menu item are off.
    EXPECT_FALSE(enabled("Prev"));
    EXPECT_FALSE(enabled("mnuPrevious"));
    EXPECT_TRUE(enabled("First"));
    window->command("mnuNext")->trigger();
    window->command("mnuNext")->trigger();
    EXPECT_EQ(window->positionText(), "3");
    // An edit is committed before the move.
    edit("ShortDescription")->end(false);
    QTest::keyClicks(edit("ShortDescription"), " changed");
    // Leaving the record commits the edit: returning to position 3 later shows "Item 3 changed".
    QTest::mouseClick(window->toolButton("Next"), Qt::LeftButton);
    EXPECT_EQ(window->positionText(), "4");
    EXPECT_EQ(edit("ShortDescription")->text(), "Item 4");
    EXPECT_TRUE(enabled("Prev"));
    window->command("Last")->trigger();
    EXPECT_EQ(window->positionText(), "5");
    EXPECT_FALSE(enabled("Next"));
    EXPECT_FALSE(enabled("mnuNext"));
    EXPECT_TRUE(enabled("Del"));
    window->command("First")->trigger();
    window->command("mnuNext")->trigger();
    window->command("mnuNext")->trigger();
    EXPECT_EQ(edit("ShortDescription")->text(), "Item 3 changed");
}

TEST_F(ItemsWindowTest, FindAndFindAgainShowTheFoundItem)
{
    open(6);
    // The Find window is modal, so this timer drives it from inside its own event loop: it fills
    // the description, picks "from current record" and clicks Find.
    QTimer::singleShot(0, [] {
        QWidget* find = QApplication::activeModalWidget();
        ASSERT_NE(find, nullptr);
        EXPECT_EQ(find->objectName(), "frmFind");
        find->findChild<QLineEdit*>("txtDescription")->setText(QStringLiteral("*Item*"));
        find->findChild<QWidget*>("optFromCurrent")->metaObject()->invokeMethod(find->findChild<QWidget*>("optFromCurrent"), "click");
        find->findChild<QWidget*>("cmdFind")->metaObject()->invokeMethod(find->findChild<QWidget*>("cmdFind"), "click");
    });
    window->command("mnuNext")->trigger();
    window->command("mnuFind")->trigger();
    // Starting from position 2, "*Item*" matches position 3, so a search from the current record
    // begins with the next record.
    EXPECT_EQ(window->positionText(), "3");
    EXPECT_EQ(edit("ShortDescription")->text(), "Item 3");
    EXPECT_TRUE(enabled("Prev"));
    window->command("mnuFindAgain")->trigger();
    EXPECT_EQ(window->positionText(), "4");
    EXPECT_EQ(edit("ShortDescription")->text(), "Item 4");
}

TEST_F(ItemsWindowTest, DeleteAndDuplicateShowTheirResult)
{
    open(5);
    const QString ask = QStringLiteral("You are about to delete the current auction.  You will not be able to get it "
                                       "back. \n\r\n\rClick OK to continue, or Cancel to Abort");
    window->command("mnuNext")->trigger();
    window->command("mnuNext")->trigger();
    prompts.expectMessage(ask, "Deleting Auction", PromptIcon::Warning, PromptButtons::OkCancel, PromptAnswer::Ok);
    // Deleting the third record keeps position 3, which now shows the following item, and the
    // total drops to 4.
    window->command("Del")->trigger();
    EXPECT_EQ(window->positionText(), "3");
    EXPECT_EQ(window->totalText(), "4");
    EXPECT_EQ(edit("ShortDescription")->text(), "Item 4");
    window->command("Last")->trigger();
    prompts.expectMessage(ask, "Deleting Auction", PromptIcon::Warning, PromptButtons::OkCancel, PromptAnswer::Ok);
    // At the last position the confirmation is followed by this refusal, and the total stays 4.
    prompts.expectMessage("You cannot delete the last item.", QString(), PromptIcon::None, PromptButtons::Ok,
                          PromptAnswer::Ok);
    window->command("mnuDelete")->trigger();
    EXPECT_EQ(window->totalText(), "4");

    // The Cost edit made before Duplicate is carried into the copy. The copy goes to the end (5 of
    // 5), and its EbayID is left empty.
    edit("Cost")->selectAll();
    QTest::keyClicks(edit("Cost"), "12");
    window->command("mnuDuplicate")->trigger();
    EXPECT_EQ(window->positionText(), "5");
    EXPECT_EQ(window->totalText(), "5");
    EXPECT_EQ(edit("ShortDescription")->text(), "Item 5");
    EXPECT_EQ(edit("Cost")->text(), "12");
    EXPECT_EQ(edit("EbayID")->text(), "");
}

TEST_F(ItemsWindowTest, TakesTheBrowserOfTheReopenedDatabase)
{
    open(4, ItemView::Active); // items 1 and 3
    window->command("mnuNext")->trigger();
    // After detaching, a late auto-repeat tick has no browser to step and must do nothing.
    window->detachBrowser();
    window->autoRepeatTick(); // the timer may still fire: nothing to step
    browser.reset();
    db.reset();
    DbError error;
    db = Database::open(path, OpenMode::Shared, &error);
    ASSERT_TRUE(db);
    browser = std::make_unique<ItemBrowser>(*db);
    // The new browser over the reopened database keeps the Active view: the title, and record 1 of
    // the 2 active items.
    window->setBrowser(*browser);
    EXPECT_EQ(window->windowTitle(), "Gavelwise - Viewing all Active Auctions...");
    EXPECT_EQ(window->positionText(), "1");
    EXPECT_EQ(window->totalText(), "2");
    window->command("mnuNext")->trigger();
    EXPECT_EQ(edit("ShortDescription")->text(), "Item 3");
}

// Once every item is inactive, the Active view shows 0 of 0 and the navigation and delete commands
// are all disabled.
TEST_F(ItemsWindowTest, EmptyActiveViewDisablesEverythingAndAddGoesToAll)
{
    open(2);
    // Make every item inactive.
    db->execute(QStringLiteral("UPDATE Items SET Active = No"));
    window->command("mnuActive")->trigger();
    EXPECT_EQ(window->windowTitle(), "Gavelwise - Viewing all Active Auctions...");
    EXPECT_EQ(window->positionText(), "0");
    EXPECT_EQ(window->totalText(), "0");
    for (const char* name : {"First", "Prev", "Next", "Last", "Del", "mnuDelete"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(window->command("mnuActive")->isChecked());
    EXPECT_FALSE(window->command("mnuAll")->isChecked());
    // Adding from the empty view switches to All and shows the new record as 3 of 3.
    window->command("Add")->trigger();
    EXPECT_TRUE(window->command("mnuAll")->isChecked());
    EXPECT_EQ(window->positionText(), "3");
    EXPECT_EQ(window->totalText(), "3");
}

TEST_F(ItemsWindowTest, HeldNextRepeatsSlowThenFastAndStopsAtTheEnd)
{
    open(20);
    QToolButton* next = window->toolButton("Next");
    QTest::mousePress(next, Qt::LeftButton);
    // Holding the button starts with a 500 ms wait.
    EXPECT_EQ(window->autoRepeatInterval(), 500);
    std::vector<int> intervals;
    int ticks = 0;
    // The tick cap of 100 only guards against an endless loop. The loop ends when the button is
    // released by the window itself.
    while (next->isDown() && ticks < 100) {
        window->autoRepeatTick();
        intervals.push_back(window->autoRepeatInterval());
        ++ticks;
    }
    EXPECT_EQ(window->positionText(), "20");
    EXPECT_FALSE(next->isDown());
    EXPECT_FALSE(next->isEnabled());
    ASSERT_GE(intervals.size(), 6u);
    // The interval a tick sets is the wait before the next tick.
    EXPECT_EQ(std::vector<int>(intervals.begin(), intervals.begin() + 6), (std::vector<int>{500, 500, 500, 500, 100, 100}));
    // 19 steps; the last one disables Next, which lets the button go.
    EXPECT_EQ(ticks, 19);
    // Releasing a button that is already up does not step again.
    QTest::mouseRelease(next, Qt::LeftButton);
    EXPECT_EQ(window->positionText(), "20");

    // Held Prev released half-way: the click only ends the repetition.
    QToolButton* prev = window->toolButton("Prev");
    QTest::mousePress(prev, Qt::LeftButton);
    window->autoRepeatTick();
    window->autoRepeatTick();
    // Two ticks from 20 reach 18. The release that follows does not add a third step.
    EXPECT_EQ(window->positionText(), "18");
    QTest::mouseRelease(prev, Qt::LeftButton);
    EXPECT_EQ(window->positionText(), "18");
    // A short click steps once.
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(window->positionText(), "17");
}

// A picture larger than the bars can express gets maxima capped at 32000, with the horizontal bar
// starting at the middle (16000). The bars take the frame's width and height, and the file is
// previewed at its own pixel size.
TEST_F(ItemsWindowTest, PreviewOwnSizeBarsAndTheSingleTooLargeMessage)
{
    open(1);
    PicturePreview* preview = window->preview();
    const QString big = dir.filePath(QStringLiteral("wide.png"));
    // 40000 x 60000 twips at the preview's scale.
    const double tpp = preview->twipsPerPixel();
    // Twips are turned into pixels with the preview's own scale, so the file is 40000 × 60000
    // twips whatever the screen.
    QImage huge(static_cast<int>(40000 / tpp), static_cast<int>(60000 / tpp), QImage::Format_RGB32);
    huge.fill(Qt::red);
    ASSERT_TRUE(huge.save(big, "PNG"));
    // The warning is expected once for typing the path and then previewing it; pendingExpectations
    // of 0 confirms it was shown.
    prompts.expectMessage(
        "The image you have chosen is very large.  It will not look good in your listing, and will slow "
        "performance of Gavelwise when editing this auction.  You should remove the image and replace it with a "
        "smaller one.",
        "Image too large", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    QTest::keyClicks(edit("Picture1Path"), big);
    window->previewPicture(1);
    EXPECT_EQ(prompts.pendingExpectations(), 0u);
    EXPECT_EQ(preview->horizontal()->maximum(), 32000);
    EXPECT_EQ(preview->vertical()->maximum(), 32000);
    EXPECT_EQ(preview->horizontal()->value(), 16000);
    EXPECT_EQ(preview->picture()->size(), huge.size());
    EXPECT_FALSE(preview->horizontal()->isHidden());
    EXPECT_EQ(preview->horizontal()->width(), preview->frame()->width());
    EXPECT_EQ(preview->vertical()->height(), preview->frame()->height());
    EXPECT_EQ(window->highlightedPicture(), 1);
    preview->horizontal()->setValue(1500);
    // The bar value is in twips: 1500 twips moves the picture left by 1500 / tpp pixels, rounded.
    EXPECT_EQ(preview->picture()->x(), static_cast<int>(std::lround(-1500 / tpp)));

    // An unreadable file shows the fallback picture; a small picture needs no bars.
    const QString bad = dir.filePath(QStringLiteral("broken.jpg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    edit("Picture2Path")->setFocus();
    QTest::keyClicks(edit("Picture2Path"), bad);
    window->previewPicture(2);
    // An unreadable file falls back to the 60×30 logo, which fits without bars.
    EXPECT_EQ(preview->picture()->size(), QSize(60, 30));
    EXPECT_TRUE(preview->horizontal()->isHidden());
    EXPECT_TRUE(preview->vertical()->isHidden());
    EXPECT_EQ(window->highlightedPicture(), 2);
    // An empty path does nothing from a label click.
    window->previewPicture(3);
    EXPECT_EQ(window->highlightedPicture(), 2);
    // Emptying the previewed path empties the preview.
    edit("Picture2Path")->selectAll();
    QTest::keyClick(edit("Picture2Path"), Qt::Key_Delete);
    EXPECT_TRUE(preview->picture()->pixmap().isNull());
}

// A record whose picture 1 is empty shows the logo, not the picture of the record before.
TEST_F(ItemsWindowTest, RecordWithoutPictureOneShowsTheLogo)
{
    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(photo, "PNG"));
    addItem(QStringLiteral("With picture"), {{QStringLiteral("Picture1Path"), photo}});
    addItem(QStringLiteral("Without"), {{QStringLiteral("Picture2Path"), photo}});
    addItem(QStringLiteral("Blank path"), {{QStringLiteral("Picture1Path"), QStringLiteral("   ")}});
    open(0);
    PicturePreview* preview = window->preview();
    window->moveFirst();
    ASSERT_EQ(preview->picture()->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(preview->picture()->size(), QSize(40, 50));
    for (const char* position : {"2", "3"}) {
        window->navigate(NavDirection::Next);
        ASSERT_EQ(window->positionText(), QLatin1String(position));
        // Records 2 and 3 both show the logo rather than keeping the red picture from record 1.
        EXPECT_EQ(preview->picture()->size(), QSize(60, 30)) << position;
        EXPECT_EQ(preview->picture()->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue)) << position;
    }
    // Back to the first record: its own picture again.
    window->moveFirst();
    EXPECT_EQ(preview->picture()->size(), QSize(40, 50));
}

TEST_F(ItemsWindowTest, PictureChooserRefusesLongPathsAndRemembersTheFolder)
{
    open(1);
    // 1 + 100 + 4 = 105 characters, over the limit of 100, so the chosen file is refused and the
    // field stays empty.
    const QString longPath = QStringLiteral("/") + QString(100, QLatin1Char('p')) + QStringLiteral(".gif");
    prompts.expectOpenFile(longPath);
    prompts.expectMessage("Filepaths cannot be longer than 100 characters.\r\nPlease rename file or move to a shorter path.",
                          "File path too long", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    window->findChild<QWidget*>("cmdFind2")->metaObject()->invokeMethod(window->findChild<QWidget*>("cmdFind2"), "click");
    EXPECT_EQ(edit("Picture2Path")->text(), "");
    const QString pic = dir.filePath(QStringLiteral("logormsm.gif"));
    prompts.expectOpenFile(pic);
    window->choosePicture(2);
    EXPECT_EQ(edit("Picture2Path")->text(), pic);
    // A picture that is accepted stores its folder with a trailing "/", highlights that picture
    // and flags the images for upload.
    EXPECT_EQ(readSetting(keys::ImageDefFolder), dir.path() + QStringLiteral("/"));
    EXPECT_EQ(window->highlightedPicture(), 2);
    EXPECT_TRUE(browser->commands().uploadImages);
    // Cancelling the chooser leaves the field empty. The recorded detail shows the folder
    // remembered from the last choice and the file filter, joined by "|".
    prompts.expectOpenFile(std::nullopt);
    window->choosePicture(3);
    EXPECT_EQ(prompts.shown().back().detail,
              dir.path() + QStringLiteral("/|Internet Image Files (*.gif *.jpg *.jpeg);;All Files (*)"));
    EXPECT_EQ(edit("Picture3Path")->text(), "");
}

TEST_F(ItemsWindowTest, LinksFollowTheStoreOnActivation)
{
    // Setting number n feeds menu item mnuLink(n-1). A name of spaces hides its item.
    writeSetting(keys::linkName(1), QStringLiteral("USPS Tracking"));
    writeSetting(keys::linkUrl(1), QStringLiteral("http://www.usps.example/cttgate/"));
    writeSetting(keys::linkName(2), QStringLiteral("   "));
    open(1);
    EXPECT_TRUE(window->command("mnuLink0")->isVisible());
    EXPECT_EQ(window->command("mnuLink0")->text(), "USPS Tracking");
    EXPECT_FALSE(window->command("mnuLink1")->isVisible());
    EXPECT_FALSE(window->command("mnuLink9")->isVisible());
    // Link 10 is written after load. Activating the window reads the settings again, so mnuLink9
    // appears. It has no URL, so an empty address is opened.
    writeSetting(keys::linkName(10), QStringLiteral("LinkName 10"));
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    EXPECT_TRUE(window->command("mnuLink9")->isVisible());
    EXPECT_EQ(window->command("mnuLink9")->text(), "LinkName 10");
    window->command("mnuLink0")->trigger();
    window->command("mnuLink9")->trigger();
    EXPECT_EQ(prompts.browserOpenings(), (QStringList{"http://www.usps.example/cttgate/", ""}));
}

TEST_F(ItemsWindowTest, BarsChangeTheHeightOnlyInTheNormalState)
{
    open(1);
    window->show();
    QApplication::processEvents();
    const int h = window->height();
    const int barHeight = window->toolBar()->height();
    ASSERT_GT(barHeight, 0);
    // In the normal state, hiding the toolbar shortens the window by exactly the bar's height and
    // stores "False"; showing it again restores the height.
    window->command("mnuToolbar")->trigger();
    EXPECT_FALSE(window->toolBar()->isVisible());
    EXPECT_FALSE(window->command("mnuToolbar")->isChecked());
    EXPECT_EQ(window->height(), h - barHeight);
    EXPECT_EQ(readSetting(keys::ToolBar), "False");
    window->command("mnuToolbar")->trigger();
    EXPECT_EQ(window->height(), h);
    EXPECT_EQ(readSetting(keys::ToolBar), "True");

    // When the window is maximized, neither bar changes its height.
    window->showMaximized();
    QApplication::processEvents();
    const int maxH = window->height();
    window->command("mnuToolbar")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(window->height(), maxH);
    window->command("mnuStatusBar")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(window->height(), maxH);
    EXPECT_EQ(readSetting(keys::StatusBar), "False");

    // Stored as hidden: hidden at the next load, without shortening the stored height.
    ItemBrowser b2(*db);
    ItemsWindow w2(b2);
    // The stored height is 6000 twips. Loading with both bars stored as hidden keeps that height,
    // to within one pixel.
    writeSetting(keys::MainFormHeight, QStringLiteral("6000"));
    w2.load();
    EXPECT_FALSE(w2.toolBar()->isVisibleTo(&w2));
    EXPECT_FALSE(w2.statusBar()->isVisibleTo(&w2));
    EXPECT_NEAR(w2.heightTwips(), 6000, w2.twipsPerPixel());
}

TEST_F(ItemsWindowTest, DescriptionEditorExitCopiesCloseBoxDiscards)
{
    open(1);
    auto* description = qobject_cast<QPlainTextEdit*>(window->fieldWidget("Description"));
    description->setPlainText(QStringLiteral("old text"));
    auto runEditor = [&](const std::function<void(QDialog*)>& act) {
        // The editor is modal and opened by the double-click below. The timer runs inside its loop
        // while act is still in scope, checks the editor and then replaces the text.
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->objectName(), "frmBigInput");
            EXPECT_EQ(editor->windowTitle(), "Full Screen Input Form");
            auto* text = editor->findChild<QPlainTextEdit*>("txtBigInput");
            EXPECT_EQ(text->textCursor().selectedText(), "old text");
            EXPECT_EQ(text->font().pointSize(), 12);
            text->setPlainText(QStringLiteral("new text"));
            act(editor);
        });
        QTest::mouseDClick(description->viewport(), Qt::LeftButton);
    };
    // Closing the editor with the close box leaves the field and the record as they were.
    runEditor([](QDialog* d) { d->reject(); }); // the close box
    EXPECT_EQ(description->toPlainText(), "old text");
    // Exit copies the editor's text both into the field and into the record.
    runEditor([](QDialog* d) { d->findChild<QAction*>("Exit")->trigger(); });
    EXPECT_EQ(description->toPlainText(), "new text");
    EXPECT_EQ(browser->field("Description"), "new text");
}

TEST_F(ItemsWindowTest, FieldRulesReachTheWidgets)
{
    open(1);
    window->show();
    QApplication::setActiveWindow(window.get());
    // Money keys: digits and the point only.
    edit("Cost")->setFocus();
    edit("Cost")->selectAll();
    // Letters are dropped as they are typed, so "1a2.5x" keeps "12.5".
    QTest::keyClicks(edit("Cost"), "1a2.5x");
    EXPECT_EQ(edit("Cost")->text(), "12.5");
    edit("Cost")->selectAll();
    QTest::keyClick(edit("Cost"), Qt::Key_Backspace);
    // An emptied money field shows 0.
    EXPECT_EQ(edit("Cost")->text(), "0");
    // EbayID: the letter empties the field with the message.
    prompts.expectMessage("eBayID's can only have numbers in them. This field should be filled with the unique "
                          "number eBay assigns your auction.",
                          "Invalid Userid", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    // The letter shows the message and empties the whole field. Digits typed afterwards also
    // update the program's current eBay ID.
    QTest::keyClicks(edit("EbayID"), "12a");
    EXPECT_EQ(edit("EbayID")->text(), "");
    QTest::keyClicks(edit("EbayID"), "42");
    EXPECT_EQ(values().CurrentEbayId, "42");
    // A missing picture file is refused when the field is left.
    edit("Picture1Path")->setFocus();
    QTest::keyClicks(edit("Picture1Path"), "/no/such/file.jpg");
    // The expected message is registered before focus moves, because leaving the field is what
    // checks the file.
    prompts.expectMessageStartingWith("Can't find file: /no/such/file.jpg", QString(), PromptIcon::Warning,
                                      PromptButtons::Ok, PromptAnswer::Ok);
    edit("Cost")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit("Picture1Path")->text(), "");
    // The placement box and Use Counter go to the record.
    auto* placement = window->findChild<QComboBox*>("cmbImageLocation");
    placement->setCurrentText(QStringLiteral("Top"));
    EXPECT_EQ(browser->field("ImageLocation"), "Top");
    QTest::mouseClick(window->findChild<QCheckBox*>("chkUseCounter"), Qt::LeftButton);
    // The checkbox is written to the record as "1".
    EXPECT_EQ(browser->field("UseCounter"), "1");
    // Ctrl+A inside a field still selects the Active view.
    edit("Cost")->setFocus();
    // The window's Ctrl+A shortcut takes the key before the line edit can use it for select-all.
    QTest::keyClick(edit("Cost"), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(window->command("mnuActive")->isChecked());
}

TEST_F(ItemsWindowTest, EditCommandsActOnTheFocusedField)
{
    open(1);
    window->show();
    QApplication::setActiveWindow(window.get());
    edit("ShortDescription")->setFocus();
    edit("ShortDescription")->setText(QStringLiteral("lamp"));
    edit("ShortDescription")->selectAll();
    window->command("mnuCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "lamp");
    // Focus passes through the read-only Category field, then settles on EbayID, where the paste
    // lands.
    edit("Category")->setFocus(); // read-only: paste does nothing there
    edit("EbayID")->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("777"));
    window->command("mnuPaste")->trigger();
    EXPECT_EQ(edit("EbayID")->text(), "777");
    edit("EbayID")->selectAll();
    // Cut empties the field and leaves its text on the clipboard.
    window->command("mnuCut")->trigger();
    EXPECT_EQ(edit("EbayID")->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "777");
}

TEST_F(ItemsWindowTest, CloseHandlerRunsOnceOnEveryWayOfClosing)
{
    open(1);
    int closes = 0;
    window->setCloseHandler([&] { ++closes; });
    window->show();
    // Exit runs the handler. Closing the window again later does not run it a second time.
    window->command("Exit")->trigger();
    EXPECT_EQ(closes, 1);
    window->show();
    window->close();
    EXPECT_EQ(closes, 1);

    ItemBrowser b2(*db);
    ItemsWindow ending(b2);
    ending.setCloseHandler([&] { ++closes; });
    ending.show();
    // With the close sequence skipped, closing this window never calls its handler.
    ending.skipCloseSequence();
    ending.close();
    EXPECT_EQ(closes, 1);
}

TEST_F(ItemsWindowTest, SmallScreenHidesSpellCheckFindAndTheirSeparator)
{
    open(1);
    window->hideSmallScreenButtons();
    const QList<QAction*> actions = window->toolBar()->actions();
    int hidden = 0;
    // Only SpellCheck, Find and the separator just before SpellCheck may be hidden, and the count
    // must be exactly 3.
    for (int i = 0; i < actions.size(); ++i)
        if (!actions[i]->isVisible()) {
            ++hidden;
            const bool expected = actions[i]->objectName() == "SpellCheck" || actions[i]->objectName() == "Find"
                                  || (actions[i]->isSeparator() && actions[i + 1]->objectName() == "SpellCheck");
            EXPECT_TRUE(expected) << i;
        }
    EXPECT_EQ(hidden, 3);
    // The width is set in twips and read back to within one pixel.
    window->setWidthTwips(9000);
    EXPECT_NEAR(window->widthTwips(), 9000, window->twipsPerPixel());
}

} // namespace
