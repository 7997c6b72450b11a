// The "Loading Web Page" window against the fixture server: its lines, the one-second start,
// Abort and the close box ending the fetch at once, the proxy port error box; and the main
// window's View Counters running through it.

#include "FetchPeers.h"
#include "FixtureServerSuite.h"

#include "Counters.h"
#include "ItemBrowser.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"
#include "LoadWebPageWindow.h"
#include "MainWindowFixture.h"
#include "MarketFetchCommands.h"

#include "ScriptedPrompt.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace gw;
using gw::test::FixtureServer;

namespace {

// Evaluated during static initialisation, so the control path is set before any test runs.
const bool controlPathSet = gw::test::useControlsFrom(GW_PROGRAM_FOLDER);

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies the window's status rows in display order.
QStringList lines(const LoadWebPageWindow& w)
{
    QStringList out;
    for (int i = 0; i < w.statusList()->count(); ++i)
        out << w.statusList()->item(i)->text();
    return out;
}

// Runs the event loop until `done` or the time-out.
template <typename F>
bool waitFor(F done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(5);
    return done();
}

// One plain HTTP fixture server is shared across the suite, on top of the prompt-scripting base
// fixture.
class LoadWindow : public gw::test::WithFixtureServer<gw::test::PromptTest> {
protected:
    void SetUp() override
    {
        values().ProgramDir = dir.path();
        LoadWindowTimings t;
        // A one-second start delay, no settle wait, and "Aborting connection..." lingering for 300
        // ms. Tests that pass their own timings override these.
        t.startDelayMs = 1000;
        t.fetch.settleMs = 0;
        t.fetch.abortLingerMs = 300;
        LoadWebPageWindow::setDefaultTimings(t);
    }
    // Restores the default timings so other suites see the window's normal behaviour.
    void TearDown() override { LoadWebPageWindow::setDefaultTimings(LoadWindowTimings{}); }

    int requests(const QString& path) const
    {
        return int(server->log().filter("GET " + path + " HTTP/").size());
    }

    QTemporaryDir dir;
};

TEST_F(LoadWindow, ShowsEveryLineAndStartsAfterOneSecond)
{
    LoadWebPageWindow w(server->url("/page.htm?window"));
    EXPECT_EQ(w.objectName(), "frmLoadWebPage");
    EXPECT_EQ(w.windowTitle(), "Loading Web Page");
    EXPECT_EQ(w.findChild<QListWidget*>("lstStatus"), w.statusList());
    auto* abort = w.findChild<QPushButton*>("cmdAbort");
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->text(), "&Abort");
    ASSERT_TRUE(w.findChild<QTimer*>("Timer1"));
    EXPECT_TRUE(w.isModal());

    QElapsedTimer t;
    t.start();
    w.show();
    // After 700 ms the one-second start delay has not expired, so there are no lines yet and no
    // request has been made.
    QTest::qWait(700);
    EXPECT_EQ(w.statusList()->count(), 0);
    EXPECT_EQ(requests("/page.htm?window"), 0);
    ASSERT_TRUE(waitFor([&] { return w.session().isEnded(); }));
    EXPECT_GE(t.elapsed(), 1000);
    // Lets the last queued lines reach the list before it is read.
    QTest::qWait(50);
    EXPECT_EQ(lines(w), (QStringList{"Attempting to make connection, please wait...", "Connecting to page...",
                                     "Retrieving page.... ( bytes read 103 of 103 (100%)", "Done.", "Disconnected."}));
    // The selection follows the newest line.
    EXPECT_EQ(w.statusList()->currentRow(), w.statusList()->count() - 1);
    EXPECT_TRUE(w.session().result().text.startsWith("<html>\r\n"));
    EXPECT_FALSE(w.isVisible()); // closed itself
}

TEST_F(LoadWindow, ProxyLineComesFirst)
{
    gw::test::Tinyproxy proxy;
    ASSERT_TRUE(proxy.ready);
    writeSetting(keys::UseProxy, "1");
    writeSetting(keys::ProxyServer, "127.0.0.1");
    writeSetting(keys::ProxyPort, QString::number(proxy.port));
    // No start delay, settle or abort linger, so the proxy fetch begins as soon as the window
    // shows.
    LoadWebPageWindow w(server->url("/page.htm?proxied"), nullptr, {0, {0, 0}});
    w.show();
    ASSERT_TRUE(waitFor([&] { return w.session().isEnded(); }));
    QTest::qWait(50);
    ASSERT_GE(lines(w).size(), 2);
    EXPECT_EQ(lines(w).mid(0, 2), (QStringList{"Using Proxy 127.0.0.1...", "Attempting to make connection, please wait..."}));
    EXPECT_FALSE(w.session().result().text.isEmpty());
}

