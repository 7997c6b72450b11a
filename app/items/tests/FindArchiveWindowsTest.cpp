// The find, maintenance and archive windows and the interactive CSV commands, headless.

#include "FindWindow.h"
#include "ItemTransfer.h"
#include "MaintWindow.h"

#include "ItemBrowser.h"
#include "ItemDbFixture.h"
#include "ScriptedPrompt.h"

#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace gw;

namespace {

// Looks a child up by object name; when it is missing, the failure names it and null is returned.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Runs `action` on the modal window named `name` once it is shown (a modal exec blocks).
void whenModal(const char* name, std::function<void(QWidget*)> action)
{
    // A parentless timer polls every 10 ms inside the modal exec's event loop; on the first tick
    // where the active modal window has the given name, it stops and deletes itself and then runs
    // the action once. name is captured as a pointer, so it must outlive the timer, as a string
    // literal does.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String(name))
            return;
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start(10);
}

class ToolWindows : public gw::test::ItemDbFixture {
protected:
    void SetUp() override
    {
        // Find needs the search index; the program-wide values are pointed at the fixture's
        // directory, file and connection so window code reaches the test database.
        ItemDbFixture::SetUp();
        ensureItemsSearchIndex(*db);
        values().ProgramDir = dir.path();
        values().DatabasePath = path;
        values().ItemDatabase = db.get();
    }
    void TearDown() override
    {
        // Cleared before the fixture closes db, so values() keeps no pointer to a closed
        // connection.
        values().ItemDatabase = nullptr;
        ItemDbFixture::TearDown();
    }
    gw::test::TempSettings settingsFile;
    gw::test::ScriptedPrompt prompts;
};

class Host : public MaintenanceHost {
public:
    explicit Host(ToolWindows* t, std::unique_ptr<Database>& db) : db_(db) { (void)t; }
    // closeAll closes every connection, the fixture's included; reopenDatabase then opens a new
    // one into the fixture's own pointer and points values() at it.
    void closeConnections() override { Database::closeAll(); }
    void reopenDatabase() override
    {
        db_ = Database::open(values().DatabasePath, OpenMode::Shared, nullptr);
        values().ItemDatabase = db_.get();
    }
    void closeDatabaseWindows() override { ++windowsClosed; }
    void endProgram() override { ++ended; }
    // Counts of the calls the windows made to the host.
    int windowsClosed = 0, ended = 0;

private:
    // A reference to the fixture's pointer, so a reopened connection replaces the one the fixture
    // tears down.
    std::unique_ptr<Database>& db_;
};

} // namespace

TEST_F(ToolWindows, FindWindowLayoutDefaultButtonsAndDigitsOnly)
{
    ItemBrowser br(*db);
    FindState state;
    FindWindow w(br, nullptr, state);
    EXPECT_EQ(w.objectName(), "frmFind");
    EXPECT_EQ(w.windowTitle(), "Find an Item");
    EXPECT_EQ(child<QGroupBox>(&w, "fraTextSearch")->title(), "Text Search");
    EXPECT_EQ(child<QGroupBox>(&w, "fraItemNumber")->title(), "Item Number Search");
    EXPECT_TRUE(child<QLabel>(&w, "lblHint")->text().startsWith("Use the asterisk (*) for a wildcard character."));
    auto* textFind = child<QPushButton>(&w, "cmdFind");
    auto* numberFind = child<QPushButton>(&w, "cmdFindNumber");
    EXPECT_EQ(textFind->text(), "&Find");
    EXPECT_EQ(child<QPushButton>(&w, "cmdCancel")->text(), "&Cancel");
    EXPECT_FALSE(child<QLineEdit>(&w, "txtTotal")->isVisibleTo(&w));

    w.show();
    QApplication::setActiveWindow(&w);
    auto* number = child<QLineEdit>(&w, "txtItemNumber");
    number->setFocus();
    QApplication::processEvents();
    // The default button follows the focus: the item-number field makes its own Find the default,
    // and any text field makes the text Find the default.
    EXPECT_TRUE(numberFind->isDefault());
    EXPECT_FALSE(textFind->isDefault());
    // Non-digits are dropped as they are typed: "1a2-3 .4" leaves "1234", and Backspace still
    // edits.
    QTest::keyClicks(number, "1a2-3 .4");
    EXPECT_EQ(number->text(), "1234");
    QTest::keyClick(number, Qt::Key_Backspace);
    EXPECT_EQ(number->text(), "123");
    child<QLineEdit>(&w, "txtBuyerName")->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(textFind->isDefault());
    EXPECT_FALSE(numberFind->isDefault());

    // Each activation selects "Search from first record" and puts the focus on EbayId.
    child<QRadioButton>(&w, "optFromCurrent")->setChecked(true);
    // Hiding and showing counts as a new activation.
    w.hide();
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(child<QRadioButton>(&w, "optFromFirst")->isChecked());
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtEbayId"));
}

