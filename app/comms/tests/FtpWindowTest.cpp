// The FTP window against a local server: its parts, a run with progress and Abort, the error
// messages (none in remove mode), the callers' checks and the Options panel's test.
#include "FtpCallers.h"
#include "FtpPeer.h"
#include "FtpWindow.h"
#include "OptionsWindow.h"
#include "ScriptedPrompt.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace gw::test {
namespace {

// An ASSERT here returns only from this helper, so the calling test keeps running after a failed
// open but is still marked as failed.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The status list's texts are returned in display order, first line first.
QStringList lines(const FtpWindow& w)
{
    QStringList out;
    for (int i = 0; i < w.statusList()->count(); ++i)
        out << w.statusList()->item(i)->text();
    return out;
}

class FtpWindowTest : public PromptTest {
protected:
    void SetUp() override
    {
        values() = ProgramValues();
        values().ProgramDir = local.path();
    }
    void TearDown() override
    {
        // Windows left open by runWindow or by a failed check are deleted here so the next test
        // starts without a current window.
        if (FtpWindow* w = FtpWindow::current())
            delete w;
        if (OptionsWindow* w = OptionsWindow::current())
            delete w;
    }
    // The credentials and port are the ones FtpPeer accepts. With AuctionDir "pics/" and
    // UploadRelative set, files go to www/pics under the server root, and status lines name them
    // as "Relative path pics/<name>".
    void useServer(const FtpPeer& peer)
    {
        ProgramValues& v = values();
        v.RemoteHost = QStringLiteral("127.0.0.1");
        v.RemotePort = peer.portText();
        v.FTPUserid = QStringLiteral("seller");
        v.FTPPassword = QStringLiteral("secret");
        v.ImageLoc = QStringLiteral("http://pics.example/");
        v.AuctionDir = QStringLiteral("pics/");
        v.UploadRelative = true;
        writeSetting(keys::Passive, QStringLiteral("1"));
    }
    FtpWindow* runWindow(const QString& mode)
    {
        // No parent is passed. The wait ends once Close is enabled, which marks the end of a run.
        // EXPECT is used instead of ASSERT so that the window is still returned, and the callers
        // check it.
        FtpWindow* w = FtpWindow::start(mode, nullptr);
        EXPECT_TRUE(w);
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->closeButton()->isEnabled(); }, 30000));
        return w;
    }
    QTemporaryDir local;
};

TEST_F(FtpWindowTest, PartsBeforeAnyRun)
{
    // This window is built directly rather than through start(), so the checks below see its state
    // before any run.
    FtpWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("frmFTP"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("FTP"));
    // Without the title bar's close button, Close and Abort are the only ways to end the window.
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    w.show();
    EXPECT_TRUE(w.findChild<QListWidget*>(QStringLiteral("lstStatus")));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Pct"))->text(), QStringLiteral("0%"));
    auto* abort = w.findChild<QPushButton*>(QStringLiteral("CancelBtn"));
    auto* close = w.findChild<QPushButton*>(QStringLiteral("cmdClose"));
    EXPECT_EQ(abort->text(), QStringLiteral("Abort"));
    EXPECT_FALSE(abort->isVisible());
    EXPECT_FALSE(abort->isEnabled());
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_FALSE(close->isEnabled());
    EXPECT_TRUE(close->isDefault());
    EXPECT_FALSE(w.findChild<QFrame*>(QStringLiteral("Gauge"))->isVisible());
    EXPECT_TRUE(w.findChild<QFrame*>(QStringLiteral("Meter")));
}

