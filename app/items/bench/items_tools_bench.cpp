// Speed figures of the find command and of CSV transfer on 100,000 items: the CSV import
// that builds the database, a Find over the descriptions, and the export of every item.
// Each figure is printed beside the plainest alternative measured in the same run.

#include "ItemBrowser.h"
#include "ItemCsv.h"
#include "ItemDatabase.h"
#include "ItemFind.h"
#include "ItemSchema.h"

#include "core/SettingsStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

using namespace gw;

namespace {

// Every figure uses this row count. The needle text goes only into CSV row Items - 10.
constexpr int Items = 100000;

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// CPU time of this process in ms: on a machine shared with other work the wall clock
// includes waiting for a core.
double cpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Seconds and nanoseconds are joined into milliseconds, so 2 s plus 500,000 ns gives 2000.5.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // This is the middle element of a sorted copy: the second smallest of 3 runs, or index 5 of 10
    // runs.
    return v[v.size() / 2];
}

// Builds the import file in memory: a header of nine column names, then one record per item. Money
// is given as decimal text ('10', '1.5'). The start date is written in month/day/year form with
// AM/PM, while the end date is in ISO form.
QByteArray sampleCsv()
{
    QByteArray out = csvRecord({"EbayID", "ShortDescription", "Description", "Reserve", "MinBid",
                                "DateAuctionStarted", "DateAuctionEnds", "Active", "ImageLocation"});
    for (int i = 1; i <= Items; ++i) {
        QString body = QStringLiteral("A fine old thing in good condition, lot %1. Ships from the shop the next "
                                      "day after payment clears.")
                           .arg(i);
        if (i == Items - 10)
            body += QStringLiteral(" Genuine brass needle lamp.");
        out += csvRecord({QString::number(100000000 + i), QStringLiteral("Item number %1").arg(i), body,
                          QStringLiteral("10"), QStringLiteral("1.5"), QStringLiteral("5/1/2000 10:00:00 AM"),
                          QStringLiteral("2000-05-08T10:00:00"), i % 3 ? QStringLiteral("1") : QStringLiteral("0"),
                          QStringLiteral("Left")});
    }
    return out;
}

// Any earlier file is deleted first, so each run starts empty. The Items table and its text search
// index are created through a first connection, which closes at the end of the inner block before
// the file is opened again in shared mode. Returns nullptr when creation fails.
std::unique_ptr<Database> freshDatabase(const QString& path)
{
    QFile::remove(path);
    DbError e;
    {
        auto db = Database::create(path, &e);
        if (!db)
            return nullptr;
        createItemsTable(*db, true);
        ensureItemsSearchIndex(*db);
    }
    return Database::open(path, OpenMode::Shared, &e);
}

// The plainest insert of the same rows: prepared, bound, one transaction, no checks.
double bareInsert(Database& db)
{
    QElapsedTimer t;
    t.start();
    sqlite3* h = db.handle();
    // This has the same shape as fillItems, but with fixed Reserve and MinBid and no needle text.
    // Its wall time is the baseline printed beside the import figure.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO Items (EbayID, ShortDescription, Description, Reserve, MinBid, "
                       "DateAuctionStarted, DateAuctionEnds, Active, ImageLocation) VALUES (?, ?, ?, 100000, "
                       "15000, '2000-05-01T10:00:00', '2000-05-08T10:00:00', ?, 'Left')",
                       -1, &st, nullptr);
    for (int i = 1; i <= Items; ++i) {
        const QByteArray id = QByteArray::number(100000000 + i);
        const QByteArray title = "Item number " + QByteArray::number(i);
        const QByteArray body = "A fine old thing in good condition, lot " + QByteArray::number(i)
                                + ". Ships from the shop the next day after payment clears.";
        sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, title.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, body.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, i % 3 ? 1 : 0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return ms(t);
}

