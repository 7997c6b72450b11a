// `gavwis2 start-form` and `gavwis2 status` as real processes against pages served on
// 127.0.0.1: the records hold exactly the values read, failures exit non-zero with their
// message, and an unreadable page changes nothing.

#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "MarketFixture.h"
#include "Money.h"
#include "ProgramFolder.h"
#include "RecordSet.h"
#include "ShippedData.h"

#include "CommandProcess.h"
#include "LocalHttpServer.h"
#include "core/SettingsStore.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

namespace {

using gw::test::CommandResult;

// Sets up one folder with the program, its shipped data and a five-item database, serves fixture
// pages from a second folder over a local HTTP server, and writes settings that point the program
// at that server; each test then runs the program as a separate process and reads the database
// afterwards.
class StatusCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Bias 0: Pacific times move eight hours on; no proxy from the environment.
        qputenv("TZ", "UTC");
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(v);
        // makeProgramFolder returns an open database for the new folder; a null result stops the
        // test before anything else is set up.
        auto db = gw::test::makeProgramFolder(GW_PROGRAM_FOLDER, dir.path());
        ASSERT_TRUE(db);
        gw::test::copyShippedData(dir.path());
        // ID 1..5
        for (const char* n : {"1001", "1002", "1003", "1004", ""})
            db->execute("INSERT INTO Items (EbayID, ShortDescription, Description, Reserve, MinBid, BuyerEmail) "
                        "VALUES (?, ?, ?, ?, ?, ?)",
                        {QString::fromLatin1(n), QStringLiteral("Item %1").arg(n), "Nice & \"old\" <b>",
                         QVariant::fromValue(gw::Money()), QVariant::fromValue(gw::Money::fromUnits(50000)), "before"});
        // The fifth item has an empty number. The description carries &, quotes and <. Reserve is
        // a zero Money and MinBid is fromUnits(50000), which start-form writes as 5. BuyerEmail
        // "before" shows which rows the report leaves alone. The connection is closed before the
        // program runs.
        db->close();

        QDir(site.path()).mkpath("item");
        // Each page is saved under item/ with the number the program appends to the listing
        // address, so item 1 reads the running page, item 2 the closed page and item 3 the login
        // page.
        for (const auto& [page, number] : {std::pair{"item_running.htm", "1001"}, std::pair{"item_closed.htm", "1002"},
                                           std::pair{"login.htm", "1003"}, std::pair{"item_invalid.htm", "empty"}})
            QFile::copy(QStringLiteral(GW_STATUS_FIXTURES "/") + page, site.filePath(QStringLiteral("item/") + number));
        QFile::copy(GW_STATUS_FIXTURES "/sellers_list.htm", site.filePath("list"));
        QFile::copy(GW_STATUS_FIXTURES "/start_form.htm", site.filePath("sell"));
        // The server serves the site folder; a port above zero shows it is listening before any
        // setting refers to it.
        server = std::make_unique<gw::test::LocalHttpServer>(site.path());
        ASSERT_GT(server->port(), 0);

