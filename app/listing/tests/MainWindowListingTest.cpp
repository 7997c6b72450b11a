// The main window's listing commands: Ad Studio's button, the two previews with their check
// marks, and the description editor writing into Ad Studio's boxes.

#include "AdStudio.h"
#include "ItemBrowser.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"
#include "ListingFixture.h"
#include "MainWindowFixture.h"
#include "MainWindowListing.h"

#include "core/OptionsPanel.h"
#include "core/ProgramValues.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

namespace gw::test {
namespace {

// Initialising this namespace-scope constant calls useControlsFrom once with the build's program
// folder, before any test in the file runs.
const bool controlPathSet = useControlsFrom(GW_PROGRAM_FOLDER);

// Each test gets a new temporary program folder holding the shipped themeset and a one-row item
// database, plus a window whose listing commands are connected and whose item view shows all rows.
class MainWindowListing : public PromptTest {
protected:
    void SetUp() override
    {
        // Settings are reset first, so a value changed by an earlier test, such as an emptied
        // RemoteHost, does not carry over.
        values() = ProgramValues();
        values().ProgramDir = dir.path();
        // Ad Studio is created with values().ProgramDir as its folder, so the themeset has to be
        // copied there before any command creates it.
        ASSERT_TRUE(QFile::copy(GW_LISTING_DATA "/standard.adt", dir.filePath("standard.adt")));
        db = createItemDatabase(dir.filePath("gw2.mdb"));
        ASSERT_TRUE(db);
        addItemRow(*db, {{"ShortDescription", "Brass lamp"},
                         {"Description", "Shiny"},
                         {"Reserve", "0"},
                         {"ImageLocation", "Left"}});
        browser = std::make_unique<ItemBrowser>(*db);
        window = std::make_unique<ItemsWindow>(*browser);
        connectListingCommands(*window);
        window->load();
        window->selectView(ItemView::All);
    }
    void TearDown() override
    {
        // Ad Studio lives in a process-wide pointer, so it has to be deleted for the next test to
        // build a new one against that test's own folder.
        AdStudio::destroyInstance();
        window.reset();
        browser.reset();
        db.reset();
    }
    bool checked(const char* name) { return window->command(name)->isChecked(); }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<ItemBrowser> browser;
    std::unique_ptr<ItemsWindow> window;
};

TEST_F(MainWindowListing, PreviewsWithTheirCheckMarks)
{
    // The menu command creates Ad Studio if there is none and previews the selected item; the
    // check marks show which of the two previews ran last.
    ASSERT_TRUE(window->command("mnuListingLocally")->isEnabled());
    window->command("mnuListingLocally")->trigger();
    EXPECT_TRUE(AdStudio::exists());
    EXPECT_FALSE(AdStudio::instance().isVisible()); // loaded hidden
    EXPECT_EQ(prompts.browserOpenings(), QStringList{dir.path() + "/listing.htm"});
    EXPECT_TRUE(readBytes(dir.filePath("listing.htm")).contains("Brass lamp</font>"));
    EXPECT_TRUE(checked("mnuListingLocally"));
    for (const char* other : {"mnuListingRemotely", "mnuStart", "mnuEbayList", "mnuAllOpenRep"})
        EXPECT_FALSE(checked(other)) << other;

    // The theme chosen in Ad Studio is the one the preview uses; edits not yet saved count.
    AdStudio& studio = AdStudio::instance();
    // The theme is chosen by its position in the session's name list, and showState then pushes
    // the session into the dialog's widgets.
    studio.session().selectTheme(int(studio.session().names().indexOf("Bold and Bright")));
    studio.showState();
    auto* shortDescription = qobject_cast<QLineEdit*>(window->fieldWidget("ShortDescription"));
    ASSERT_TRUE(shortDescription);
    shortDescription->selectAll();
    QTest::keyClicks(shortDescription, "Brass lamp, tall"); // typed, not yet saved
    // The command is looked up by a different name than the menu item it checks; running it moves
    // the check mark from the local preview to the remote one.
    window->command("Remotely")->trigger();
    EXPECT_TRUE(checked("mnuListingRemotely"));
    EXPECT_FALSE(checked("mnuListingLocally"));
    const QByteArray html = readBytes(dir.filePath("listing.htm"));
    EXPECT_TRUE(html.contains("<font face='Arial, sans-serif' color=#DC1E3C size=7><b>Brass lamp, tall</b></font>"))
        << html.toStdString();

    // A stop opens no browser.
    shortDescription->selectAll();
    // Replacing the whole text with one space leaves a blank short description, which stops the
    // listing.
    QTest::keyClicks(shortDescription, " ");
    // The expected warning is queued before the trigger and answered Ok.
    prompts.expectMessage("A short description is required. Please supply.", "Missing Information",
                          PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    window->command("mnuListingLocally")->trigger();
    // Two openings, from the local and remote previews; the stopped preview adds none.
    EXPECT_EQ(prompts.browserOpenings().size(), 2);
}

TEST_F(MainWindowListing, UploadStopOpensOptionsOnConnections)
{
    std::vector<OptionsTab> opened;
    // The opener is swapped for a recorder so the test sees which options tab would open; it is
    // restored at the end so later tests get the real one.
    setOptionsPanelOpener([&](OptionsTab tab, bool) { opened.push_back(tab); });
    window->findChild<QPushButton*>("cmdAdStudio")->click();
    ASSERT_TRUE(AdStudio::exists());
    values().RemoteHost = "";
    prompts.expectMessage("A Remote Host must be specified on the options screen before uploading files.",
                          "Missing Information", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    AdStudio::instance().session().uploadMedia();
    EXPECT_EQ(opened, std::vector<OptionsTab>{OptionsTab::Connections});
    setOptionsPanelOpener(nullptr);
}

TEST_F(MainWindowListing, AdStudioButtonAndTheEditorsThemeKeys)
{
    // Unlike the menu preview, the button shows the dialog.
    window->findChild<QPushButton*>("cmdAdStudio")->click();
    ASSERT_TRUE(AdStudio::exists());
    AdStudio& studio = AdStudio::instance();
    EXPECT_TRUE(studio.isVisible());

    // The editor's theme keys deliver into Ad Studio's boxes.
    window->hooks().adStudioText(6, "All my auctions");
    EXPECT_EQ(studio.listText(6), "All my auctions");

    // A double click in a box opens the editor with the box's text; Exit writes it back.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->objectName(), "frmBigInput");
        auto* text = editor->findChild<QPlainTextEdit*>("txtBigInput");
        // Slot 5 is the reserve message box, so the editor starts with that box's text.
        EXPECT_EQ(text->toPlainText(), "NO RESERVE!");
        text->setPlainText("Starts at one cent");
        editor->findChild<QAction*>("Exit")->trigger();
    });
    // The double click goes to the viewport because Ad Studio's event filter matches the viewports
    // of its boxes.
    QTest::mouseDClick(studio.findChild<QPlainTextEdit*>("txtListText_5")->viewport(), Qt::LeftButton);
    EXPECT_EQ(studio.listText(5), "Starts at one cent");
    // Writing the box also reaches the session through the box's textChanged handler.
    EXPECT_EQ(studio.session().texts.reserveMessage, "Starts at one cent");
}

} // namespace
} // namespace gw::test
