// Speed figures of the item database on 100,000 items: opening the All view (with the move
// to the last record for the count), single steps, and a find over the descriptions.

#include "BenchSupport.h"
#include "ItemBrowser.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"

#include "core/SettingsStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace gw;
using gw::bench::ms;
using gw::bench::report;

namespace {

// The same row count is used for every run. The needle item sits at Items - 10, which is 99990, so
// a find from the start has to pass almost the whole table.
constexpr int Items = 100000;

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gw2.mdb"));
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    // store is a local of main, so it is installed for the run and removed again with
    // setSettings(nullptr) before main returns.
    setSettings(&store);

    QElapsedTimer t;
    t.start();
    // A needleAt of Items - 10 puts the needle text only in item 99990.
    if (!gw::bench::buildItems(path, Items, Items - 10))
        return 1;
    std::printf("built %d items in %.0f ms\n", Items, ms(t));

    std::vector<double> open, next, previous, find, findNext, findShort;
    for (int run = 0; run < 5; ++run) {
        t.restart();
        DbError e;
        // Each of the five runs opens a fresh connection and browser, so the opening cost is
        // measured every time. The file itself is built only once.
        auto db = Database::open(path, OpenMode::Shared, &e);
        ItemBrowser browser(*db);
        browser.selectView(ItemView::All);
        open.push_back(ms(t));
        // The All view's total must equal the number of rows built. If it does not, the figures
        // would describe a different set, so the program stops with 1.
        if (browser.total() != QString::number(Items)) {
            std::fprintf(stderr, "unexpected total %s\n", qPrintable(browser.total()));
            return 1;
        }
        for (int i = 0; i < 200; ++i) {
            t.restart();
            browser.moveNext();
            next.push_back(ms(t));
        }
        for (int i = 0; i < 200; ++i) {
            t.restart();
            browser.movePrevious();
            previous.push_back(ms(t));
        }
        if (run == 0) // moving over unchanged records must not write
            std::printf("rows written while stepping: %d\n", sqlite3_total_changes(db->handle()));
        const Criteria needle = Criteria::like(QStringLiteral("ShortDescription"), QStringLiteral("*needle*"))
                                || Criteria::like(QStringLiteral("Description"), QStringLiteral("*needle*"));
        t.restart();
        browser.find(needle, true);
        find.push_back(ms(t));
        // The position is compared as text. A find from the first record must land on 99990, the
        // only record that holds the needle text.
        if (browser.position() != QString::number(Items - 10)) {
            std::fprintf(stderr, "find landed at %s\n", qPrintable(browser.position()));
            return 1;
        }
        t.restart();
        browser.find(needle, false); // no further match: scans the rest
        findNext.push_back(ms(t));
        // Too short for the text index: the engine scans the table.
        const Criteria shortText = Criteria::like(QStringLiteral("Description"), QStringLiteral("*mp*"));
        browser.goToPosition(Items - 100);
        t.restart();
        browser.find(shortText, true);
        findShort.push_back(ms(t));
    }
    report("open + All view (count by move to last)", open);
    report("Next step", next);
    report("Previous step", previous);
    report("find first over descriptions (match near end)", find);
    report("find next, no further match", findNext);
    report("find first, 2-letter text (no index, scan)", findShort);
    setSettings(nullptr);
    return 0;
}