        // The settings point the listing, report and start addresses at this server. The password
        // holds a double quote, so both its URL encoding (%22) and its attribute escaping (&quot;)
        // get checked.
        gw::SettingsStore s(dir.filePath("settings.ini"));
        auto set = [&s](const char* key, const QString& value) { s.write("Gavelwise", "Options", key, value); };
        set("EbayListing", server->base() + "item/");
        set("EbaySellerReport", server->base() + "list?ViewListedItemsWithEmails&userid=");
        set("EbayStartPage", server->base() + "sell");
        set("UserEmail", "seller7");
        set("eBayPassword", "p\"w");
        set("Location", "Springfield");
        set("ImageLoc", "http://web.example/pics");
    }

    CommandResult run(const QStringList& args)
    {
        // Runs the copied program with the given arguments against this fixture's settings file
        // and folder, and returns its exit code and captured output.
        return gw::test::runWithoutDisplay(dir.filePath("gavwis2"), args, dir.filePath("settings.ini"), dir.path());
    }

    QVariant field(int id, const char* column)
    {
        // Opens the database afresh on each call, in shared mode, so each read sees what the
        // finished process wrote.
        gw::DbError error;
        auto db = gw::Database::open(dir.filePath("gw2.mdb"), gw::OpenMode::Shared, &error);
        auto rs = db->openRecordSet("SELECT * FROM Items WHERE ID = ?", {id});
        rs->moveFirst();
        return rs->value(QLatin1String(column));
    }
    // Money::toString drops trailing zeros: the 1234.50 that the program prints is stored and read
    // back as 1234.5.
    QString money(int id, const char* column) { return field(id, column).value<gw::Money>().toString(); }

    // dir holds the program, database, settings and temp.htm; site holds only the pages the server
    // returns.
    QTemporaryDir dir, site;
    std::unique_ptr<gw::test::LocalHttpServer> server;
};

TEST_F(StatusCli, ItemStatusUpdatesTheRecord)
{
    // The printed lines follow the page: the category keeps &amp; as an entity and the price shows
    // two decimals.
    const CommandResult r = run({"status", "--item", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("item 1001\ntitle Hand-Painted Vase\ncategory Pottery &amp; Glass\nprice 1234.50\n"
                                 "bids 12\nbidder o'brien\nstarted 3/5/2026 10:22:11 PM\nends 3/13/2026 2:30:00 AM\n"
                                 "records updated 1\n"))
        << r.out.toStdString();
    EXPECT_EQ(money(1, "LastPrice"), "1234.5");
    EXPECT_EQ(field(1, "DateAuctionStarted").toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(22, 22, 11)));
    EXPECT_EQ(field(1, "DateAuctionEnds").toDateTime(), QDateTime(QDate(2026, 3, 13), QTime(2, 30)));
    EXPECT_TRUE(field(1, "LastChecked").toDateTime().isValid());
    // A running item leaves SalePrice at zero, and record 2 is not checked.
    EXPECT_EQ(money(1, "SalePrice"), "0");
    EXPECT_TRUE(field(2, "LastChecked").isNull());
    // temp.htm holds a UTF-8 byte order mark, then the page as fetched, then a final CR LF.
    EXPECT_EQ(gw::test::readBytes(dir.filePath("temp.htm")),
              "\xEF\xBB\xBF" + (gw::test::fixturePage("item_running.htm") + "\r\n").toUtf8());
}

