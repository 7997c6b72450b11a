// The upgrade check without a window, against server files served on 127.0.0.1.

#include "UpgradeCheck.h"
#include "UpgradeServerSuite.h"

#include "FetchPage.h"

#include "ScriptedPrompt.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gw;
using namespace gw::upgrade;
using gw::test::upgradeVariant;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Each override only counts its calls. Because today() is fixed, a stored DateUpgraded always
// reads "03/05/2026", month first with leading zeros.
struct TestHost : UpgradeHost {
    int ended = 0;
    int panelClosed = 0;
    void closeOptionsPanel() override { ++panelClosed; }
    void endProgram() override { ++ended; }
    QDate today() override { return QDate(2026, 3, 5); }
};

// Stored before each run: the addresses of an older set, so a rewrite shows.
const std::pair<const SettingKey*, const char*> StoredAddresses[] = {
    {&keys::HomePage, "http://stored.example/home"},
    {&keys::EbayStartPage, "http://stored.example/start"},
    {&keys::EbayRelistPage, "http://stored.example/relist"},
    {&keys::EbayLeaveFeedback, "http://stored.example/leave"},
    {&keys::EbayViewFeedback, "http://stored.example/view"},
    {&keys::EbaySellerReport, "http://stored.example/report"},
    {&keys::EbayListing, "http://stored.example/item"},
    {&keys::EbayDutchBidHistory, "http://stored.example/dutch"},
};

// The 2.1 record's addresses in the fixture.
const char* const ServedAddresses[] = {
    "http://www.ravenmoor.example/home/",
    "https://cgi5.ebay.example/ws/eBayISAPI.dll?SellItem",
    "https://cgi5.ebay.example/ws/eBayISAPI.dll?Relist",
    "https://feedback.ebay.example/ws/eBayISAPI.dll?LeaveFeedback",
    "https://feedback.ebay.example/ws/eBayISAPI.dll?ViewFeedback&userid=",
    "https://reports.ebay.example/ws/eBayISAPI.dll?SellerList&userid=",
    "https://item.ebay.example/ws/eBayISAPI.dll?ViewItem&item=",
    "https://offer.ebay.example/ws/eBayISAPI.dll?DutchBids&item=",
};

class UpgradeCheckTest : public gw::test::UpgradeServerSuite {
protected:
    void SetUp() override
    {
        // Port 0 means the local HTTP server did not start. An ASSERT in SetUp stops the test
        // before anything runs.
        ASSERT_NE(server->port(), 0) << "python3 -m http.server did not start";
        writeSetting(keys::UpgradeServer, server->base());
        // This keeps any stalled fetch short; the stall test shows how this value bounds the
        // elapsed time.
        writeSetting(keys::FetchStallSeconds, QStringLiteral("5"));
        for (const auto& [key, value] : StoredAddresses)
            writeSetting(*key, QLatin1String(value));
        // The in-memory copies get a marker value, so a test can tell whether the check rewrote
        // them as well as the stored settings.
        values().HomePage = QStringLiteral("copy");
        values().EbayStartPage = QStringLiteral("copy");
    }
    // The stored versions that make the fixture hold nothing new.
    void storeCurrent()
    {
        // The fixture serves ServerLocationVersion 4 and MsgNum 5. Equal stored values therefore
        // mean there is no new address set and no new message.
        writeSetting(keys::ServerLocationVersion, QStringLiteral("4"));
        writeSetting(keys::AutoMsgNum, QStringLiteral("5"));
    }
    // A missing key shows as "<absent>", so an unwritten value differs from an empty one in the
    // failure output.
    QString stored(const SettingKey& k) { return hasSetting(k) ? readSetting(k) : QStringLiteral("<absent>"); }
    void expectAddressesUnchanged()
    {
        // Only the stored settings and the HomePage copy are checked here; EbayStartPage's copy is
        // not.
        for (const auto& [key, value] : StoredAddresses)
            EXPECT_EQ(readSetting(*key), QLatin1String(value)) << key->key;
        EXPECT_EQ(values().HomePage, "copy");
    }
    TestHost host;
};