TEST_F(LoadWindow, AbortEndsTheFetchAtOnce)
{
    // The 300 ms linger makes "Aborting connection..." stay visible for a measurable time.
    LoadWebPageWindow w(server->url("/trickle?count=600&size=100&every=0.05"), nullptr, {0, {0, 300}});
    w.show();
    ASSERT_TRUE(waitFor([&] { return lines(w).join('\n').contains("Retrieving page"); }));
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(w.abortButton(), Qt::LeftButton);
    // Clicking Abort ends the session at once, checked right after the click without any event
    // loop wait.
    EXPECT_TRUE(w.session().isEnded());
    EXPECT_TRUE(w.session().result().text.isEmpty());
    EXPECT_TRUE(w.session().result().cancelled);
    EXPECT_EQ(lines(w).last(), "Aborting connection...");
    // "Aborting connection..." stays on screen a moment, then the window closes.
    ASSERT_TRUE(waitFor([&] { return !w.isVisible(); }, 3000));
    // The window closes only after about the 300 ms linger, with the Abort line still last.
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_EQ(lines(w).last(), "Aborting connection...");
}

TEST_F(LoadWindow, CloseBoxEndsTheFetchLikeAbort)
{
    struct Case {
        const char* name;
        int settleMs;
        const char* path;
    };
    // The first case closes after more than two lines, mid-download. The second uses a 5-second
    // settle and closes after the first line, before any connection is made.
    const std::vector<Case> cases = {
        {"while downloading", 0, "/trickle?count=600&size=100&every=0.05&close=1"},
        {"during the wait before connecting", 5000, "/page.htm?closed-early"},
    };
    for (const Case& c : cases) {
        LoadWebPageWindow w(server->url(QString::fromUtf8(c.path)), nullptr, {0, {c.settleMs, 3000}});
        w.show();
        ASSERT_TRUE(waitFor([&] { return w.statusList()->count() > (c.settleMs ? 0 : 2); })) << c.name;
        QElapsedTimer t;
        t.start();
        w.close();
        // Closing must not wait for the transfer or the 3-second linger.
        EXPECT_LT(t.elapsed(), 200) << c.name;
        EXPECT_FALSE(w.isVisible()) << c.name;
        EXPECT_TRUE(w.session().isEnded()) << c.name;
        EXPECT_TRUE(w.session().result().text.isEmpty()) << c.name;
        EXPECT_TRUE(w.session().result().cancelled) << c.name;
    }
    QTest::qWait(300);
    // The early-closed page is checked again after a pause, confirming it was never requested.
    EXPECT_EQ(requests("/page.htm?closed-early"), 0);
}

TEST_F(LoadWindow, StallTimeOutEndsTheFetchLikeAbort)
{
    // The stall page sends 103 of its announced 206 bytes and then holds, so the one-second limit
    // ends the fetch.
    writeSetting(keys::FetchStallSeconds, "1");
    LoadWebPageWindow w(server->url("/stall?hold=20"), nullptr, {0, {0, 3000}});
    QElapsedTimer t;
    t.start();
    w.show();
    ASSERT_TRUE(waitFor([&] { return !w.isVisible(); }, 5000));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(w.session().result().text.isEmpty());
    EXPECT_TRUE(w.session().result().stalled);
    EXPECT_EQ(lines(w).last(), "Connection cancelled...");
    EXPECT_TRUE(lines(w).join('\n').contains("Retrieving page.... ( bytes read 103 of 206 (50%)"));
}