TEST_F(FtpWindowTest, UploadWithProgressAndAbortThenRemove)
{
    FtpPeerOptions o;
    // The peer's rate limit is 512 KiB per second, so the 16 MiB big.jpg would take about 32
    // seconds. That is longer than runWindow's 30-second wait, so the run finishes in time only if
    // Abort ends that file early.
    o.rate = 512 * 1024;
    FtpPeer peer(o);
    QDir().mkpath(peer.root() + QStringLiteral("/www/pics"));
    useServer(peer);
    writeFile(local.filePath(QStringLiteral("a.jpg")), QByteArray(200000, 'a'));
    writeFile(local.filePath(QStringLiteral("big.jpg")), QByteArray(16 * 1024 * 1024, 'b'));
    writeFile(local.filePath(QStringLiteral("c.jpg")), QByteArray(1000, 'c'));
    // Index 0 and the last two entries are left empty; a.jpg, big.jpg and c.jpg sit at indexes 1
    // to 3.
    values().PictureFiles = {QString(), local.filePath(QStringLiteral("a.jpg")), local.filePath(QStringLiteral("big.jpg")),
                             local.filePath(QStringLiteral("c.jpg")), QString(), QString()};

    // While the big file moves: the gauge is up, Close is off; Abort ends that file only.
    int shownPercent = -1;
    bool closeWasEnabled = false;
    QTimer poll;
    // The timer fires every 5 ms and acts only while Abort is visible, that is, while a file is
    // being transferred.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        FtpWindow* w = FtpWindow::current();
        if (!w || !w->abortButton()->isVisible())
            return;
        // The flag stays true once Close has been seen enabled during any transfer.
        closeWasEnabled = closeWasEnabled || w->closeButton()->isEnabled();
        const QString pct = w->percentLabel()->text();
        // The label's trailing percent sign is dropped before conversion; "37%" becomes "37",
        // which gives 37.
        const int p = pct.left(pct.size() - 1).toInt();
        // The shownPercent guard makes the abort happen only once, and only after big.jpg is the
        // current file and its progress has reached 10 percent.
        if (lines(*w).last().contains(QStringLiteral("big.jpg")) && p >= 10 && shownPercent < 0) {
            shownPercent = p;
            // The meter's width is expected to be p percent of the gauge's width with integer
            // division; for example, p = 25 on a 200-pixel gauge gives 50.
            EXPECT_EQ(w->meter()->width(), p * w->gauge()->width() / 100);
            QTest::mouseClick(w->abortButton(), Qt::LeftButton);
        }
    });
    poll.start(5);
    FtpWindow* w = runWindow(QString::fromLatin1(UploadImagesMode));
    poll.stop();
    ASSERT_TRUE(w);
    EXPECT_GE(shownPercent, 10);
    EXPECT_FALSE(closeWasEnabled);
    const QString host = QStringLiteral("127.0.0.1");
    const QStringList l = lines(*w);
    ASSERT_GE(l.size(), 4);
    EXPECT_EQ(l.at(0), QStringLiteral("Connecting to 127.0.0.1"));
    EXPECT_EQ(l.at(1), QStringLiteral("Connected."));
    EXPECT_EQ(l.at(2), QStringLiteral("Transferring Image file ") + values().PictureFiles[1]
                           + QStringLiteral(" to FTP Host: 127.0.0.1 into Relative path pics/a.jpg"));
    EXPECT_TRUE(l.contains(QStringLiteral("Aborted: big.jpg")));
    EXPECT_EQ(l.last(), QStringLiteral("Logging off.  Bye!"));
    // big.jpg is missing because it was aborted, while c.jpg, which comes after it, was still
    // sent. This shows that Abort ends only the current file.
    EXPECT_EQ(peer.files(QStringLiteral("www/pics")), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_TRUE(w->closeButton()->isEnabled());
    EXPECT_FALSE(w->gauge()->isVisible());
    EXPECT_TRUE(prompts.messageTexts().isEmpty()); // an abort is not an error to report

    QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([] { return FtpWindow::current() == nullptr; }, 2000));
    EXPECT_EQ(FtpWindow::current(), nullptr);

    // Removing: the two that are there go, the missing one says nothing.
    w = runWindow(QString::fromLatin1(RemoveImagesMode));
    EXPECT_TRUE(peer.files(QStringLiteral("www/pics")).isEmpty());
    EXPECT_TRUE(lines(*w).contains(QStringLiteral("Deleting Image file pics/big.jpg from FTP Host 127.0.0.1")));
    EXPECT_TRUE(prompts.messageTexts().isEmpty());
}

TEST_F(FtpWindowTest, ErrorsAreShownExceptInRemoveMode)
{
    FtpPeer peer;
    useServer(peer);
    // The wrong password makes the login fail for both modes below.
    values().FTPPassword = QStringLiteral("wrong");
    values().PictureFiles = {};
    values().PictureFiles[1] = QStringLiteral("x.jpg");
    prompts.expectMessage(ftpErrorMessage(ftpcode::LoginFailed), QStringLiteral("Connection failed"), PromptIcon::Warning,
                         PromptButtons::Ok, PromptAnswer::Ok);
    FtpWindow* w = runWindow(QString::fromLatin1(UploadImagesMode));
    // The status ends right after the connect attempt, so no transfer line is written.
    EXPECT_EQ(lines(*w), (QStringList{QStringLiteral("Connecting to 127.0.0.1"), QStringLiteral("Unable to establish connection.")}));
    EXPECT_EQ(w->transfer().errorFlag(), ftpcode::LoginFailed);
    delete w;

    // In remove mode the same failure appears in the status list, but no message box is shown.
    w = runWindow(QString::fromLatin1(RemoveImagesMode));
    EXPECT_EQ(lines(*w).last(), QStringLiteral("Unable to establish connection."));
    EXPECT_EQ(prompts.pendingExpectations(), 0u);
    // The upload run's warning is the only message recorded.
    EXPECT_EQ(prompts.messageTexts().size(), 1); // only the upload's
}