TEST_F(UpgradeCheckTest, NothingNewReportsSoAndStoresToday)
{
    storeCurrent();
    // An empty edit list serves the fixture file unchanged.
    server->serve(upgradeVariant({}));
    prompts.expectMessage(QStringLiteral("No Update was necessary.") + CrLf + CrLf, "Update Status",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::Reported);
    EXPECT_EQ(stored(keys::DateUpgraded), "03/05/2026");
    // Reporting closes the options panel exactly once.
    EXPECT_EQ(host.panelClosed, 1);
    expectAddressesUnchanged();
    EXPECT_EQ(stored(keys::ServerLocationVersion), "4");
    EXPECT_EQ(stored(keys::AutoMsgNum), "5");
}

TEST_F(UpgradeCheckTest, VersionRuleMajorPlusMinorOverHundred)
{
    // The program is version 2.1, which counts as 2.01.
    struct Case {
        const char* served;
        bool offered;
    };
    // The program's 2.1 counts as 2.01, while served values act as plain decimals. So "2.1" (2.10)
    // and "2.02" are above it and are offered. "2.01", "1.99" and " 2.010 " are not offered; the
    // last has its blanks ignored and equals 2.01.
    for (const Case c : {Case{"2.01", false}, Case{"2.1", true}, Case{"2.02", true}, Case{"1.99", false},
                         Case{" 2.010 ", false}}) {
        SCOPED_TRACE(c.served);
        storeCurrent();
        // The whole attribute run is replaced, not only the version, so the charges version and
        // message number stay at their current values.
        const QString exe = QStringLiteral("CurrentExeVersion=\"%1\" CurrentChargesVersion=\"3\" MsgNum=\"5\"")
                                .arg(QLatin1String(c.served));
        const QByteArray edit = exe.toUtf8();
        server->serve(upgradeVariant(
            {{"CurrentExeVersion=\"2.01\" CurrentChargesVersion=\"3\" MsgNum=\"5\"", edit.constData()}}));
        if (c.offered) {
            const QString text = QStringLiteral("ATTENTION!") + CrLf + CrLf
                                 + "You need to upgrade your program executable.  If you click YES below, a "
                                   "browser will be opened to the web page at https://www.ravenmoor.example/download/. "
                                 + CrLf + CrLf
                                 + "You will then exit Gavelwise Heritage allowing you to follow the instructions "
                                   "on that site to upgrade."
                                 + CrLf + CrLf + "Faster listings and a new theme." + CrLf + CrLf
                                 + "Click YES to exit GW and upgrade now, or click NO to upgrade later.";
            // Answering No declines the offer; the loop then checks that the check still reports
            // and ends nothing.
            prompts.expectMessage(text, "Update Status", PromptIcon::Warning, PromptButtons::YesNo, PromptAnswer::No);
        } else {
            prompts.expectMessage(QStringLiteral("No Update was necessary.") + CrLf + CrLf, "Update Status",
                                  PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
        }
        // An old date is stored first, so the assertion below proves that the check wrote today's
        // date.
        writeSetting(keys::DateUpgraded, QStringLiteral("1/1/2020"));
        EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::Reported);
        // "No" goes on and stores the day like any other report.
        EXPECT_EQ(stored(keys::DateUpgraded), "03/05/2026");
        EXPECT_EQ(host.ended, 0);
        EXPECT_TRUE(prompts.browserOpenings().isEmpty());
    }
}

