// Writes a new item database holding a year of sample sales, for trying the dashboard and the
// sales report:  gw_sample_sales FILE [ITEMS] [DAYS]

#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "SampleSales.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s FILE [ITEMS] [DAYS]\n", argv[0]);
        return 2;
    }
    gw::SampleOptions options;
    if (argc > 2)
        options.items = std::atoi(argv[2]);
    if (argc > 3)
        options.days = std::atoi(argv[3]);
    if (options.items < 0 || options.days < 1) {
        std::fprintf(stderr, "ITEMS must be 0 or more and DAYS 1 or more\n");
        return 2;
    }
    gw::DbError error;
    auto db = gw::Database::create(QString::fromLocal8Bit(argv[1]), &error);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description));
        return 1;
    }
    try {
        gw::createItemsTable(*db, true);
        gw::addSampleSales(*db, options, QDateTime::currentDateTime());
    } catch (const gw::DbException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%d sample items written to %s\n", options.items, argv[1]);
    return 0;
}
