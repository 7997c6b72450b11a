// The upgrade check's windows offscreen: the note window, the maintenance window's button
// against a served file, and the daily run.

#include "UpgradeWindows.h"
#include "UpgradeServerSuite.h"

#include "MaintWindow.h"
#include "OptionsWindow.h"
#include "ScriptedPrompt.h"
#include "core/SettingKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace gw;
using gw::test::upgradeVariant;

namespace {

// The expected "nothing new" message text ends in two CR LF pairs.
const QString CrLf = QStringLiteral("\r\n");

// Stands in for the maintenance host; endProgram only counts its calls, so a test can see that a
// "Yes" ended the program exactly once.
struct TestMaintHost : MaintenanceHost {
    int ended = 0;
    void closeConnections() override {}
    void reopenDatabase() override {}
    void endProgram() override { ++ended; }
};

// Runs `act` on the modal window named `name` once it is shown (polling, since exec() blocks).
void whenModalShown(const QString& name, std::function<void(QWidget*)> act, bool* seen)
{
    // The timer is parented to qApp because the caller's exec() blocks; it polls every 20 ms and
    // deletes itself on the first match.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, act, seen] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == name && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            *seen = true;
            act(w);
        }
    });
    timer->start(20);
    // Gives up after 10 s; if the timer was already deleted, this single shot is dropped with it.
    QTimer::singleShot(10000, timer, [timer] { timer->stop(); });
}

// Every test shares the suite's one server; SetUp points the settings at it and serves the
// unchanged fixture again, so a test that served a variant does not affect the next.
class UpgradeWindowTest : public gw::test::UpgradeServerSuite {
protected:
    void SetUp() override
    {
        ASSERT_NE(server->port(), 0);
        writeSetting(keys::UpgradeServer, server->base());
        writeSetting(keys::FetchStallSeconds, QStringLiteral("5"));
        writeSetting(keys::ServerLocationVersion, QStringLiteral("4"));
        writeSetting(keys::AutoMsgNum, QStringLiteral("5"));
        // An old date, so the check is not skipped as already done today.
        writeSetting(keys::DateUpgraded, QStringLiteral("1/1/2020"));
        server->serve(upgradeVariant({}));
        installUpgradeCheck();
    }
    // Clears the tab filler after each test so a filler set by one test does not carry into the
    // next.
    void TearDown() override { setUpgradesTabFiller({}); }
    void expectNothingNew()
    {
        // Queues exactly one expected prompt and answers it with Ok.
        prompts.expectMessage(QStringLiteral("No Update was necessary.") + CrLf + CrLf, "Update Status",
                              PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    }
    TestMaintHost host;
};

TEST_F(UpgradeWindowTest, NoteWindowStoresItsCheckBoxTheMomentItIsClicked)
{
    // Three starting states: nothing written, "1" and "0"; only "0" starts unticked, and each pair
    // of clicks restores the starting value, so every case ends as it began.
    for (const char* stored : {"", "1", "0"}) {
        SCOPED_TRACE(stored);
        if (*stored)
            writeSetting(keys::ShowUpgradeNote, QLatin1String(stored));
        UpgradeNoteWindow note;
        EXPECT_EQ(note.objectName(), "frmUpgradeNote");
        EXPECT_EQ(note.windowTitle(), "Checking for Updates...");
        EXPECT_TRUE(note.isModal());
        auto* box = note.findChild<QCheckBox*>("chkShowNote");
        auto* ok = note.findChild<QPushButton*>("cmdOK");
        auto* text = note.findChild<QLabel*>("lblNote");
        ASSERT_TRUE(box && ok && text);
        EXPECT_EQ(box->text(), "&Show this note at Startup");
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_TRUE(text->text().contains("once a day", Qt::CaseInsensitive));
        EXPECT_TRUE(text->text().contains("Maintenance window"));
        const bool ticked = QLatin1String(stored) != QLatin1String("0");
        EXPECT_EQ(box->isChecked(), ticked);
        note.show();
        box->click();
        // The setting is checked before OK is pressed, which shows it is written when the box is
        // clicked; for example a stored "0" becomes "1" here and "0" again after the second click.
        EXPECT_EQ(readSetting(keys::ShowUpgradeNote), ticked ? "0" : "1"); // before OK
        box->click();
        EXPECT_EQ(readSetting(keys::ShowUpgradeNote), ticked ? "1" : "0");
        ok->click();
        EXPECT_EQ(note.result(), QDialog::Accepted);
        EXPECT_FALSE(note.isVisible());
    }
}

TEST_F(UpgradeWindowTest, MaintenanceButtonRunsTheCheckAgainstTheServedFile)
{
    MaintWindow maint(host, nullptr);
    auto* frame = maint.findChild<QGroupBox*>("fraUpgrades");
    ASSERT_TRUE(frame);
    auto* button = frame->findChild<QPushButton*>("cmdUpgradeTest");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Click here to ensure you are up to date.");
    EXPECT_TRUE(frame->findChild<QCheckBox*>("chkUpgradeAlways"));

    expectNothingNew();
    // The check runs to its end inside click(), so the date is already today and the queued prompt
    // has been used up when click() returns.
    button->click();
    EXPECT_EQ(readSetting(keys::DateUpgraded), QDate::currentDate().toString("MM/dd/yyyy"));
    EXPECT_EQ(prompts.pendingExpectations(), 0u);

    // A newer version, "Yes": the download page opens and the program ends through the host.
    writeSetting(keys::DateUpgraded, QStringLiteral("1/1/2020"));
    server->serve(upgradeVariant({{"CurrentExeVersion=\"2.01\"", "CurrentExeVersion=\"2.2\""}}));
    prompts.expectMessageStartingWith(QStringLiteral("ATTENTION!"), "Update Status", PromptIcon::Warning,
                                      PromptButtons::YesNo, PromptAnswer::Yes);
    button->click();
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(prompts.browserOpenings(), QStringList{"https://www.ravenmoor.example/download/"});
    // Choosing "Yes" opens the download page and ends the program through the host, but leaves the
    // date unstored.
    EXPECT_EQ(readSetting(keys::DateUpgraded), "1/1/2020");
}

TEST_F(UpgradeWindowTest, WithoutTheFillerTheTabKeepsOnlyItsCheckBox)
{
    // With an empty filler the tab builds no upgrade button, but it keeps its check box.
    setUpgradesTabFiller({});
    MaintWindow maint(host, nullptr);
    EXPECT_FALSE(maint.findChild<QPushButton*>("cmdUpgradeTest"));
    EXPECT_TRUE(maint.findChild<QCheckBox*>("chkUpgradeAlways"));
}

TEST_F(UpgradeWindowTest, CheckClosesAnOpenOptionsPanelFirst)
{
    QPointer<OptionsWindow> panel = OptionsWindow::showPanel(nullptr);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->isVisible());
    expectNothingNew();
    WindowUpgradeHost h(host);
    EXPECT_EQ(upgrade::runUpgradeCheck(h), upgrade::CheckOutcome::Reported);
    // Flushes pending deferred deletes, so a panel closed with deleteLater is destroyed and the
    // QPointer becomes null; a panel that is only hidden also passes.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!panel || !panel->isVisible());
    EXPECT_EQ(OptionsWindow::current(), nullptr);
}