TEST_F(ToolWindows, FindCommandThroughTheWindowWithQuotesAndItemNumbers)
{
    addItem("plain lamp");
    const qint64 target = addItem("O'Brien \"best\" lamp");
    addItem("vase");
    ItemBrowser br(*db);
    br.selectView(ItemView::Active);
    FindState state;
    FindWindow w(br, nullptr, state);

    // find() runs the window modally and returns when it closes, so the action is queued first;
    // the text has spaces round it and both kinds of quote.
    whenModal("frmFind", [](QWidget* f) {
        child<QLineEdit>(f, "txtDescription")->setText("  O'Brien \"best  ");
        QTest::mouseClick(child<QPushButton>(f, "cmdFind"), Qt::LeftButton);
    });
    w.find();
    EXPECT_FALSE(w.isVisible());
    // The search switches the browser from Active to All and lands on the matching item.
    EXPECT_EQ(br.view(), ItemView::All);
    EXPECT_EQ(br.field("ID").toLongLong(), target);
    EXPECT_EQ(state.fields.description, "O'Brien \"best"); // trimmed and written back
    EXPECT_TRUE(state.FindCriteria.contains("O'Brien \"best"));

    // Item number: empty keeps the window open with the message; too large becomes the total.
    prompts.expectMessage("You must select an Item Number first.  Aborting.", "Missing Item Number",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    // A first click with an empty number shows the message and leaves the window open with the
    // total of 3 items; 99 is more than that and becomes 3.
    whenModal("frmFind", [](QWidget* f) {
        QTest::mouseClick(child<QPushButton>(f, "cmdFindNumber"), Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(child<QLineEdit>(f, "txtTotal")->text(), "3");
        child<QLineEdit>(f, "txtItemNumber")->setText("99");
        QTest::mouseClick(child<QPushButton>(f, "cmdFindNumber"), Qt::LeftButton);
    });
    w.find();
    EXPECT_EQ(br.position(), "3");
    EXPECT_EQ(state.itemNumber, "3");

    // Cancel repeats the stored search from the first record.
    br.moveFirst();
    // Cancel repeats the stored item-number search from the first record, so the browser is at 3
    // again and the criteria read "ITEM SEARCH".
    whenModal("frmFind", [](QWidget* f) { QTest::mouseClick(child<QPushButton>(f, "cmdCancel"), Qt::LeftButton); });
    w.find();
    EXPECT_EQ(br.position(), "3");
    EXPECT_EQ(state.FindCriteria, "ITEM SEARCH");
}

TEST_F(ToolWindows, MaintenanceWindowValuesTabsAndPosition)
{
    std::unique_ptr<Database>& live = db;
    Host host(this, live);
    // Values the window must show when it opens.
    writeSetting(keys::BackupDays, "14");
    writeSetting(keys::UpgradeAlways, "0");
    {
        MaintWindow w(host, nullptr);
        EXPECT_EQ(w.objectName(), "frmMaint");
        EXPECT_EQ(w.windowTitle(), "Maintenance");
        auto* tabs = child<QTabBar>(&w, "tabMaint");
        EXPECT_EQ(tabs->tabText(0), "Database");
        EXPECT_EQ(tabs->tabToolTip(1), "Get the latest program upgrade.");
        auto* days = child<QLineEdit>(&w, "txtBackupDays");
        auto* upgrade = child<QCheckBox>(&w, "chkUpgradeAlways");
        EXPECT_EQ(days->text(), "14");
        EXPECT_FALSE(upgrade->isChecked());
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(child<QGroupBox>(&w, "fraDatabase")->isVisible());
        EXPECT_FALSE(child<QGroupBox>(&w, "fraUpgrades")->isVisible());
        tabs->setCurrentIndex(1);
        EXPECT_FALSE(child<QGroupBox>(&w, "fraDatabase")->isVisible());
        EXPECT_TRUE(child<QGroupBox>(&w, "fraUpgrades")->isVisible());
        tabs->setCurrentIndex(0);

        days->clear();
        // Only digits are kept, so "3x0-" becomes "30"; Apply stores both values at once.
        QTest::keyClicks(days, "3x0-");
        EXPECT_EQ(days->text(), "30");
        upgrade->setChecked(true);
        QTest::mouseClick(child<QPushButton>(&w, "cmdApply"), Qt::LeftButton);
        EXPECT_EQ(readSetting(keys::BackupDays), "30");
        EXPECT_EQ(readSetting(keys::UpgradeAlways), "1");

        days->setText(" ");
        days->setFocus();
        upgrade->setFocus(); // leaving the blank field gives "7"
        QApplication::processEvents();
        EXPECT_EQ(days->text(), "7");
        days->setText("99999");
        // Cancel closes without storing 99999, though the window still saves its size.
        QTest::mouseClick(child<QPushButton>(&w, "cmdCancel"), Qt::LeftButton);
        EXPECT_EQ(readSetting(keys::BackupDays), "30"); // Cancel stores nothing
        EXPECT_TRUE(hasSetting(keys::MaintWidth));
    }
    {
        MaintWindow w(host, nullptr);
        // The position and size set here are saved on close and given to the next window opened.
        w.move(30, 45);
        w.resize(500, 400);
        auto* days = child<QLineEdit>(&w, "txtBackupDays");
        days->setText("99999");
        QTest::mouseClick(child<QPushButton>(&w, "cmdOk"), Qt::LeftButton);
        EXPECT_EQ(readSetting(keys::BackupDays), "32767"); // what the reminder can read back
    }
    MaintWindow again(host, nullptr);
    EXPECT_EQ(again.pos(), QPoint(30, 45));
    EXPECT_EQ(again.size(), QSize(500, 400));
}

// Cancel at the confirmation stops the command before any window is closed.
TEST_F(ToolWindows, BackupNowAsksThenArchivesAndEndsTheProgram)
{
    addItem("kept item");
    Host host(this, db);
    MaintWindow w(host, nullptr);
    const QString confirm = "Making a backup will exit Gavelwise and require you to rerun the program.\n\r\n\r"
                            "Click OK to continue, or Cancel to abort.";
    prompts.expectMessage(confirm, "Closing Database Windows", PromptIcon::Warning, PromptButtons::OkCancel,
                          PromptAnswer::Cancel);
    QTest::mouseClick(child<QPushButton>(&w, "cmdBackupNow"), Qt::LeftButton);
    EXPECT_EQ(host.windowsClosed, 0);

    const QString archive = dir.filePath("archive.mdb");
    // Prompts are queued in the order shown: the confirmation, the missing-name message for an OK
    // with no name, the open dialog that Browse shows, then the completion message.
    prompts.expectMessage(confirm, "Closing Database Windows", PromptIcon::Warning, PromptButtons::OkCancel,
                          PromptAnswer::Ok);
    prompts.expectMessage("Please provide a filename before archiving or restoring.", "Missing Filename",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    prompts.expectOpenFile(archive);
    prompts.expectMessage("Database " + path + " has been compacted. Backup database is " + archive,
                          "Compact Database Complete.", PromptIcon::Information, PromptButtons::Ok,
                          PromptAnswer::Ok);
    // The archive window is modal inside the Backup Now click, so its actions are queued first; OK
    // stays enabled after the empty-name refusal.
    whenModal("frmCompactDatabase", [&](QWidget* a) {
        EXPECT_EQ(a->windowTitle(), "Archive Database");
        QTest::mouseClick(child<QPushButton>(a, "cmdOk"), Qt::LeftButton); // empty name
        EXPECT_TRUE(child<QPushButton>(a, "cmdOk")->isEnabled());
        QTest::mouseClick(child<QPushButton>(a, "cmdBrowse"), Qt::LeftButton);
        EXPECT_EQ(child<QLineEdit>(a, "txtFileName")->text(), archive);
        QTest::mouseClick(child<QPushButton>(a, "cmdOk"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&w, "cmdBackupNow"), Qt::LeftButton);
    // After the archive, database windows were closed once, the program ended once and the
    // maintenance window hid, with LastBackedUp written.
    EXPECT_EQ(host.windowsClosed, 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_TRUE(hasSetting(keys::LastBackedUp));
}

TEST_F(ToolWindows, ArchiveWindowAfterAFailedRestoreClosesOnlyByItsCloseBox)
{
    Host host(this, db);
    // A restore of a missing file: afterwards the window keeps showing with its buttons disabled
    // and the processing text left, Escape does not close it, the database was reopened and the
    // program was not ended.
    CompactDatabaseWindow w(ArchiveOperation::Restore, host, nullptr);
    EXPECT_EQ(w.windowTitle(), "Restore Database");
    EXPECT_TRUE(child<QLabel>(&w, "lblExplain")->text().contains("GWPUnrestore.mdb"));
    w.show();
    child<QLineEdit>(&w, "txtFileName")->setText(dir.filePath("missing.mdb"));
    prompts.expectMessage("Restore database cannot be found.  Exiting", "Missing Database to Restore",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    QTest::mouseClick(child<QPushButton>(&w, "cmdOk"), Qt::LeftButton);
    EXPECT_EQ(w.result(), ArchiveResult::MissingBackup);
    EXPECT_FALSE(child<QPushButton>(&w, "cmdOk")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&w, "cmdCancel")->isEnabled());
    EXPECT_EQ(child<QLabel>(&w, "Msg")->text(), "Processing - please wait");
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(values().ItemDatabase && values().ItemDatabase->isOpen()); // closing step ran
    EXPECT_EQ(host.ended, 0);
}

TEST_F(ToolWindows, InteractiveExportAndImport)
{
    addItem("first");
    addItem("second");
    ItemBrowser br(*db);
    br.selectView(ItemView::All);
    const QString csv = dir.filePath("items.csv");
    // A cancelled save dialog exports nothing and gives false.
    prompts.expectSaveFile(std::nullopt);
    EXPECT_FALSE(exportItemsInteractive(nullptr, br));
    prompts.expectSaveFile(csv);
    prompts.expectMessage("2 items exported to " + csv + ".", "Export Items", PromptIcon::Information,
                          PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_TRUE(exportItemsInteractive(nullptr, br));
    prompts.expectOpenFile(csv);
    // Importing the two exported items adds them again, so the browser's total becomes 4.
    prompts.expectMessage("2 items imported from " + csv + ".", "Import Items", PromptIcon::Information,
                          PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_TRUE(importItemsInteractive(nullptr, br));
    EXPECT_EQ(br.total(), "4");
    QFile bad(dir.filePath("bad.csv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("Colour\r\nred\r\n");
    bad.close();
    prompts.expectOpenFile(bad.fileName());
    // A file with an unknown column gives a warning ending in "Nothing was imported." and leaves
    // the total at 4.
    prompts.expectMessage("Line 1: unknown column \"Colour\". Nothing was imported.", "Import Items",
                          PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_FALSE(importItemsInteractive(nullptr, br));
    EXPECT_EQ(br.total(), "4");
}