// The plainest read of every row and column, without writing anything.
double bareRead(Database& db)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    // Reads every column of every row in ID order. Summing the byte counts makes each value
    // actually be fetched.
    sqlite3_prepare_v2(db.handle(), "SELECT * FROM Items ORDER BY ID", -1, &st, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            bytes += std::size_t(sqlite3_column_bytes(st, i));
    sqlite3_finalize(st);
    // An empty table would make this timing meaningless, so that case is noted in the output.
    if (bytes == 0)
        std::printf("(nothing read)\n");
    return ms(t);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    setSettings(&store);
    const QString csv = dir.filePath(QStringLiteral("items.csv"));
    const QString path = dir.filePath(QStringLiteral("gw2.mdb"));
    {
        QFile f(csv);
        // The CSV is written once and reused by all three import runs. The block closes the file
        // before anything is timed.
        if (!f.open(QIODevice::WriteOnly) || f.write(sampleCsv()) < 0)
            return 1;
    }
    std::printf("%d items, CSV file %.1f MB\n", Items, double(QFile(csv).size()) / 1e6);

    std::vector<double> import, bareIns, exportAll, bareRd, importCpu, exportCpu, checkCpu;
    for (int run = 0; run < 3; ++run) {
        // The baseline runs first into a separate bare.mdb. Then the real database is recreated
        // empty for the import.
        auto bare = freshDatabase(dir.filePath(QStringLiteral("bare.mdb")));
        bareIns.push_back(bareInsert(*bare));
        auto db = freshDatabase(path);
        double c0 = cpuMs();
        {
            QFile f(csv);
            f.open(QIODevice::ReadOnly);
            // Reading and checking are timed alone as CPU time, and the parsed rows must number
            // Items or the program exits with 1. This figure is printed beside the import's CPU
            // time as its reading-and-checking share.
            const ImportRows rows = checkImportRows(readCsv(f.readAll()));
            if (int(rows.rows.size()) != Items)
                return 1;
        }
        checkCpu.push_back(cpuMs() - c0);
        QElapsedTimer t;
        t.start();
        c0 = cpuMs();
        const CsvOutcome in = importItems(*db, csv);
        import.push_back(ms(t));
        importCpu.push_back(cpuMs() - c0);
        // The import must report success and exactly Items rows; otherwise the program stops with
        // 1.
        if (!in.ok || in.rows != Items) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(in.message));
            return 1;
        }
        // The bare read runs on the freshly imported rows before the export, giving the export's
        // baseline.
        bareRd.push_back(bareRead(*db));
        t.restart();
        c0 = cpuMs();
        const CsvOutcome out = exportItems(*db, ItemView::All, dir.filePath(QStringLiteral("out.csv")));
        exportAll.push_back(ms(t));
        exportCpu.push_back(cpuMs() - c0);
        if (!out.ok || out.rows != Items) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(out.message));
            return 1;
        }
    }

    // This opens the database from the last import run, once, for all ten find runs.
    auto db = Database::open(path, OpenMode::Shared, nullptr);
    ItemBrowser browser(*db);
    browser.selectView(ItemView::All);
    std::vector<double> find, again, scan;
    for (int run = 0; run < 10; ++run) {
        FindState s;
        // Each run starts at the first record, so every find has to travel to item 99990.
        browser.moveFirst();
        QElapsedTimer t;
        t.start();
        // The command runs in the order begin, fill the description field, search, finish. The
        // browser position is checked only after finishing.
        beginFindCommand(s, browser);
        s.fields.description = QStringLiteral("needle");
        textSearchFind(s);
        finishFindCommand(s, browser);
        find.push_back(ms(t));
        if (browser.position() != QString::number(Items - 10)) {
            std::fprintf(stderr, "find landed at %s\n", qPrintable(browser.position()));
            return 1;
        }
        t.restart();
        findAgain(s, browser); // no further match
        again.push_back(ms(t));
        // The alternative: the same LIKE over both columns, scanned without the text index.
        t.restart();
        sqlite3_stmt* st = nullptr;
        // The baseline stops at the first match in ID order. Its time includes the prepare and the
        // finalize.
        sqlite3_prepare_v2(db->handle(),
                           "SELECT ID FROM Items WHERE ShortDescription LIKE '%needle%' OR Description LIKE "
                           "'%needle%' ORDER BY ID LIMIT 1",
                           -1, &st, nullptr);
        sqlite3_step(st);
        sqlite3_finalize(st);
        scan.push_back(ms(t));
    }

    // Each line puts a median beside its baseline median and their ratio. For example, an import
    // of 1800 ms against 600 ms of bare inserts prints a ratio of 3.00.
    std::printf("%-48s median %8.1f ms   (bare prepared inserts %8.1f ms, ratio %.2f)   target < 3000 ms\n",
                "import of 100,000 CSV rows, all rules", median(import), median(bareIns),
                median(import) / median(bareIns));
    std::printf("%-48s median %8.1f ms   (bare read of all rows %8.1f ms, ratio %.2f)   target < 3000 ms\n",
                "export of all items to CSV", median(exportAll), median(bareRd),
                median(exportAll) / median(bareRd));
    std::printf("%-48s median %8.2f ms   (LIKE scan without index %8.2f ms, ratio %.3f)   target < 50 ms\n",
                "Find over descriptions (from first record)", median(find), median(scan),
                median(find) / median(scan));
    std::printf("%-48s median %8.2f ms\n", "Find Again, no further match", median(again));
    std::printf("CPU time of this process: import %.1f ms (of which reading and checking %.1f ms), "
                "export %.1f ms\n",
                median(importCpu), median(checkCpu), median(exportCpu));
    return 0;
}
