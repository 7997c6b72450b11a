/*
 * Builds a throwaway item database of a chosen size for the benchmarks and prints their timing
 * figures. buildItems creates the file and its Items table, then hands it to fillItems. fillItems
 * appends every row in one transaction through a single prepared statement. ms turns a running
 * QElapsedTimer into milliseconds, and report sorts the collected samples to print their mean,
 * median and maximum.
 */
#pragma once
// What the benchmarks share: a database of many items and the printed figures.

#include "ItemDatabase.h"
#include "ItemSchema.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace gw::bench {

// Nanoseconds are scaled to milliseconds with the fraction kept, so 1,250,000 ns gives 1.25.
inline double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Appends `count` listed items (every third inactive); item `needleAt` mentions a brass
// needle lamp, for the finds.
inline bool fillItems(Database& db, int count, int needleAt)
{
    sqlite3* h = db.handle();
    // All inserts share one transaction, so the rows are written together at COMMIT rather than
    // one by one.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO Items (EbayID, Category, ShortDescription, Description, Reserve, MinBid, Cost, "
                       "DateAuctionStarted, DateAuctionEnds, Active, LastPrice, LastChecked, ImageLocation) "
                       "VALUES (?, 'Antiques:Lamps', ?, ?, 100000, 10000, 50000, '2000-05-01T10:00:00', "
                       "'2000-05-08T10:00:00', ?, 123400, '2000-05-03T12:00:00', 'Left')",
                       -1, &st, nullptr);
    for (int i = 1; i <= count; ++i) {
        // EbayID values start above 100000000, so item 7 gets 100000007 and every id is distinct
        // and the same length.
        const QByteArray id = QByteArray::number(100000000 + i);
        const QByteArray title = "Item number " + QByteArray::number(i);
        QByteArray body = "A fine old thing in good condition, lot " + QByteArray::number(i)
                          + ". Ships from the shop the next day after payment clears.";
        if (i == needleAt)
            body += " Genuine brass needle lamp.";
        // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because id, title and body
        // go out of scope at the end of each pass.
        sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, title.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, body.constData(), -1, SQLITE_TRANSIENT);
        // Active is 0 for every i divisible by 3. With a count of 9, items 3, 6 and 9 are
        // inactive.
        sqlite3_bind_int(st, 4, i % 3 == 0 ? 0 : 1);
        if (sqlite3_step(st) != SQLITE_DONE)
            return false;
        // Resetting lets the same prepared statement take the next row's bindings.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A new database at `path` holding `count` items of fillItems; false, the reason printed,
// when it cannot be made.
inline bool buildItems(const QString& path, int count, int needleAt)
{
    DbError e;
    auto db = Database::create(path, &e);
    if (!db) {
        std::fprintf(stderr, "create failed: %s\n", qPrintable(e.description));
        return false;
    }
    createItemsTable(*db, true);
    if (!fillItems(*db, count, needleAt)) {
        std::fprintf(stderr, "fill failed\n");
        return false;
    }
    return true;
}

// samples is taken by value, so sorting leaves the caller's vector as it was. After the sort the
// median is the element at size/2, which is the third smallest of 5 runs and the 101st of 200
// steps. The maximum is the last element.
inline void report(const char* what, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples)
        sum += s;
    std::printf("%-52s mean %8.3f ms   median %8.3f ms   max %8.3f ms   (%zu runs)\n", what,
                sum / double(samples.size()), samples[samples.size() / 2], samples.back(), samples.size());
}

} // namespace gw::bench