TEST_F(LoadWindow, ProxyPortErrorShowsTheBoxAndWaitsForAbort)
{
    writeSetting(keys::UseProxy, "1");
    writeSetting(keys::ProxyServer, "127.0.0.1");
    // "http" is not a number, so the Type mismatch box (error 13) is expected.
    writeSetting(keys::ProxyPort, "http");
    prompts.expectMessage("Error # 13 was generated by Gavelwise\rType mismatch", "Error", PromptIcon::None,
                          PromptButtons::Ok, PromptAnswer::Ok);
    LoadWebPageWindow w(server->url("/page.htm?badport"), nullptr, {0, {0, 0}});
    w.show();
    QTest::qWait(300);
    EXPECT_TRUE(w.isVisible());
    // After the box the window stays open and the session stays unfinished until the user aborts.
    EXPECT_FALSE(w.session().isEnded());
    QTest::mouseClick(w.abortButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !w.isVisible(); }, 3000));
    EXPECT_TRUE(w.session().result().text.isEmpty());
    EXPECT_EQ(requests("/page.htm?badport"), 0);
}

TEST_F(LoadWindow, FetchPageShowsTheWindowModal)
{
    // Passes an empty argument to installLoadWebPageWindow, then sets short timings so the window
    // appears quickly.
    installLoadWebPageWindow({});
    LoadWindowTimings t;
    t.startDelayMs = 100;
    t.fetch = {0, 0};
    LoadWebPageWindow::setDefaultTimings(t);
    bool seen = false;
    QTimer probe;
    // The probe fires only while FetchPage is running the event loop. It records whether a visible
    // LoadWebPageWindow was the active modal widget.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<LoadWebPageWindow*>(QApplication::activeModalWidget()))
            seen = seen || w->isVisible();
    });
    probe.start(10);
    const QString page = FetchPage(server->url("/page.htm?modal"), FetchItemPage);
    installWindowFetch({});
    EXPECT_TRUE(seen);
    EXPECT_TRUE(page.startsWith("<html>\r\n"));
}

// The main window's menu entry and button run View Counters, and the fetch shows the window.
class MainWindowCounters : public LoadWindow {
protected:
    // A 50 ms start delay with no settle wait or linger keeps the two View Counters runs short.
    void SetUp() override
    {
        LoadWindow::SetUp();
        LoadWindowTimings t;
        t.startDelayMs = 50;
        t.fetch = {0, 0};
        LoadWebPageWindow::setDefaultTimings(t);
        db = gw::test::createItemDatabase(dir.filePath("gw2.mdb"));
        ASSERT_TRUE(db);
        browser = std::make_unique<ItemBrowser>(*db);
        window = std::make_unique<ItemsWindow>(*browser);
        connectMarketFetchCommands(*window);
        window->load();
        // The fixture server's own HTTP port is set as the proxy; the server accepts proxy-style
        // absolute addresses. The email and password end up in the counter report query.
        writeSetting(keys::UseProxy, "1");
        writeSetting(keys::ProxyServer, "127.0.0.1");
        writeSetting(keys::ProxyPort, QString::number(server->http));
        writeSetting(keys::HonestyEmail, "me@x.example");
        writeSetting(keys::HonestyPass, "pw");
    }
    void TearDown() override
    {
        // Restores the fetch path first, then destroys the window before the browser and the
        // browser before the database, each built from the next.
        installWindowFetch({});
        window.reset();
        browser.reset();
        db.reset();
        LoadWindow::TearDown();
    }
    std::unique_ptr<Database> db;
    std::unique_ptr<ItemBrowser> browser;
    std::unique_ptr<ItemsWindow> window;
};

TEST_F(MainWindowCounters, MenuAndButtonRunViewCounters)
{
    QAction* menu = window->command("mnuActionsViewCounters");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isEnabled());
    auto* button = window->findChild<QPushButton*>("cmdViewCounters");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());

    bool windowShown = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<LoadWebPageWindow*>(QApplication::activeModalWidget()))
            windowShown = windowShown || (w->isVisible() && w->parentWidget() == window.get());
    });
    probe.start(5);
    menu->trigger();
    EXPECT_TRUE(windowShown);
    // The report is saved as ctrtemp.htm in ProgramDir.
    const QString report = dir.filePath("ctrtemp.htm");
    EXPECT_TRUE(readBytes(report).contains("Counter report"));
    button->click();
    // The menu entry and the button each open the saved report in the browser once.
    EXPECT_EQ(prompts.browserOpenings(), (QStringList{report, report}));
    // Both runs sent the same showcounters.cgi query, with the stored credentials, through the
    // fixture server.
    EXPECT_EQ(server->log().filter("showcounters.cgi?email=me@x.example&pass=pw&history=0&disp_ebay=1").size(), 2);
}

} // namespace