TEST_F(UpgradeCheckTest, YesOpensTheDownloadPageEndsTheProgramAndKeepsTheDate)
{
    writeSetting(keys::ServerLocationVersion, QStringLiteral("4"));
    // The stored message number 4 is below the served 5, so the server's message comes along with
    // the upgrade offer.
    writeSetting(keys::AutoMsgNum, QStringLiteral("4"));
    writeSetting(keys::DateUpgraded, QStringLiteral("02/01/2026"));
    server->serve(upgradeVariant({{"CurrentExeVersion=\"2.01\"", "CurrentExeVersion=\"2.1\""}}));
    prompts.expectMessageStartingWith(QStringLiteral("ATTENTION!") + CrLf + CrLf + "You need to upgrade",
                                      "Update Status", PromptIcon::Warning, PromptButtons::YesNo, PromptAnswer::Yes);
    // Yes opens the download page once and ends the program once. DateUpgraded keeps its earlier
    // value.
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::UpgradeChosen);
    EXPECT_EQ(prompts.browserOpenings(), QStringList{"https://www.ravenmoor.example/download/"});
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(stored(keys::DateUpgraded), "02/01/2026");
    // The message came with the offer, and its number stays taken.
    ASSERT_EQ(prompts.messageTexts().size(), 1);
    // The message text follows the new-features text directly, with no break, and blank lines come
    // before the closing question.
    EXPECT_TRUE(prompts.messageTexts()[0].contains(QStringLiteral("Faster listings and a new theme.Message from Ravenmoor:")
                                                   + CrLf + "Spring sale: half price upgrades until May." + CrLf + CrLf
                                                   + CrLf + CrLf + "Click YES"));
    // The message number is stored even though the program ends, so the message is not shown
    // again.
    EXPECT_EQ(stored(keys::AutoMsgNum), "5");
}

TEST_F(UpgradeCheckTest, DownloadAddressThatIsNotWebIsNeverHandedToTheSystem)
{
    storeCurrent();
    // The second edit swaps the web download address for a local file address.
    server->serve(upgradeVariant({{"CurrentExeVersion=\"2.01\"", "CurrentExeVersion=\"3.0\""},
                                  {"<UpgradeURL>https://www.ravenmoor.example/download/", "<UpgradeURL>file:///bin/sh"}}));
    prompts.expectMessageStartingWith(QStringLiteral("ATTENTION!"), "Update Status", PromptIcon::Warning,
                                      PromptButtons::YesNo, PromptAnswer::Yes);
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::UpgradeChosen);
    // The program still ends when Yes is answered, but the non-web address is never opened.
    EXPECT_TRUE(prompts.browserOpenings().isEmpty());
    EXPECT_EQ(host.ended, 1);
}

