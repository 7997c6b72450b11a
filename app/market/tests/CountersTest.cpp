// View Counters against the fixture server standing in for the counter service (reached
// through the proxy setting, so the service's own address is what goes on the wire), and the
// listing's counter block checked end to end: the image address a listing carries counts a
// view that the served counter report then shows.

#include "FetchPeers.h"
#include "FixtureServerSuite.h"

#include "Counters.h"
#include "FetchPage.h"

#include "ListingFixture.h"
#include "core/ProgramValues.h"

#include <QRegularExpression>

using namespace gw;
using gw::test::FixtureServer;

namespace {

const QString Crlf = QStringLiteral("\r\n");
// The exact message expected when either counter setting is blank, with its lines joined by CR LF.
const QString MissingText = QStringLiteral(
    "You have not filled in your Honesty Counter counter settings on the Options page yet.\r\n"
    "Before you can view your counters, you must create a counter account\r\n"
    "at http://www.honesty.example/ and then fill in your counter account info on the Options page.");

TEST(CounterAddress, ValuesAreEscapedSoTheyArriveAsTyped)
{
    struct Case {
        const char* email;
        const char* pass;
        const char* days;
        const char* query;
    };
    // Both values are trimmed (" p w " becomes p%20w). Space, #, %, &, =, +, ?, backslash, quote
    // and < are percent-encoded, and a UTF-8 é goes out as its two bytes %C3%A9, while @ and .
    // stay as typed. The days text passes through unchanged, and disp_ebay=1 is always appended.
    const std::vector<Case> cases = {
        {"me@x.example", "pw", "0", "email=me@x.example&pass=pw&history=0&disp_ebay=1"},
        {" a b#c@x.example ", " p w ", "30", "email=a%20b%23c@x.example&pass=p%20w&history=30&disp_ebay=1"},
        {"a%b@x.example", "p&q=r+s?t", "5", "email=a%25b@x.example&pass=p%26q%3Dr%2Bs%3Ft&history=5&disp_ebay=1"},
        {"me@x.example", "back\\slash", "1", "email=me@x.example&pass=back%5Cslash&history=1&disp_ebay=1"},
        {"me@x.example", "caf\xc3\xa9\"<", "2", "email=me@x.example&pass=caf%C3%A9%22%3C&history=2&disp_ebay=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(counterReportAddress(QString::fromUtf8(c.email), QString::fromUtf8(c.pass), QString::fromUtf8(c.days)),
                  QStringLiteral("http://www.honesty.example/cgi-bin/showcounters.cgi?") + QString::fromUtf8(c.query))
            << c.pass;
    }
}

class Counters : public gw::test::WithFixtureServer<gw::test::ListingFixture> {
protected:
    void SetUp() override
    {
        ListingFixture::SetUp();
        // The report path follows ProgramDir, so pointing it at the test folder keeps ctrtemp.htm
        // inside it.
        values().ProgramDir = dir.path();
        report = dir.filePath("ctrtemp.htm");
        // The counter service's host names reach the fixture server as a proxy.
        writeSetting(keys::UseProxy, "1");
        writeSetting(keys::ProxyServer, "127.0.0.1");
        writeSetting(keys::ProxyPort, QString::number(server->http));
    }
    // A stale report lets each test see whether ViewCounters deleted, replaced or kept the file.
    void writeOldReport() { gw::test::writeBytes(report, "old report"); }
    // Counts only requests for the report script; the counter image requests in the last test do
    // not match it.
    int reportRequests() const { return int(server->log().filter("showcounters.cgi").size()); }

    QString report;
};

TEST_F(Counters, MissingAccountShowsTheMessageFetchesNothingAndTheOldReportIsGone)
{
    struct Case {
        const char* email;
        const char* pass;
    };
    // Either value empty, or an email made only of blanks, must count as no account.
    const std::vector<Case> cases = {{"me@x.example", ""}, {"", "pw"}, {"", ""}, {"   ", "pw"}};
    for (const Case& c : cases) {
        writeSetting(keys::HonestyEmail, QString::fromUtf8(c.email));
        writeSetting(keys::HonestyPass, QString::fromUtf8(c.pass));
        writeOldReport();
        const int before = reportRequests();
        prompts.expectMessage(MissingText, "Account not created", PromptIcon::Information, PromptButtons::Ok,
                              PromptAnswer::Ok);
        const CounterReport r = ViewCounters();
        EXPECT_TRUE(r.accountMissing);
        EXPECT_FALSE(r.written);
        EXPECT_FALSE(QFile::exists(report)) << c.email << "/" << c.pass;
        EXPECT_EQ(reportRequests(), before);
    }
    EXPECT_TRUE(prompts.browserOpenings().isEmpty());
}

TEST_F(Counters, ReportIsFetchedWrittenWithFinalCrLfAndOpened)
{
    writeSetting(keys::HonestyEmail, "me #1@x.example");
    writeSetting(keys::HonestyPass, "p&ss");
    writeSetting(keys::HonestyDays, "0");
    writeOldReport();
    const CounterReport r = ViewCounters();
    EXPECT_FALSE(r.accountMissing);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.path, report);
    // Built from the settings above: the blank and # in the email become %20 and %23, the & in the
    // password becomes %26, and days 0 goes out as history=0.
    const QString query = "email=me%20%231@x.example&pass=p%26ss&history=0&disp_ebay=1";
    EXPECT_EQ(server->log().filter("GET http://www.honesty.example/cgi-bin/showcounters.cgi?" + query + " HTTP/1.1").size(), 1)
        << server->log().join('\n').toStdString();
    const QString page = QString::fromUtf8(gw::test::readBytes(report));
    EXPECT_TRUE(page.startsWith("<html>\r\n<head><title>Counter report</title></head>\r\n")) << page.toStdString();
    EXPECT_TRUE(page.contains("<p>query=" + query + "</p>\r\n"));
    EXPECT_TRUE(page.endsWith("</html>\r\n\r\n\r\n"));
    EXPECT_EQ(prompts.browserOpenings(), QStringList{report});
}

