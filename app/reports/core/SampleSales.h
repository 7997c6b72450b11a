#pragma once
// Sample items for trying the dashboard and the sales report, for screenshots and for the
// benchmarks: auctions ending over the days before `now` (a few still running), about seven
// in ten sold, each sold item as far along its road (note, payment, shipping, feedback) as
// its age makes likely. The same seed gives the same items.

#include "ItemDatabase.h"

#include <QDateTime>

namespace gw {

struct SampleOptions {
    int items = 600;
    int days = 365;        // auctions end over this many days before `now`
    unsigned seed = 2026;
};

// Appends the items to table Items in one transaction. Throws DbException.
void addSampleSales(Database& db, const SampleOptions& options, const QDateTime& now);

} // namespace gw
