// FetchPage and its client against real peers on 127.0.0.1: the fixture server (pages,
// redirect, HTTPS with a CA made for the run, stalling and slow pages) and tinyproxy.

#include "FetchPeers.h"

#include "FetchClient.h"
#include "FetchPage.h"
#include "FetchSession.h"

#include "ScriptedPrompt.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using namespace gw;
using gw::test::FixtureServer;

namespace {

// Expected text of the fixture page as fetched: every line ends in CRLF, and the page closes with
// an extra blank CRLF line. It is 112 characters long.
const QString PageCrLf = QStringLiteral(
    "<html>\r\n<head><title>Fixture page</title></head>\r\n<body>\r\n<p>Line one</p>\r\n<p>Line two</p>\r\n"
    "</body>\r\n</html>\r\n\r\n");
// Bytes read that progress reports for the fixture page. This is fewer than the 112 characters of
// PageCrLf, so the count is of what arrived, not of the returned text.
constexpr int PageBytes = 103;

// Everything one fetch produced: the result, each raw event in order, the non-empty status lines
// and the wall time in milliseconds.
struct Recorded {
    FetchResult result;
    std::vector<FetchEvent> events;
    QStringList lines;
    qint64 ms = 0;
};

// Runs a fetch with no window and records every event it raises. An optional flag lets a caller
// cancel the fetch.
Recorded fetchRecorded(const QString& address, const std::atomic<bool>* cancel = nullptr)
{
    Recorded r;
    QElapsedTimer t;
    t.start();
    r.result = fetchWithoutWindow(
        address,
        [&r](const FetchEvent& e) {
            r.events.push_back(e);
            const QString l = fetchStatusLine(e);
            // Some events give no status line; only the lines that would be written are kept in
            // order.
            if (!l.isEmpty())
                r.lines << l;
        },
        cancel);
    r.ms = t.elapsed();
    return r;
}

// How many times the server was asked for this path (with its query).
int requests(const FixtureServer& server, const QString& address)
{
    const QString path = address.mid(address.indexOf(QLatin1Char('/'), 8));
    return int(server.log().filter(QStringLiteral("GET ") + path + QStringLiteral(" HTTP/")).size());
}

class FetchTest : public ::testing::Test {
protected:
    // One TLS-enabled fixture server serves every test in the suite. It is started once, because
    // launching the Python process and waiting for READY is slow.
    static void SetUpTestSuite()
    {
        server = new FixtureServer(true);
        ASSERT_TRUE(server->ok());
        // The HTTPS cases need the CA file that the server made for this run.
        ASSERT_FALSE(server->caFile.isEmpty());
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // Each test gets a fresh ProgramDir. Kept copies such as Start.htm and Leave.htm land
        // there and never carry over from one test to the next.
        ASSERT_TRUE(program.isValid());
        values().ProgramDir = program.path();
        // Trusts the run's CA by default; tests that need an untrusted HTTPS peer clear it again.
        setExtraCaFile(server->caFile);
    }
    // Drops the extra CA so that no later test trusts the fixture certificate by accident.
    void TearDown() override { setExtraCaFile(QString()); }

