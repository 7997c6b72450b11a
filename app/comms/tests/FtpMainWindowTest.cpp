// The callers wired into the program: the main window's Upload Images and Ad Studio's Upload
// Media Files open the FTP window, which puts the files on a local server.
#include "AdStudio.h"
#include "FtpPeer.h"
#include "FtpWindow.h"
#include "ItemBrowser.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"
#include "MainWindowFixture.h"
#include "MainWindowListing.h"
#include "ScriptedPrompt.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace gw::test {
namespace {

// The value is computed during static initialization, so useControlsFrom(GW_PROGRAM_FOLDER) has
// already run before any test in this file builds a window.
const bool controlPathSet = useControlsFrom(GW_PROGRAM_FOLDER);

class FtpCallersInProgram : public PromptTest {
protected:
    void SetUp() override
    {
        // Values are reset on every test so settings changed by an earlier test, such as the
        // blanked FTPUserid below, do not carry over; ProgramDir then points the program at the
        // temporary folder.
        values() = ProgramValues();
        values().ProgramDir = dir.path();
        ASSERT_TRUE(QFile::copy(GW_LISTING_DATA "/standard.adt", dir.filePath("standard.adt")));
        picture = dir.filePath("lamp.jpg");
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture bytes");
        f.close();
        db = createItemDatabase(dir.filePath("gw2.mdb"));
        ASSERT_TRUE(db);
        // The picture goes in Picture2Path, which is why the upload test expects it at
        // PictureFiles[2] and finds PictureFiles[1] empty.
        addItemRow(*db, {{"ShortDescription", "Brass lamp"},
                         {"Picture2Path", picture},
                         {"Reserve", "0"}});
        browser = std::make_unique<ItemBrowser>(*db);
        window = std::make_unique<ItemsWindow>(*browser);
        connectListingCommands(*window);
        connectFtpCommands(*window);
        window->load();
        window->selectView(ItemView::All);

        // FtpPeer logs "seller" into <root>/www and AuctionDir is "pics/", so uploads land in
        // www/pics; that folder is created before any run.
        QDir().mkpath(peer.root() + "/www/pics");
        ProgramValues& v = values();
        v.RemoteHost = "127.0.0.1";
        v.RemotePort = peer.portText();
        v.FTPUserid = "seller";
        v.FTPPassword = "secret";
        v.ImageLoc = "http://pics.example/";
        v.AuctionDir = "pics/";
        writeSetting(keys::Passive, "1");
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of construction: the FTP window and the Ad Studio
        // instance first, then the items window, the browser built on the database, and the
        // database last.
        delete FtpWindow::current();
        AdStudio::destroyInstance();
        window.reset();
        browser.reset();
        db.reset();
    }
    void waitForRun()
    {
        ASSERT_TRUE(FtpWindow::current());
        // Close becomes enabled only when a run ends, so this waits for the transfer to finish,
        // for at most 30 seconds.
        EXPECT_TRUE(QTest::qWaitFor([] { return FtpWindow::current()->closeButton()->isEnabled(); }, 30000));
    }

    FtpPeer peer;
    QTemporaryDir dir;
    QString picture;
    std::unique_ptr<Database> db;
    std::unique_ptr<ItemBrowser> browser;
    std::unique_ptr<ItemsWindow> window;
};

TEST_F(FtpCallersInProgram, UploadImagesSendsTheItemsPictures)
{
    QAction* upload = window->command("mnuUpload");
    ASSERT_TRUE(upload);
    ASSERT_TRUE(upload->isEnabled());
    upload->trigger();
    waitForRun();
    // The item's Picture2Path is expected at index 2 of PictureFiles.
    EXPECT_EQ(values().PictureFiles[2], picture);
    EXPECT_TRUE(values().PictureFiles[1].isEmpty());
    EXPECT_EQ(peer.files("www/pics"), QStringList{"lamp.jpg"});

    // A setting left blank stops the command before any window opens.
    delete FtpWindow::current();
    // A value of only blanks counts as missing.
    values().FTPUserid = " ";
    // The scripted prompt expects this exact warning and answers Ok.
    prompts.expectMessage("An FTP Userid must be specified before uploading images.  Please supply on the Options "
                          "panel under the ISP Properties tab.",
                          "Missing Information", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    upload->trigger();
    // No FTP window may exist after the refused command.
    EXPECT_EQ(FtpWindow::current(), nullptr);
}

TEST_F(FtpCallersInProgram, AdStudioUploadsItsMediaFiles)
{
    window->findChild<QPushButton*>("cmdAdStudio")->click();
    ASSERT_TRUE(AdStudio::exists());
    AdStudioSession& session = AdStudio::instance().session();
    session.shown.backgroundImage = picture;
    // With a background image set, uploadMedia is expected to open the FTP window and send that
    // file.
    session.uploadMedia(); // no "nothing was uploaded" any more: the window opens
    waitForRun();
    EXPECT_EQ(peer.files("www/pics"), QStringList{"lamp.jpg"});
    // A successful upload shows no message box.
    EXPECT_TRUE(prompts.messageTexts().isEmpty());
}

} // namespace
} // namespace gw::test
