// Pictures of the end-of-auction and clean-up windows on a sample item, and a check that no
// label, button or check box is narrower than its text:
//   endauction_screens OUTDIR
// Runs on a throw-away database and settings file; exits non-zero on a cut-off text.

#include "CleanupWindow.h"
#include "EndAuctionWindow.h"

#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "RecordSet.h"
#include "core/ProgramValues.h"
#include "core/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Counts visible labels and buttons narrower than their text; word-wrapped labels are skipped
// because they can break the text onto more lines.
int cutOff(QWidget* w, const char* name)
{
    int faults = 0;
    auto check = [&](QWidget* c, const QString& text) {
        if (!c->isVisible() || text.isEmpty())
            return;
        // Ampersands are removed because they mark shortcut letters and are not drawn, so "&OK" is
        // measured as "OK".
        const int need = c->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&')));
        if (c->width() < need) {
            std::printf("%s: %s \"%s\" is %d wide, needs %d\n", name, qPrintable(c->objectName()), qPrintable(text),
                        c->width(), need);
            ++faults;
        }
    };
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->wordWrap())
            check(l, l->text());
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        check(b, b->text());
    return faults;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A missing OUTDIR exits with 2, apart from the 1 that reports cut-off texts.
    if (argc < 2) {
        std::fprintf(stderr, "usage: endauction_screens OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir dir;
    gw::SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    gw::setSettings(&store);
    gw::DbError error;
    {
        // The database is created in its own block, so this handle goes out of scope before the
        // same file is opened again in shared mode.
        auto created = gw::Database::create(dir.filePath(QStringLiteral("gw2.mdb")), &error);
        gw::createItemsTable(*created, true);
    }
    auto db = gw::Database::open(dir.filePath(QStringLiteral("gw2.mdb")), gw::OpenMode::Shared, &error);
    auto rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
    // The single sample record that both windows show.
    rs->addNew();
    rs->setValue(QStringLiteral("ShortDescription"), QStringLiteral("Brass lamp"));
    rs->setValue(QStringLiteral("EbayID"), QStringLiteral("1234567"));
    rs->setValue(QStringLiteral("SalePrice"), QStringLiteral("42.5"));
    rs->setValue(QStringLiteral("ShippingCost"), QStringLiteral("7.25"));
    rs->setValue(QStringLiteral("DateBuyerContacted"), QDateTime(QDate(2026, 3, 2), QTime(9, 15)));
    rs->setValue(QStringLiteral("BuyerEmail"), QStringLiteral("buyer@example.net"));
    rs->setValue(QStringLiteral("BuyerName"), QStringLiteral("Pat Buyer"));
    rs->setValue(QStringLiteral("BuyerStreet1"), QStringLiteral("12 Mill Lane"));
    rs->setValue(QStringLiteral("BuyerCity"), QStringLiteral("Springfield"));
    rs->setValue(QStringLiteral("BuyerState"), QStringLiteral("IL"));
    rs->setValue(QStringLiteral("BuyerZip"), QStringLiteral("62701"));
    rs->setValue(QStringLiteral("TransNotes"), QStringLiteral("Paid by money order."));
    rs->update();
    gw::values().ProgramDir = dir.path();
    gw::values().ItemDatabase = db.get();
    // The table holds only the record added above, so the first row of a new record set gives its
    // ID.
    gw::values().CurrentItemId = int(db->openRecordSet(QStringLiteral("Select * from Items"))->value(QStringLiteral("ID")).toLongLong());

    int faults = 0;
    gw::EndAuctionWindow* end = gw::EndAuctionWindow::open(nullptr);
    // Lets the window finish showing and laying out before widths are measured and the picture is
    // taken.
    QApplication::processEvents();
    faults += cutOff(end, "end");
    end->grab().save(QDir(out).filePath(QStringLiteral("end-auction.png")));
    gw::CleanupWindow* clean = gw::CleanupWindow::open(nullptr, true);
    QApplication::processEvents();
    faults += cutOff(clean, "cleanup");
    clean->grab().save(QDir(out).filePath(QStringLiteral("cleanup.png")));
    std::printf("%s: %d cut-off texts\n", qPrintable(out), faults);
    clean->close();
    end->close();
    // Cleared before main returns and db goes out of scope, so the global does not outlive the
    // database it points to.
    gw::values().ItemDatabase = nullptr;
    // Any cut-off text at all gives exit code 1.
    return faults == 0 ? 0 : 1;
}
