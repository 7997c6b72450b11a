// Pictures of the dashboard and the sales report over a year of sample sales:
//   gw_reports_screenshot DASHBOARD.png REPORT.png
// Run under a display (xvfb-run) so that the fonts are drawn as on a desktop.

#include "DashboardWindow.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "SalesReportWindow.h"
#include "SampleSales.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DASHBOARD.png REPORT.png\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    gw::DbError error;
    auto db = gw::Database::create(dir.filePath(QStringLiteral("gw2.mdb")), &error);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description));
        return 1;
    }
    gw::createItemsTable(*db, true);
    gw::addSampleSales(*db, gw::SampleOptions{}, QDateTime::currentDateTime());
    gw::Database* raw = db.get();

    gw::DashboardWindow dashboard([raw] { return raw; });
    gw::SalesReportWindow report([raw] { return raw; });
    dashboard.show();
    report.show();
    int rc = 0;
    QTimer::singleShot(1000, &app, [&] {
        if (!dashboard.grab().save(QString::fromLocal8Bit(argv[1])))
            rc = 1;
        if (!report.grab().save(QString::fromLocal8Bit(argv[2])))
            rc = 1;
        app.quit();
    });
    QApplication::exec();
    return rc;
}