    static FixtureServer* server;
    gw::test::TempSettings settings;
    gw::test::ScriptedPrompt prompt;
    QTemporaryDir program;
};
FixtureServer* FetchTest::server = nullptr;

TEST(FetchStatusLine, EveryWrittenLine)
{
    struct Case {
        FetchEvent event;
        const char* line;
    };
    // The two Progress cases show each layout. With a total, the line shows "of total (percent%)".
    // With a total of 0, only the count is shown. 3000000000 is beyond a 32-bit int, so the count
    // must survive as 64 bits. An empty proxy name still yields a line, and Done ignores its path
    // text.
    const std::vector<Case> cases = {
        {{FetchEventType::Proxy, 0, 0, 0, "proxy.lan"}, "Using Proxy proxy.lan..."},
        {{FetchEventType::Proxy, 0, 0, 0, ""}, "Using Proxy ..."},
        {{FetchEventType::Attempting, 0, 0, 0, {}}, "Attempting to make connection, please wait..."},
        {{FetchEventType::Connected, 0, 0, 0, {}}, "Connecting to page..."},
        {{FetchEventType::Progress, 512, 2048, 25, {}}, "Retrieving page.... ( bytes read 512 of 2048 (25%)"},
        {{FetchEventType::Progress, 3000000000LL, 0, 0, {}}, "Retrieving page.... ( bytes read 3000000000)"},
        {{FetchEventType::Done, 0, 0, 0, "/tmp/x"}, "Done."},
        {{FetchEventType::Disconnected, 0, 0, 0, {}}, "Disconnected."},
        {{FetchEventType::Cancelled, 0, 0, 0, {}}, "Connection cancelled..."},
        {{FetchEventType::Aborting, 0, 0, 0, {}}, "Aborting connection..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fetchStatusLine(c.event), QString::fromUtf8(c.line));
}

TEST(ProxyPort, NumbersAndErrors)
{
    struct Case {
        const char* text;
        bool ok;
        int port;
        long number;
    };
    // Surrounding spaces are accepted. Text that is not a whole number (empty, "abc", "80x") gives
    // error number 13. Numbers outside 0..65535, including "-1" and "70000", give 6. These are the
    // same numbers the proxy error box shows later.
    const std::vector<Case> cases = {
        {"8080", true, 8080, 0},   {" 80 ", true, 80, 0},     {"65535", true, 65535, 0},
        {"40000", true, 40000, 0}, {"abc", false, 0, 13},     {"", false, 0, 13},
        {"80x", false, 0, 13},     {"70000", false, 0, 6},    {"-1", false, 0, 6},
    };
    for (const Case& c : cases) {
        quint16 port = 0;
        long number = 0;
        QString text;
        EXPECT_EQ(parseProxyPort(QString::fromUtf8(c.text), port, number, text), c.ok) << c.text;
        // On failure only the error number is checked; the port is left unasserted.
        if (c.ok)
            EXPECT_EQ(port, c.port) << c.text;
        else
            EXPECT_EQ(number, c.number) << c.text;
    }
}

TEST_F(FetchTest, PagesComeBackWithCrLfLineEnds)
{
    struct Case {
        const char* name;
        QString address;
        QString text;
    };
    // Direct, redirected, unknown-length, HTTPS, cross-scheme redirect and Latin-1 pages must all
    // come back as identical CRLF text. Each one must also write the same status line sequence.
    const std::vector<Case> cases = {
        {"plain", server->url("/page.htm"), PageCrLf},
        {"redirect", server->url("/redirect?to=/page.htm"), PageCrLf},
        {"unknown length", server->url("/unknown-length"), PageCrLf},
        {"https with the test CA", server->httpsUrl("/page.htm"), PageCrLf},
        {"redirect from http to https", server->url("/redirect?to=" + server->httpsUrl("/page.htm")), PageCrLf},
        {"Latin-1", server->url("/latin1.htm"), QString::fromUtf8("<html><body>Caf\xc3\xa9 cr\xc3\xa8me</body></html>\r\n")},
    };
    for (const Case& c : cases) {
        const Recorded r = fetchRecorded(c.address);
        EXPECT_EQ(r.result.text, c.text) << c.name;
        EXPECT_TRUE(r.result.error.isEmpty()) << c.name << ": " << r.result.error.toStdString();
        EXPECT_FALSE(r.result.cancelled) << c.name;
        // At least Attempting, Connecting, Done and Disconnected, with any Progress lines between
        // them.
        ASSERT_GE(r.lines.size(), 4) << c.name;
        EXPECT_EQ(r.lines.first(), "Attempting to make connection, please wait...") << c.name;
        EXPECT_TRUE(r.lines.contains("Connecting to page...")) << c.name;
        EXPECT_EQ(r.lines.mid(r.lines.size() - 2), (QStringList{"Done.", "Disconnected."})) << c.name;
    }
}

TEST_F(FetchTest, ProgressShowsTheTotalOnlyWhenTheServerSentOne)
{
    const Recorded known = fetchRecorded(server->url("/page.htm"));
    // /page.htm announces its length, so the line reads "103 of 103 (100%)".
    EXPECT_TRUE(known.lines.contains(QStringLiteral("Retrieving page.... ( bytes read %1 of %1 (100%)").arg(PageBytes)))
        << known.lines.join('|').toStdString();
    const Recorded unknown = fetchRecorded(server->url("/unknown-length"));
    // /unknown-length sends no length, so only the bare count appears.
    EXPECT_TRUE(unknown.lines.contains(QStringLiteral("Retrieving page.... ( bytes read %1)").arg(PageBytes)))
        << unknown.lines.join('|').toStdString();
}

TEST_F(FetchTest, FailuresGiveAnEmptyPageAndTheReason)
{
    // Overrides the CA that SetUp installed, so the HTTPS case below must fail on the certificate.
    setExtraCaFile(QString());
    struct Case {
        const char* name;
        QString address;
        const char* errorPart;
    };
    // An empty errorPart matches any error text, so those cases only require some reason to be
    // given. freePort yields a loopback port with no listener, so that connection is refused.
    const std::vector<Case> cases = {
        {"not found", server->url("/missing"), "404"},
        {"refused", QStringLiteral("http://127.0.0.1:%1/page.htm").arg(gw::test::freePort()), ""},
        {"https without trusting the test CA", server->httpsUrl("/page.htm"), "certificate"},
        {"not a web address", QStringLiteral("ftp://127.0.0.1/page.htm"), ""},
        {"empty page", server->url("/empty"), "empty"},
    };
    for (const Case& c : cases) {
        const Recorded r = fetchRecorded(c.address);
        EXPECT_TRUE(r.result.text.isEmpty()) << c.name;
        EXPECT_FALSE(r.result.error.isEmpty()) << c.name;
        EXPECT_TRUE(r.result.error.contains(QLatin1String(c.errorPart), Qt::CaseInsensitive))
            << c.name << ": " << r.result.error.toStdString();
        EXPECT_FALSE(r.result.cancelled) << c.name;
        ASSERT_FALSE(r.lines.isEmpty()) << c.name;
        // Even a failed fetch ends with the Disconnected line.
        EXPECT_EQ(r.lines.last(), "Disconnected.") << c.name;
    }
}

TEST_F(FetchTest, UserAgentFollowsNewCat)
{
    struct Case {
        const char* newCat; // nullptr: not set
        const char* agent;
    };
    // Settings persist across iterations, so the unset case must run first. "True" behaves the
    // same as not set; only "False" sends no agent, which /agent echoes as empty brackets.
    const std::vector<Case> cases = {{nullptr, "Mozilla/4.0"}, {"True", "Mozilla/4.0"}, {"False", ""}};
    for (const Case& c : cases) {
        if (c.newCat)
            writeSetting(keys::NewCat, QString::fromUtf8(c.newCat));
        const Recorded r = fetchRecorded(server->url("/agent"));
        EXPECT_EQ(r.result.text, QStringLiteral("agent=[%1]\r\n").arg(QString::fromUtf8(c.agent)))
            << (c.newCat ? c.newCat : "unset");
    }
}

TEST_F(FetchTest, ProxyIsUsedThroughTinyproxy)
{
    gw::test::Tinyproxy proxy;
    // Tinyproxy's merged output is printed if it never began accepting connections.
    ASSERT_TRUE(proxy.ready) << proxy.output().toStdString();
    writeSetting(keys::UseProxy, QStringLiteral("1"));
    writeSetting(keys::ProxyServer, QStringLiteral("127.0.0.1"));
    writeSetting(keys::ProxyPort, QString::number(proxy.port));
    const QString address = server->url("/page.htm?through=proxy");
    const Recorded r = fetchRecorded(address);
    EXPECT_EQ(r.result.text, PageCrLf) << r.result.error.toStdString();
    ASSERT_GE(r.lines.size(), 2);
    // With the proxy on, its line precedes the Attempting line.
    EXPECT_EQ(r.lines.mid(0, 2), (QStringList{"Using Proxy 127.0.0.1...", "Attempting to make connection, please wait..."}));
    // The proxy's own log names the request it carried.
    QElapsedTimer t;
    t.start();
    // Tinyproxy may write its log after the response has arrived, so the test polls for up to 5
    // seconds.
    while (!proxy.logText().contains(address) && t.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_TRUE(proxy.logText().contains(address)) << proxy.logText().toStdString();

    // HTTPS goes through the proxy as a tunnel; the certificate is still checked end to end.
    const Recorded tls = fetchRecorded(server->httpsUrl("/page.htm?tunnel"));
    EXPECT_EQ(tls.result.text, PageCrLf) << tls.result.error.toStdString();
    // A tunnelled HTTPS request shows up in the proxy log as CONNECT to the fixture server's HTTPS
    // port.
    const QString tunnel = QStringLiteral("CONNECT 127.0.0.1:%1").arg(server->https);
    t.restart();
    while (!proxy.logText().contains(tunnel) && t.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_TRUE(proxy.logText().contains(tunnel)) << proxy.logText().toStdString();

    // Switched off ("0", or any value that is not 1): straight to the server, never the proxy.
    for (const char* off : {"0", "2", "yes"}) {
        // Each address carries its own query, so the proxy log check cannot match an earlier
        // request.
        writeSetting(keys::UseProxy, QString::fromUtf8(off));
        const QString direct = server->url(QStringLiteral("/page.htm?direct=%1").arg(QString::fromUtf8(off)));
        const Recorded d = fetchRecorded(direct);
        EXPECT_EQ(d.result.text, PageCrLf) << off;
        EXPECT_FALSE(d.lines.first().startsWith("Using Proxy")) << off;
        EXPECT_FALSE(proxy.logText().contains(direct)) << off;
    }
}

TEST_F(FetchTest, ProxyPortThatIsNotANumberGivesTheErrorBoxAndFetchesNothing)
{
    // The proxy is switched on with a valid host, so only the port text decides the outcome.
    writeSetting(keys::UseProxy, QStringLiteral("1"));
    writeSetting(keys::ProxyServer, QStringLiteral("127.0.0.1"));
    struct Case {
        const char* port;
        const char* message;
    };
    // The message text matches the error numbers from parseProxyPort: 13 for non-numeric text and
    // 6 for out of range.
    const std::vector<Case> cases = {
        {"eighty", "Error # 13 was generated by Gavelwise\rType mismatch"},
        {"99999", "Error # 6 was generated by Gavelwise\rOverflow"},
    };
    for (const Case& c : cases) {
        writeSetting(keys::ProxyPort, QString::fromUtf8(c.port));
        const QString address = server->url(QStringLiteral("/page.htm?port=%1").arg(QString::fromUtf8(c.port)));
        // The scripted prompt must see exactly this box and answers it with Ok.
        prompt.expectMessage(QString::fromUtf8(c.message), "Error", PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
        const Recorded r = fetchRecorded(address);
        EXPECT_TRUE(r.result.text.isEmpty()) << c.port;
        EXPECT_FALSE(r.result.cancelled) << c.port;
        EXPECT_EQ(r.result.error, QString::fromUtf8(c.message)) << c.port;
        // The bad port must stop the fetch before any request reaches the server.
        EXPECT_EQ(requests(*server, address), 0) << c.port;
    }
}

TEST_F(FetchTest, ProxySwitchedOnWithoutAServerFailsRatherThanGoingDirect)
{
    writeSetting(keys::UseProxy, QStringLiteral("1"));
    // An empty proxy host with the proxy switched on must not fall back to a direct fetch.
    writeSetting(keys::ProxyServer, QString());
    const QString address = server->url("/page.htm?noproxyhost");
    const Recorded r = fetchRecorded(address);
    EXPECT_TRUE(r.result.text.isEmpty());
    EXPECT_TRUE(r.result.error.contains("proxy")) << r.result.error.toStdString();
    // This is the same empty-name line as in the status line table.
    EXPECT_EQ(r.lines.first(), "Using Proxy ...");
    EXPECT_EQ(requests(*server, address), 0);
}

TEST_F(FetchTest, StallTimeOutEndsTheFetchLikeAbort)
{
    // A one-second stall limit. Both peers hold for 20 seconds, so only the time-out can end these
    // fetches early.
    writeSetting(keys::FetchStallSeconds, QStringLiteral("1"));
    for (const char* path : {"/stall?hold=20", "/silent?hold=20"}) {
        const Recorded r = fetchRecorded(server->url(QString::fromUtf8(path)));
        EXPECT_TRUE(r.result.text.isEmpty()) << path;
        // A stall sets stalled, not cancelled, and its last line is "Connection cancelled..."
        // rather than the Abort line.
        EXPECT_TRUE(r.result.stalled) << path;
        EXPECT_FALSE(r.result.cancelled) << path;
        EXPECT_TRUE(r.result.error.contains("1 seconds")) << r.result.error.toStdString();
        EXPECT_EQ(r.lines.last(), "Connection cancelled...") << path;
        // The bounds allow about one second of limit plus scheduling slack, and stay well under
        // the 20-second hold.
        EXPECT_GE(r.ms, 900) << path;
        EXPECT_LT(r.ms, 4000) << path;
    }
    // A page that keeps arriving, slower than the time-out as a whole, is not a stall.
    const Recorded slow = fetchRecorded(server->url("/trickle?count=15&size=10&every=0.1"));
    EXPECT_EQ(slow.result.text, QString(150, QLatin1Char('x')) + "\r\n");
    EXPECT_GE(slow.ms, 1400);
}

TEST_F(FetchTest, CancelEndsTheTransferAtOnceWithAnEmptyResult)
{
    std::atomic<bool> cancel{false};
    Recorded r;
    // Started inside the callback at the moment of cancelling, so ms measures only the wind-down.
    QElapsedTimer sinceCancel;
    // The trickle is 600 × 100 bytes at 0.05 s per chunk, about 30 s in all. Unlike fetchRecorded,
    // every line is kept here, including empty ones.
    r.result = fetchWithoutWindow(
        server->url("/trickle?count=600&size=100&every=0.05"),
        [&](const FetchEvent& e) {
            r.lines << fetchStatusLine(e);
            // Sets the flag once, after 300 bytes. The load check keeps later Progress events from
            // restarting the timer.
            if (e.type == FetchEventType::Progress && e.bytes >= 300 && !cancel.load()) {
                cancel.store(true);
                sinceCancel.start();
            }
        },
        &cancel);
    const qint64 ms = sinceCancel.elapsed();
    EXPECT_TRUE(r.result.text.isEmpty());
    EXPECT_TRUE(r.result.cancelled);
    // The transfer must stop within half a second of the flag being set, not at the end of the
    // 30-second page.
    EXPECT_LT(ms, 500);
    EXPECT_EQ(r.lines.last(), "Aborting connection...");
}

TEST_F(FetchTest, ClientCancelRaisesCancelledAndStopsReading)
{
    FetchClient client;
    QTemporaryDir dir;
    std::vector<FetchEventType> seen;
    // Cancels from inside the first Progress event handler, while the transfer is still running.
    QObject::connect(&client, &FetchClient::event, [&](const FetchEvent& e) {
        seen.push_back(e.type);
        if (e.type == FetchEventType::Progress)
            client.cancel();
    });
    QEventLoop loop;
    QObject::connect(&client, &FetchClient::finished, &loop, &QEventLoop::quit);
    FetchClientSettings s;
    ASSERT_TRUE(client.start(server->url("/trickle?count=600&size=100&every=0.05"), dir.filePath("p"), s));
    // The client refuses a second start while the first transfer is running.
    EXPECT_FALSE(client.start(server->url("/page.htm"), dir.filePath("q"), s)); // one at a time
    // A safety limit, so a client that never finishes cannot hang the test.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(client.outcome(), FetchClient::Outcome::Cancelled);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), FetchEventType::Cancelled);
    // 60000 is the full trickle size; reading less shows that the transfer really stopped.
    EXPECT_LT(client.bytesRead(), 60000);
    EXPECT_TRUE(client.takeText().isEmpty());
}

// ---- FetchPage: kinds and kept copies ----

TEST_F(FetchTest, KindsWithoutKeptCopyFetchEveryTime)
{
    // These kinds never keep a copy: each call goes to the server, and ProgramDir stays empty.
    for (int kind : {FetchSellersList, FetchItemPage, FetchServerSettings, FetchCounterReport}) {
        const QString address = server->url(QStringLiteral("/page.htm?kind=%1").arg(kind));
        EXPECT_EQ(FetchPage(address, kind), PageCrLf) << kind;
        EXPECT_EQ(FetchPage(address, kind), PageCrLf) << kind;
        EXPECT_EQ(requests(*server, address), 2) << kind;
    }
    EXPECT_EQ(QDir(program.path()).entryList(QDir::Files), QStringList());
}

TEST_F(FetchTest, OtherKindsReturnEmptyWithoutFetching)
{
    // Kinds outside the known set return empty text without contacting the server.
    for (int kind : {0, 6, 7, 9, -1}) {
        const QString address = server->url(QStringLiteral("/page.htm?otherkind=%1").arg(kind));
        EXPECT_TRUE(FetchPage(address, kind).isEmpty()) << kind;
        EXPECT_EQ(requests(*server, address), 0) << kind;
    }
}

TEST_F(FetchTest, FormsAreFetchedOnceAndKeptWhole)
{
    struct Case {
        int kind;
        const char* file;
    };
    for (const Case c : {Case{FetchStartForm, "Start.htm"}, Case{FetchLeaveForm, "Leave.htm"}}) {
        const QString address = server->url(QStringLiteral("/page.htm?form=%1").arg(c.kind));
        // The kept copy lives in ProgramDir under a fixed name for each form kind.
        const QString kept = QDir(program.path()).filePath(QString::fromUtf8(c.file));
        EXPECT_EQ(keptCopyPath(c.kind), kept);
        EXPECT_EQ(FetchPage(address, c.kind), PageCrLf);
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        // The kept file holds the returned text plus one more CRLF.
        EXPECT_EQ(QString::fromUtf8(f.readAll()), PageCrLf + "\r\n");
        f.close();
        // The second use reads the kept copy and fetches nothing.
        const FetchResult again = fetchPageResult(address, c.kind);
        EXPECT_TRUE(again.fromKeptCopy);
        EXPECT_EQ(again.text, PageCrLf + "\r\n");
        // Still one request: the second use read the kept copy and did not fetch.
        EXPECT_EQ(requests(*server, address), 1) << c.file;
    }
}

TEST_F(FetchTest, KeptCopyIsReadWithCrLfAndIgnoredWhenRetrievingEveryTime)
{
    const QString kept = QDir(program.path()).filePath("Start.htm");
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is written with bare LF line ends, to show the conversion when it is read.
    f.write("kept\nform\n");
    f.close();
    const QString address = server->url("/page.htm?everytime");
    // A kept copy is preferred to the server: "kept\nform\n" comes back as "kept\r\nform\r\n" plus
    // the extra trailing CRLF.
    EXPECT_EQ(FetchPage(address, FetchStartForm), "kept\r\nform\r\n\r\n");
    EXPECT_EQ(requests(*server, address), 0);

    // With RetrieveEveryTime set to True, the server is used even though a kept copy exists.
    writeSetting(keys::RetrieveEveryTime, QStringLiteral("True"));
    EXPECT_EQ(FetchPage(address, FetchStartForm), PageCrLf);
    EXPECT_EQ(requests(*server, address), 1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept\nform\n")); // neither read nor refreshed
    f.close();
    QFile::remove(kept);
    // Even with no kept copy present, this mode does not create one.
    EXPECT_EQ(FetchPage(address, FetchStartForm), PageCrLf);
    EXPECT_FALSE(QFile::exists(kept));
}

TEST_F(FetchTest, FailedStalledOrCancelledFormFetchLeavesNoKeptCopy)
{
    // A one-second limit lets the stalling case below end after about a second instead of ten.
    writeSetting(keys::FetchStallSeconds, QStringLiteral("1"));
    const QString kept = QDir(program.path()).filePath("Leave.htm");
    EXPECT_TRUE(FetchPage(server->url("/missing"), FetchLeaveForm).isEmpty());
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_TRUE(FetchPage(server->url("/stall?hold=10"), FetchLeaveForm).isEmpty());
    EXPECT_FALSE(QFile::exists(kept));

    std::atomic<bool> cancel{false};
    // Replaces the fetch that FetchPage uses with a windowless one that cancels itself on the
    // first Progress event.
    installWindowFetch([&cancel](const QString& address) {
        return fetchWithoutWindow(
            address, [&cancel](const FetchEvent& e) {
                if (e.type == FetchEventType::Progress)
                    cancel.store(true);
            },
            &cancel);
    });
    EXPECT_TRUE(FetchPage(server->url("/trickle?count=100&size=100&every=0.05"), FetchLeaveForm).isEmpty());
    // Restores the default fetch path so later tests are not affected.
    installWindowFetch({});
    EXPECT_FALSE(QFile::exists(kept));
    // QDir::Hidden also catches hidden temporary files that an interrupted write might leave
    // behind.
    EXPECT_EQ(QDir(program.path()).entryList(QDir::Files | QDir::Hidden), QStringList()); // no temporary left
}

} // namespace