TEST_F(Counters, FailedFetchStillWritesAndOpensAnEmptyReport)
{
    writeSetting(keys::HonestyEmail, "me@x.example");
    writeSetting(keys::HonestyPass, "pw");
    // A port from freePort with no listener makes the proxy connection fail.
    writeSetting(keys::ProxyPort, QString::number(gw::test::freePort())); // nobody listens
    writeOldReport();
    const CounterReport r = ViewCounters();
    EXPECT_TRUE(r.written);
    EXPECT_FALSE(r.fetch.ok());
    // A failed fetch still replaces the old report, leaving a file that holds only CR LF.
    EXPECT_EQ(gw::test::readBytes(report), QByteArray("\r\n"));
    EXPECT_EQ(prompts.browserOpenings(), QStringList{report});
}

TEST_F(Counters, CommandLineCancelKeepsTheOldReport)
{
    writeSetting(keys::HonestyEmail, "me@x.example");
    writeSetting(keys::HonestyPass, "pw");
    writeOldReport();
    // Set before the fetch starts, so the installed fetcher is cancelled from the outset.
    const std::atomic<bool> cancelled{true};
    // installWindowFetch returns the fetcher it replaces, which is put back right after the call
    // so that later tests fetch normally.
    const WindowFetch before = installWindowFetch(
        [&cancelled](const QString& address) { return fetchWithoutWindow(address, {}, &cancelled); });
    CounterOptions o;
    o.open = false;
    // open = false keeps the browser from being asked, and keepOldOnCancel is what leaves the old
    // report in place.
    o.keepOldOnCancel = true;
    const CounterReport r = ViewCounters(o);
    installWindowFetch(before);
    EXPECT_TRUE(r.fetch.cancelled);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(gw::test::readBytes(report), QByteArray("old report"));
    EXPECT_TRUE(prompts.browserOpenings().isEmpty());
}

TEST_F(Counters, ListingCounterImageCountsAViewThatTheReportShows)
{
    writeSetting(keys::HonestyEmail, "me@x.example");
    writeSetting(keys::HonestyPass, "pw");
    in.item.useCounter = true;
    in.item.position = "7";
    in.now = QDateTime(QDate(2026, 12, 13), QTime(10, 15, 0));
    in.settings.honestyEmail = "me@x.example";
    in.settings.honestyPass = "pw";
    const QString listing = GenerateListing(in).text;
    const QRegularExpression block(
        "<!-- Begin Honesty Counter -->\r\n<br><IMG SRC=([^>]+)>\r\n.*\r\n<!-- End Honesty Counter -->");
    const QRegularExpressionMatch m = block.match(listing);
    ASSERT_TRUE(m.hasMatch()) << listing.toStdString();
    const QString image = m.captured(1);
    // The tail matches in.now and the position: 261213101500 is 2026-12-13 10:15:00 as
    // yyMMddHHmmss, and 007 is position 7 in three digits.
    const QString id = "rmsw.selle261213101500007";
    EXPECT_EQ(image, "http://cgi.honesty.example/cgi-bin/honesty-counter.cgi?df=" + id);

    // Two views of the listing load its counter image.
    for (int i = 0; i < 2; ++i) {
        // Fetched the way a browser loads the image; GIF89a is the start of GIF data.
        const FetchResult hit = fetchWithoutWindow(image);
        EXPECT_TRUE(hit.text.startsWith("GIF89a")) << hit.error.toStdString();
    }
    EXPECT_EQ(server->log().filter("GET " + image + " HTTP/1.1").size(), 2);

    const CounterReport r = ViewCounters();
    ASSERT_TRUE(r.written);
    // The report must list the listing's counter id with a count of 2, one for each image fetch
    // above.
    EXPECT_TRUE(QString::fromUtf8(gw::test::readBytes(report)).contains("<tr><td>" + id + "</td><td>2</td></tr>"))
        << gw::test::readBytes(report).toStdString();
}

} // namespace