TEST_F(UpgradeWindowTest, DailyRunShowsTheNoteThenChecks)
{
    QWidget main;
    main.show();
    bool noteSeen = false;
    // The watcher presses OK on the note window while runDailyUpgradeCheck blocks in its modal
    // loop.
    whenModalShown("frmUpgradeNote", [](QWidget* w) { w->findChild<QPushButton*>("cmdOK")->click(); }, &noteSeen);
    expectNothingNew();
    WindowUpgradeHost h(host);
    EXPECT_EQ(runDailyUpgradeCheck(&main, h), upgrade::CheckOutcome::Reported);
    EXPECT_TRUE(noteSeen);
    EXPECT_EQ(readSetting(keys::DateUpgraded), QDate::currentDate().toString("MM/dd/yyyy"));

    // Switched off on the note: the next daily run checks without it.
    writeSetting(keys::ShowUpgradeNote, QStringLiteral("0"));
    expectNothingNew();
    bool shownAgain = false;
    // This watcher would close the note if it appeared; it never fires and simply stops after its
    // 10 s.
    whenModalShown("frmUpgradeNote", [](QWidget* w) { w->close(); }, &shownAgain);
    EXPECT_EQ(runDailyUpgradeCheck(&main, h), upgrade::CheckOutcome::Reported);
    EXPECT_FALSE(shownAgain);
}

TEST_F(UpgradeWindowTest, ScheduledRunWaitsForTheEventLoopAndSkipsAGoneMainWindow)
{
    // The prompt count builds up across the three blocks: the first adds the single expected
    // prompt, and the other two must add none.
    writeSetting(keys::ShowUpgradeNote, QStringLiteral("0"));
    {
        QWidget main;
        main.show();
        scheduleDailyUpgradeCheck(&main, host);
        // Nothing before the event loop turns.
        EXPECT_TRUE(prompts.shown().empty());
        expectNothingNew();
        // QTRY processes events while it polls, which lets the queued check run, for at most 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.shown().size(), std::size_t(1), 10000);
    }
    {
        QWidget main;
        main.show();
        scheduleDailyUpgradeCheck(&main, host);
        // Hidden before the event loop turns, so the queued run must find no visible main window
        // and do nothing.
        main.hide(); // closed by then
        QTest::qWait(300);
        EXPECT_EQ(prompts.shown().size(), 1u);
    }
    {
        auto* main = new QWidget;
        main->show();
        scheduleDailyUpgradeCheck(main, host);
        // Deleted before the queued run, which must then skip it and not touch the freed widget.
        delete main;
        QTest::qWait(300);
        EXPECT_EQ(prompts.shown().size(), 1u);
    }
}

TEST_F(UpgradeWindowTest, DailyRunAgainstASilentServerEndsQuietlyAndKeepsTheWindowAlive)
{
    gw::test::SilentServer silent;
    writeSetting(keys::UpgradeServer, silent.base());
    // A 2 s stall time-out against a listener that never answers; the check must give up within 6
    // s.
    writeSetting(keys::FetchStallSeconds, QStringLiteral("2"));
    writeSetting(keys::ShowUpgradeNote, QStringLiteral("0"));
    QWidget main;
    main.show();
    // Events keep flowing during the wait.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(50);
    QElapsedTimer t;
    t.start();
    WindowUpgradeHost h(host);
    EXPECT_EQ(runDailyUpgradeCheck(&main, h), upgrade::CheckOutcome::NothingFetched);
    EXPECT_LT(t.elapsed(), 6000);
    // At a 50 ms interval, more than 10 ticks means the event loop kept running for over half a
    // second during the wait.
    EXPECT_GT(ticks, 10);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(readSetting(keys::DateUpgraded), "1/1/2020");
}

} // namespace