TEST_F(UpgradeCheckTest, AddressSetTakenOnlyWhenNewer)
{
    // Equal versions: nothing rewritten.
    storeCurrent();
    server->serve(upgradeVariant({}));
    prompts.expectMessageStartingWith(QStringLiteral("No Update was necessary."), "Update Status",
                                      PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    // The outcome is not checked here; only the addresses matter for the equal-version case.
    runUpgradeCheck(host);
    expectAddressesUnchanged();

    // Stored 3, served 4: all eight keys, the six copies and the version.
    writeSetting(keys::ServerLocationVersion, QStringLiteral("3"));
    prompts.expectMessage(QStringLiteral("ATTENTION!") + CrLf + CrLf
                              + "The Server settings were outdated and have been successfully updated." + CrLf + CrLf,
                          "Update Status", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::Reported);
    // The two arrays pair up by index, so entry i of StoredAddresses should now hold entry i of
    // ServedAddresses.
    for (std::size_t i = 0; i < std::size(StoredAddresses); ++i)
        EXPECT_EQ(readSetting(*StoredAddresses[i].first), QLatin1String(ServedAddresses[i]))
            << StoredAddresses[i].first->key;
    // Six copies follow the set. The relist and bid-history addresses have no copy checked.
    const ProgramValues& v = values();
    EXPECT_EQ(v.HomePage, ServedAddresses[0]);
    EXPECT_EQ(v.EbayStartPage, ServedAddresses[1]);
    EXPECT_EQ(v.EbayLeaveFeedback, ServedAddresses[3]);
    EXPECT_EQ(v.EbayViewFeedback, ServedAddresses[4]);
    EXPECT_EQ(v.EbaySellerReport, ServedAddresses[5]);
    EXPECT_EQ(v.EbayListing, ServedAddresses[6]);
    EXPECT_EQ(stored(keys::ServerLocationVersion), "4");
    EXPECT_EQ(stored(keys::DateUpgraded), "03/05/2026");

    // Empty (like absent) counts as 0, so a first run takes the set.
    writeSetting(keys::ServerLocationVersion, QString());
    prompts.expectMessageStartingWith(QStringLiteral("ATTENTION!"), "Update Status", PromptIcon::Warning,
                                      PromptButtons::Ok, PromptAnswer::Ok);
    runUpgradeCheck(host);
    EXPECT_EQ(stored(keys::ServerLocationVersion), "4");
}

TEST_F(UpgradeCheckTest, NonWebAddressInTheFileKeepsTheStoredOne)
{
    writeSetting(keys::ServerLocationVersion, QStringLiteral("3"));
    writeSetting(keys::AutoMsgNum, QStringLiteral("5"));
    // Three addresses are replaced, with a file address, a script address and an empty one. Each
    // is rejected and keeps its stored value.
    server->serve(upgradeVariant({{"<HomePage>http://www.ravenmoor.example/home/", "<HomePage>file:///etc/passwd"},
                                  {"<StartPage>https://cgi5.ebay.example/ws/eBayISAPI.dll?SellItem",
                                   "<StartPage>javascript:alert(document.cookie)"},
                                  {"<Listing>https://item.ebay.example/ws/eBayISAPI.dll?ViewItem&item=", "<Listing>"}}));
    prompts.expectMessageStartingWith(QStringLiteral("ATTENTION!"), "Update Status", PromptIcon::Warning,
                                      PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::Reported);
    EXPECT_EQ(readSetting(keys::HomePage), "http://stored.example/home");
    EXPECT_EQ(readSetting(keys::EbayStartPage), "http://stored.example/start");
    EXPECT_EQ(readSetting(keys::EbayListing), "http://stored.example/item");
    // A rejected address also leaves its in-memory copy at the marker.
    EXPECT_EQ(values().HomePage, "copy");
    EXPECT_EQ(values().EbayStartPage, "copy");
    // The good ones of the set are taken.
    EXPECT_EQ(readSetting(keys::EbayRelistPage), ServedAddresses[2]);
    EXPECT_EQ(readSetting(keys::EbayLeaveFeedback), ServedAddresses[3]);
    // The version is still advanced to 4 even though some addresses were refused.
    EXPECT_EQ(stored(keys::ServerLocationVersion), "4");
}

TEST_F(UpgradeCheckTest, MessageShownOncePerNumber)
{
    writeSetting(keys::ServerLocationVersion, QStringLiteral("4"));
    writeSetting(keys::AutoMsgNum, QStringLiteral("4"));
    server->serve(upgradeVariant({}));
    // Stored 4 is below the served 5, so the message is shown on its own with a warning icon, and
    // 5 is then stored.
    prompts.expectMessage(QStringLiteral("ATTENTION!") + CrLf + CrLf + "Message from Ravenmoor:" + CrLf
                              + "Spring sale: half price upgrades until May." + CrLf + CrLf,
                          "Update Status", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    runUpgradeCheck(host);
    EXPECT_EQ(stored(keys::AutoMsgNum), "5");
    // Equal now: not shown again.
    prompts.expectMessage(QStringLiteral("No Update was necessary.") + CrLf + CrLf, "Update Status",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    runUpgradeCheck(host);
    EXPECT_EQ(stored(keys::AutoMsgNum), "5");
    // A stored number above the server's (a message withdrawn) is not shown either.
    writeSetting(keys::AutoMsgNum, QStringLiteral("9"));
    prompts.expectMessageStartingWith(QStringLiteral("No Update was necessary."), "Update Status",
                                      PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    runUpgradeCheck(host);
    EXPECT_EQ(stored(keys::AutoMsgNum), "9");
}

TEST_F(UpgradeCheckTest, MissingMarkerShowsTheErrorBoxAndStoresNothing)
{
    writeSetting(keys::ServerLocationVersion, QStringLiteral("3"));
    writeSetting(keys::AutoMsgNum, QStringLiteral("4"));
    writeSetting(keys::DateUpgraded, QStringLiteral("1/1/2020"));
    struct Case {
        const char* cut;
    };
    for (const char* cut : {"<NewFeatures>", "<ServerData ExeVersion=\"2.1\"", "<DutchBidHistory>"}) {
        SCOPED_TRACE(cut);
        const QByteArray empty;
        // An empty replacement deletes the marker from the served file.
        server->serve(upgradeVariant({{cut, empty.constData()}}));
        // Each missing marker gives error 5, and nothing is written: no addresses, versions or
        // date.
        prompts.expectStandardError(5, "Gavelwise");
        EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::Failed);
        expectAddressesUnchanged();
        EXPECT_EQ(stored(keys::ServerLocationVersion), "3");
        EXPECT_EQ(stored(keys::AutoMsgNum), "4");
        EXPECT_EQ(stored(keys::DateUpgraded), "1/1/2020");
    }
}

TEST_F(UpgradeCheckTest, BadNumberShowsTheErrorBoxAndKeepsWhatWasStoredBefore)
{
    writeSetting(keys::ServerLocationVersion, QStringLiteral("3"));
    writeSetting(keys::AutoMsgNum, QStringLiteral("4"));
    writeSetting(keys::DateUpgraded, QStringLiteral("1/1/2020"));
    // The message number is converted after the new address set was stored.
    server->serve(upgradeVariant({{"MsgNum=\"5\"", "MsgNum=\"five\""}}));
    prompts.expectStandardError(13, "Gavelwise");
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::Failed);
    EXPECT_EQ(readSetting(keys::EbayStartPage), ServedAddresses[1]);
    EXPECT_EQ(stored(keys::ServerLocationVersion), "4");
    EXPECT_EQ(stored(keys::AutoMsgNum), "4");
    EXPECT_EQ(stored(keys::DateUpgraded), "1/1/2020");
    ASSERT_EQ(prompts.shown().size(), 1u);
    // The error box text is "Error # <number> was generated by <source>", a carriage return, then
    // the error's description.
    EXPECT_EQ(prompts.shown()[0].text, "Error # 13 was generated by Gavelwise\rType mismatch");

    // A set version that is not a number: nothing at all is stored.
    writeSetting(keys::ServerLocationVersion, QStringLiteral("3"));
    writeSetting(keys::EbayStartPage, QStringLiteral("http://stored.example/start"));
    // A set version that is not a number fails before any address is written, so the restored
    // start page and version 3 survive.
    server->serve(upgradeVariant({{"ServerLocationVersion=\"4\"", "ServerLocationVersion=\"4a\""}}));
    prompts.expectStandardError(13, "Gavelwise");
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::Failed);
    EXPECT_EQ(readSetting(keys::EbayStartPage), "http://stored.example/start");
    EXPECT_EQ(stored(keys::ServerLocationVersion), "3");
}

TEST_F(UpgradeCheckTest, EmptyOrFailedDownloadIsSilent)
{
    writeSetting(keys::ServerLocationVersion, QStringLiteral("3"));
    writeSetting(keys::DateUpgraded, QStringLiteral("1/1/2020"));
    // An empty body, a 404 and a refused connection on port 1 all give NothingFetched. None of
    // them shows a prompt or stores anything.
    server->serve(QString());
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::NothingFetched);
    server->remove(); // 404
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::NothingFetched);
    writeSetting(keys::UpgradeServer, QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::NothingFetched);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(stored(keys::DateUpgraded), "1/1/2020");
    EXPECT_EQ(stored(keys::ServerLocationVersion), "3");
    expectAddressesUnchanged();
}