TEST_F(StatusCli, ClosedItemAndInvalidItem)
{
    // A closed page sets SalePrice, and a category with quotes and an apostrophe is stored exactly
    // as it appears.
    CommandResult r = run({"status", "--item", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("item 1002 (closed)\n")) << r.out.toStdString();
    EXPECT_EQ(money(2, "SalePrice"), "12.5");
    EXPECT_EQ(field(2, "Category").toString(), "Kitchen \"Old\" Ware's");

    // Item 5 has no number: the address ends in "item/", which the server answers with a
    // listing of the folder; not an item page, so nothing changes.
    r = run({"status", "--item", "5"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(field(5, "LastChecked").isNull());
}

TEST_F(StatusCli, UnreadablePageChangesNothing)
{
    // A login page in place of an item page exits 1, sends the mismatch message and the autofill
    // notice to stderr, leaves the record unchanged and still writes temp.htm.
    const CommandResult r = run({"status", "--item", "3"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Type mismatch error matching:")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("All of your Autofill fields did not get filled in correctly."));
    EXPECT_TRUE(field(3, "LastChecked").isNull());
    EXPECT_TRUE(QFile::exists(dir.filePath("temp.htm")));
}

TEST_F(StatusCli, FailuresExitNonZero)
{
    // Runtime failures exit 1 and usage errors exit 2: an unknown ID exits 1 with its message,
    // while no selector, or both --item and --all, exits 2.
    CommandResult r = run({"status", "--item", "77"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no item with ID 77")) << r.err.toStdString();
    r = run({"status"});
    EXPECT_EQ(r.exitCode, 2);
    r = run({"status", "--item", "1", "--all"});
    EXPECT_EQ(r.exitCode, 2);
    // A page the server does not have.
    gw::SettingsStore(dir.filePath("settings.ini")).write("Gavelwise", "Options", "EbayListing", server->base() + "none/");
    // Pointed at a path the server lacks, the fetch fails with a message and the record stays
    // unchecked.
    r = run({"status", "--item", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_TRUE(field(1, "LastChecked").isNull());
}

TEST_F(StatusCli, AllOpenItems)
{
    // The report lists every row of the sellers page up to the blank one, then a summary line;
    // updates apply to records whose number matches a row.
    const CommandResult r = run({"status", "--all"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString(); // five rows up to the blank one, and the summary
    // Row fields are tab-separated: number, price with two decimals, bidder or No Bids, start,
    // end, the (*) marker and the title.
    EXPECT_EQ(lines[0], "1001\t1234.50\to'brien@mail.example\t3/1/2026 10:00:00 AM\t3/8/2026 6:00:00 PM\t(*)\t"
                        "Hand-Painted Vase (*)");
    EXPECT_EQ(lines[1], "1002\t12.50\tNo Bids\t3/2/2026 11:30:00 AM\t3/9/2026 7:30:00 PM\t\tBlue Bowl");
    EXPECT_TRUE(lines[5].startsWith("5 rows read, 4 records updated; page ")) << lines[5].toStdString();
    // A row marked (*) writes the bidder into BuyerEmail and the price into SalePrice; row 1002
    // has no marker, so its BuyerEmail stays "before".
    EXPECT_EQ(field(1, "BuyerEmail").toString(), "o'brien@mail.example");
    EXPECT_EQ(money(1, "SalePrice"), "1234.5");
    EXPECT_EQ(field(2, "BuyerEmail").toString(), "before");
    // A bidder text full of quotes and SQL is stored verbatim, so the values go into the database
    // as data.
    EXPECT_EQ(field(4, "BuyerEmail").toString(), "\"quoted\"' OR 1=1 --");
    // Record 5 has no number and is not changed.
    EXPECT_EQ(field(5, "BuyerEmail").toString(), "before");
    // The request adds since=-1 and sort=2, repeats the seller as requested, and percent-encodes
    // the double quote in the password.
    EXPECT_TRUE(server->log().contains("GET /list?ViewListedItemsWithEmails&userid=seller7&since=-1&sort=2"
                                       "&requested=seller7&pass=p%22w"))
        << server->log().toStdString();
}

TEST_F(StatusCli, AllOpenItemsStopsAt5000Rows)
{
    {
        // A generated report of 5001 rows, in which row 5000 carries 105000 and row 5001 carries
        // 105001.
        QFile big(site.filePath("biglist"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(gw::test::bigSellersList(5001).toUtf8());
    }
    {
        gw::DbError error;
        auto db = gw::Database::open(dir.filePath("gw2.mdb"), gw::OpenMode::Shared, &error);
        // Records 3 and 4 take those two numbers, so the outcome shows exactly where reading
        // stops.
        db->execute("UPDATE Items SET EbayID = '105000' WHERE ID = 3");
        db->execute("UPDATE Items SET EbayID = '105001' WHERE ID = 4");
    }
    // The address must still contain WithEmails, or the report stops with the outdated-address
    // message.
    gw::SettingsStore(dir.filePath("settings.ini"))
        .write("Gavelwise", "Options", "EbaySellerReport", server->base() + "biglist?WithEmails&userid=");
    const CommandResult r = run({"status", "--all"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // 5000 row lines plus the summary.
    ASSERT_EQ(lines.size(), 5001);
    EXPECT_TRUE(lines[4999].startsWith("105000\t5000.25\tbidder105000@mail.example\t")) << lines[4999].toStdString();
    EXPECT_TRUE(lines[5000].startsWith("5000 rows read, 1 records updated")) << lines[5000].toStdString();
    EXPECT_EQ(money(3, "LastPrice"), "5000.25");
    EXPECT_TRUE(field(4, "LastChecked").isNull()); // row 5001 is not read
}

TEST_F(StatusCli, StartFormIsWritten)
{
    // start-form prints the path of the filled page on stdout.
    const CommandResult r = run({"start-form", "--item", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, dir.filePath("temp.htm") + "\n");
    const QString page = QString::fromUtf8(gw::test::readBytes(dir.filePath("temp.htm")));
    EXPECT_TRUE(page.contains("name=\"userid\" value=\"seller7\" "));
    // The double quote in the password is escaped in the attribute.
    EXPECT_TRUE(page.contains("name=\"pass\" value=\"p&quot;w\" "));
    EXPECT_TRUE(page.contains("name=\"title\" value=\"Item 1001\" "));
    // A zero reserve leaves the field empty, and a MinBid of 50000 units is written as 5.
    EXPECT_TRUE(page.contains("name=\"reserve\" value=\"\" "));
    EXPECT_TRUE(page.contains("name=\"startprice\" value=\"5\" ")) << page.toStdString();
    EXPECT_TRUE(page.contains("<textarea name=\"desc\" cols=\"56\" rows=\"8\">&lt;"));
    EXPECT_TRUE(QFile::exists(dir.filePath("Start.htm"))); // the kept copy
    EXPECT_FALSE(r.err.contains("open ")) << r.err.toStdString(); // not shown without --open

    // With --open, the same path is reported on stderr.
    const CommandResult opened = run({"start-form", "--item", "1", "--open"});
    ASSERT_EQ(opened.exitCode, 0);
    EXPECT_TRUE(opened.err.contains(dir.filePath("temp.htm"))) << opened.err.toStdString();

    // An unknown item ID exits 1.
    EXPECT_EQ(run({"start-form", "--item", "99"}).exitCode, 1);
}

TEST_F(StatusCli, CtrlCEndsTheFetchAndChangesNothing)
{
    // A server that accepts and then says nothing (the fetch tests' own fixture server).
    QProcess slow;
    // The helper prints a first line of the form "HTTP <port>"; mid(5) takes the port from it.
    slow.start("python3", {"-u", GW_FETCH_SERVER, "--lifetime", "60"});
    ASSERT_TRUE(slow.waitForReadyRead(10000));
    const QString first = QString::fromUtf8(slow.readLine()).trimmed();
    ASSERT_TRUE(first.startsWith("HTTP ")) << first.toStdString();
    // Points the listing at the server's silent path, so the fetch waits for an answer.
    gw::SettingsStore(dir.filePath("settings.ini"))
        .write("Gavelwise", "Options", "EbayListing",
               QStringLiteral("http://127.0.0.1:%1/silent?hold=20&item=").arg(first.mid(5)));

    QProcess p;
    // The program gets no DISPLAY and finds its settings through GW_SETTINGS_FILE.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("GW_SETTINGS_FILE", dir.filePath("settings.ini"));
    p.setProcessEnvironment(env);
    p.start(dir.filePath("gavwis2"), {"status", "--item", "1"});
    ASSERT_TRUE(p.waitForStarted());
    // Gives the process time to start the fetch before it is interrupted.
    QThread::msleep(1500);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(10000));
    // 130 is 128 plus 2, the number of SIGINT, which is the usual exit status for a process ended
    // by Ctrl+C.
    EXPECT_EQ(p.exitCode(), 130) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(field(1, "LastChecked").isNull());
    // Neither the record nor temp.htm is touched when the fetch is interrupted.
    EXPECT_FALSE(QFile::exists(dir.filePath("temp.htm")));
    slow.closeWriteChannel();
    slow.waitForFinished(5000);
}

} // namespace
