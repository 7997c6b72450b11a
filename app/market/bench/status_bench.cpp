// Speed figures of status tracking: a 5000-row sellers list read and 5000 matching records
// updated in one transaction (against one search of the table per row, the alternative), and
// `gavwis2 status --item` as a whole process against a page served on 127.0.0.1.

#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "LocalHttpServer.h"
#include "SellersList.h"
#include "SellersListSample.h"
#include "StatusUpdate.h"

#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace gw;

namespace {

// Elapsed time in milliseconds, at nanosecond resolution.
double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Sorts a copy, so the caller's vector keeps its order. For an even count it returns the upper
// middle value. Every caller here passes 5 or 9 values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Creates a fresh database with the Items table and count rows. EbayIDs run from 100001 upward,
// and each short description is "Item " followed by the ID. Returns false if creation, any insert
// or the commit fails.
bool buildDatabase(const QString& path, int count)
{
    DbError e;
    auto db = Database::create(path, &e);
    if (!db)
        return false;
    createItemsTable(*db, true);
    sqlite3* h = db->handle();
    // All inserts share one transaction, committed once at the end.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO Items (EbayID, ShortDescription, Description, ImageLocation) VALUES (?, ?, 'x', 'Left')",
                       -1, &st, nullptr);
    for (int i = 1; i <= count; ++i) {
        const QByteArray id = QByteArray::number(100000 + i);
        // SQLITE_TRANSIENT makes SQLite copy the text. This is needed for the temporary "Item " +
        // id, which is destroyed at the end of its statement.
        sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, ("Item " + id).constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            return false;
        // The reset lets the same prepared statement run again with new bindings.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// One search of the table per row, each row its own bound statement, in one transaction.
int updatePerRowSearch(Database& db, const std::vector<market::SellerRow>& rows, const QDateTime& now)
{
    // All the row updates share one transaction, so the comparison measures one search per row
    // rather than one commit per row.
    db.beginTrans();
    int changed = 0;
    for (const auto& row : rows)
        changed += db.execute(QStringLiteral("UPDATE Items SET LastPrice = ?, LastChecked = ?, DateAuctionStarted = ?, "
                                             "DateAuctionEnds = ? WHERE EbayID = ?"),
                              {QVariant::fromValue(row.amount), now, row.start, row.end, row.itemNumber});
    db.commitTrans();
    return changed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    {
        // Figures on a shared machine: the load says how much of them is waiting for a core.
        QFile load(QStringLiteral("/proc/loadavg"));
        if (load.open(QIODevice::ReadOnly))
            std::printf("load average %s", load.readLine().constData());
    }
    QTemporaryDir dir;
    // The row count is market::MaxSellerRows, and both the table and the generated page use it, so
    // every row of the page has a matching record.
    const int rows = market::MaxSellerRows;
    const QString dbPath = dir.filePath("gw2.mdb");
    if (!buildDatabase(dbPath, rows)) {
        std::fprintf(stderr, "cannot build the database\n");
        return 1;
    }
    const QString page = test::bigSellersList(rows);
    const QDateTime now = QDateTime::currentDateTime();

    // Each run on a fresh copy: the first report writes every sold row's buyer (half the rows),
    // the repeated one (as from cron) finds the buyers already there.
    std::vector<double> readMs, firstMs, repeatMs, totalMs;
    int changed = 0;
    const QString work = dir.filePath("work.mdb");
    // Each run replaces the work file with a fresh copy, so every first update starts from the
    // same state.
    for (int run = 0; run < 5; ++run) {
        QFile::remove(work);
        QFile::copy(dbPath, work);
        DbError e;
        auto db = Database::open(work, OpenMode::Shared, &e);
        QElapsedTimer t;
        t.start();
        const market::SellersListRead r = market::readSellersList(page, 480);
        const double read = ms(t);
        changed = market::applySellersList(*db, r.rows, now);
        // t is not restarted after the read, so the read time is subtracted to leave the update
        // alone.
        const double first = ms(t) - read;
        // The second read and update are timed together as totalMs. repeatMs subtracts this run's
        // first read time from that total, as an estimate of the second read's cost.
        t.restart();
        const market::SellersListRead again = market::readSellersList(page, 480);
        market::applySellersList(*db, again.rows, now);
        totalMs.push_back(ms(t));
        readMs.push_back(read);
        firstMs.push_back(first);
        repeatMs.push_back(totalMs.back() - read);
    }
    // changed holds the count from the last run's first update.
    std::printf("sellers list of %d rows (%lld KB), %d records updated in one transaction (median of 5)\n", rows,
                (long long)(page.size() / 1024), changed);
    std::printf("  read %.1f ms\n", median(readMs));
    std::printf("  update, buyers already recorded: %.1f ms; read + update %.1f ms (target < 200 ms)\n",
                median(repeatMs), median(totalMs));
    std::printf("  update, %d buyers new (text index of the find window re-made for each): %.1f ms\n", rows / 2,
                median(firstMs));
    {
        DbError e;
        // Reopens the last run's work copy, which already holds the buyers. The alternative is
        // therefore compared with the repeat figure.
        auto db = Database::open(work, OpenMode::Shared, &e);
        const market::SellersListRead r = market::readSellersList(page, 480);
        QElapsedTimer t;
        t.start();
        const int n = updatePerRowSearch(*db, r.rows, now);
        const double naive = ms(t);
        std::printf("  alternative, one bound statement searching the table per row: %.1f ms for %d records "
                    "(%.1fx the update above)\n",
                    naive, n, naive / median(repeatMs));
    }

    // The command as a process.
    const QString exe = QDir(GW_PROGRAM_FOLDER).filePath("gavwis2");
    QTemporaryDir prog, site;
    // The program and a copy of the database go to one temporary directory. The item page goes to
    // item/100001 of the served site, matching the first record's EbayID built above.
    QFile::copy(exe, prog.filePath("gavwis2"));
    QFile::copy(dbPath, prog.filePath("gw2.mdb"));
    QDir(site.path()).mkpath("item");
    QFile::copy(GW_STATUS_FIXTURES "/item_running.htm", site.filePath("item/100001"));
    test::LocalHttpServer server(site.path());
    if (server.port() == 0) {
        std::fprintf(stderr, "cannot start the page server\n");
        return 1;
    }
    // Points the listing address at the served item/ folder. The child finds this settings file
    // through GW_SETTINGS_FILE.
    SettingsStore(prog.filePath("settings.ini")).write("Gavelwise", "Options", "EbayListing", server.base() + "item/");
    std::vector<double> processMs;
    for (int run = 0; run < 9; ++run) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing DISPLAY makes the child run as it would with no display.
        env.remove("DISPLAY");
        env.insert("GW_SETTINGS_FILE", prog.filePath("settings.ini"));
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(prog.filePath("gavwis2"), {"status", "--item", "1"});
        // Waits up to 30 s. The time is recorded either way, and a nonzero exit code ends the
        // bench after printing the child's stderr.
        p.waitForFinished(30000);
        processMs.push_back(ms(t));
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "status failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
    }
    std::printf("gavwis2 status --item as a process (5000 items, local page): median %.1f ms, best %.1f ms "
                "(target < 300 ms)\n",
                median(processMs), *std::min_element(processMs.begin(), processMs.end()));
    return 0;
}