TEST_F(UpgradeCheckTest, ServerThatNeverAnswersEndsAfterTheStallTimeOut)
{
    // This server accepts connections but never answers. With a 2-second stall, the check must end
    // between 1.5 and 6 seconds later, silently.
    gw::test::SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    writeSetting(keys::UpgradeServer, silent.base() + "/");
    writeSetting(keys::FetchStallSeconds, QStringLiteral("2"));
    writeSetting(keys::DateUpgraded, QStringLiteral("1/1/2020"));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::NothingFetched);
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_GE(t.elapsed(), 1500);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(stored(keys::DateUpgraded), "1/1/2020");
    expectAddressesUnchanged();
}

TEST_F(UpgradeCheckTest, ServedOverHttpsWithTheServersCertificateTrusted)
{
    // The first folder holds the served file under rmhome/upgrade.txt, the path serverFileAddress
    // appends. The second gives the TLS helper a place for its certificate files.
    QTemporaryDir folder, tls;
    ASSERT_TRUE(QDir(folder.path()).mkpath("rmhome"));
    {
        QFile f(QDir(folder.path()).filePath("rmhome/upgrade.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(upgradeVariant({}).toUtf8());
    }
    QProcess peer;
    peer.start("python3", {GW_TLS_SERVER, folder.path(), tls.path()});
    ASSERT_TRUE(peer.waitForStarted(10000));
    QString said;
    // Output is read until "READY" appears, or until 20 seconds pass without new output.
    while (!said.contains("READY") && peer.waitForReadyRead(20000))
        said += QString::fromUtf8(peer.readAllStandardOutput());
    // The helper prints "HTTPS <port>" and "CA <path>". An empty port means it never became ready,
    // and the test stops with what it printed.
    const auto port = QRegularExpression("HTTPS (\\d+)").match(said).captured(1);
    const auto ca = QRegularExpression("CA (\\S+)").match(said).captured(1);
    ASSERT_FALSE(port.isEmpty()) << said.toStdString();
    writeSetting(keys::UpgradeServer, "https://127.0.0.1:" + port);
    storeCurrent();

    // An unknown certificate: nothing read, nothing said.
    setExtraCaFile(QString());
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::NothingFetched);
    EXPECT_TRUE(prompts.shown().empty());

    setExtraCaFile(ca);
    prompts.expectMessage(QStringLiteral("No Update was necessary.") + CrLf + CrLf, "Update Status",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::Reported);
    // The extra CA is cleared so that no later test trusts this certificate.
    setExtraCaFile(QString());
    peer.closeWriteChannel();
    // The helper gets up to 5 seconds to finish after its input is closed.
    peer.waitForFinished(5000);
}

TEST(UpgradeAddress, ConfiguredServerPlusFixedPath)
{
    gw::test::TempSettings s;
    // With no UpgradeServer stored, the default server is used.
    EXPECT_EQ(serverFileAddress(), "http://www.ravenmoor.example/rmhome/upgrade.txt");
    // Surrounding blanks and the trailing slash are dropped before the fixed path is added.
    writeSetting(keys::UpgradeServer, QStringLiteral(" https://updates.example:8443/ "));
    EXPECT_EQ(serverFileAddress(), "https://updates.example:8443/rmhome/upgrade.txt");
}

TEST(UpgradeAddress, OnlyHttpAndHttpsServersAreAsked)
{
    gw::test::TempSettings s;
    gw::test::ScriptedPrompt prompts;
    struct Recorder : TestHost {
        QStringList asked;
        // Every address that reaches the fetch is recorded. The empty reply counts as nothing
        // fetched, so no network is used.
        QString fetchServerFile(const QString& address) override
        {
            asked << address;
            return QString();
        }
    } host;
    // A file or ftp scheme, an empty value and a bare host and port are each refused before any
    // fetch.
    for (const char* server : {"file:///tmp", "ftp://127.0.0.1", "", "127.0.0.1:80"}) {
        writeSetting(keys::UpgradeServer, QLatin1String(server));
        EXPECT_EQ(runUpgradeCheck(host), CheckOutcome::NothingFetched) << server;
    }
    EXPECT_TRUE(host.asked.isEmpty()) << host.asked.join(' ').toStdString();
    writeSetting(keys::UpgradeServer, QStringLiteral("http://127.0.0.1:9"));
    runUpgradeCheck(host);
    // An http server is asked exactly once, with the fixed path added.
    EXPECT_EQ(host.asked, QStringList{"http://127.0.0.1:9/rmhome/upgrade.txt"});
    EXPECT_TRUE(prompts.shown().empty());
}

} // namespace

int main(int argc, char** argv)
{
    // The application object exists for the whole run, before any test creates Qt objects that
    // depend on one.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