TEST_F(FtpWindowTest, CallersRefuseWithTheirMessages)
{
    const QString pic = local.filePath(QStringLiteral("p.jpg"));
    writeFile(pic, "p");
    int opened = 0;
    auto openOptions = [&] { ++opened; };
    // A picture field naming no file stops first.
    prompts.expectMessage(QStringLiteral("Can't find graphic file: ") + local.filePath(QStringLiteral("gone.jpg"))
                             + QStringLiteral(". Upload not performed."),
                         QString(), PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    // The leading blank is trimmed before the file check, so the message quotes the path without
    // it. This refusal comes first even though every FTP setting is still blank, and it does not
    // call openOptions.
    EXPECT_FALSE(prepareImageUpload({QString(), QStringLiteral(" ") + local.filePath(QStringLiteral("gone.jpg")), pic}, openOptions));
    EXPECT_EQ(opened, 0);

    // Each step pairs a ProgramValues member with the message shown while that member is blank.
    struct Step {
        QString ProgramValues::*field;
        const char* text;
    };
    const Step steps[] = {
        {&ProgramValues::RemoteHost, "A Remote Host must be specified on the options screen before uploading images."},
        {&ProgramValues::RemotePort, "A Remote Port must be specified on the options screen before uploading images."},
        {&ProgramValues::FTPUserid, "An FTP Userid must be specified before uploading images.  Please supply on the Options panel under the ISP Properties tab."},
        {&ProgramValues::FTPPassword, "An FTP Password must be specified before uploading images.  Please supply on the Options panel under the ISP Properties tab."},
        {&ProgramValues::ImageLoc, "A Web Root Location must be specified before uploading images.  Please supply on the Options panel under the ISP Properties tab."},
    };
    // Each pass expects the message for the first setting that is still blank and then fills that
    // setting, so the checks are met in the order host, port, userid, password, web root. Each
    // refusal calls openOptions once, which gives the count of 5.
    for (const Step& s : steps) {
        prompts.expectMessage(QString::fromLatin1(s.text), QStringLiteral("Missing Information"), PromptIcon::Warning,
                             PromptButtons::Ok, PromptAnswer::Ok);
        EXPECT_FALSE(prepareImageUpload({QString(), pic, QString()}, openOptions));
        // "  x " is not blank after trimming, so that setting passes from then on.
        values().*(s.field) = QStringLiteral("  x ");
    }
    EXPECT_EQ(opened, 5);
    EXPECT_TRUE(prepareImageUpload({QString(), pic, QString()}, openOptions));
    // Each element of the given list is stored one index higher: element 1 (pic) becomes
    // PictureFiles[2], and elements 0 and 2 become the empty indexes 1 and 3.
    EXPECT_EQ(values().PictureFiles[1], QString());
    EXPECT_EQ(values().PictureFiles[2], pic);
    EXPECT_EQ(values().PictureFiles[3], QString());
    // The noun passed in replaces "images" in the message.
    EXPECT_EQ(ftpMissingText(FtpMissing::Host, QStringLiteral("files")),
              QStringLiteral("A Remote Host must be specified on the options screen before uploading files."));
}

TEST_F(FtpWindowTest, OptionsPanelTestsTheConnection)
{
    FtpPeer peer;
    OptionsWindow* w = OptionsWindow::showPanel(nullptr, OptionsTab::Connections);
    ASSERT_TRUE(w);
    // The helper fills the Options panel's line edit that has the given object name.
    auto set = [w](const char* name, const QString& text) { w->findChild<QLineEdit*>(QLatin1String(name))->setText(text); };
    set("txtRemoteHost", QStringLiteral("127.0.0.1"));
    set("txtRemotePort", peer.portText());
    set("txtFTPUserid", QStringLiteral("seller"));
    set("txtFTPPassword", QStringLiteral("secret"));
    prompts.expectMessage(QStringLiteral("The attempt to connect to 127.0.0.1 was successful."), QString(), PromptIcon::None,
                         PromptButtons::Ok, PromptAnswer::Ok);
    auto* secure = w->findChild<QCheckBox*>(QStringLiteral("chkFTPSecure"));
    ASSERT_TRUE(secure);
    EXPECT_FALSE(secure->isChecked()); // off by default
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdTestFTP")), Qt::LeftButton);
    // Clicking Test writes the panel's values to the settings, including the port and the TLS
    // choice.
    EXPECT_EQ(readSetting(keys::RemotePort), peer.portText()); // stored by the test
    EXPECT_EQ(readSetting(keys::FTPSecure), QStringLiteral("0"));

    // With TLS asked for, a server without it is refused.
    secure->setChecked(true);
    // The plain peer offers no TLS, so asking for it yields the NotSupported message.
    prompts.expectMessage(ftpErrorMessage(ftpcode::NotSupported), QStringLiteral("Connection failed"),
                          PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdTestFTP")), Qt::LeftButton);
    EXPECT_EQ(readSetting(keys::FTPSecure), QStringLiteral("1"));
    secure->setChecked(false);

    set("txtFTPPassword", QStringLiteral("bad"));
    prompts.expectMessage(ftpErrorMessage(ftpcode::LoginFailed), QStringLiteral("Connection failed"), PromptIcon::Warning,
                         PromptButtons::Ok, PromptAnswer::Ok);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdTestFTP")), Qt::LeftButton);
    // All three scripted messages were shown, in the order expected.
    EXPECT_EQ(prompts.pendingExpectations(), 0u);
}

} // namespace
} // namespace gw::test
