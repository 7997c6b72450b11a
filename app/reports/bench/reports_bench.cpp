// Speed of the dashboard and the sales report on 100,000 items (sample sales over three
// years): the lists and the report in the library, each with and without the indexes, the
// dashboard window from construction until painted, and `gavwis2 todo` / `gavwis2 report`
// as whole processes.  reports_bench [ITEMS]

#include "BenchSupport.h"
#include "Dashboard.h"
#include "DashboardWindow.h"
#include "ReportIndexes.h"
#include "SalesReport.h"
#include "SalesReportWindow.h"
#include "SampleSales.h"

#include "DbSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <cstdlib>
#include <functional>

using namespace gw;

namespace {

// Wall-clock samples; the CPU time of the same runs (this process and its children) is kept
// beside them, since the machine may be shared and the wall clock then counts waiting.
struct Samples {
    // The two vectors are filled in step: index i of each comes from the same run.
    std::vector<double> wall, cpu;
};

double cpuMs()
{
    // RUSAGE_CHILDREN counts only child processes that have ended and been waited for, so the
    // whole-process runs are counted once QProcess has reaped them.
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

Samples timed(int runs, const std::function<void()>& f)
{
    Samples samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        // CPU time is read before the clock starts and again after it stops, so each sample is the
        // difference over the same call.
        const double cpu0 = cpuMs();
        t.start();
        f();
        samples.wall.push_back(bench::ms(t));
        samples.cpu.push_back(cpuMs() - cpu0);
    }
    return samples;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Takes the upper middle for an even count; with 20 samples this is element 10 of 0 to 19.
    return v[v.size() / 2];
}

void dropIndexes(Database& db)
{
    // Errors are ignored, and IF EXISTS keeps a second drop harmless.
    for (const QString& name : reportIndexNames())
        sqlite3_exec(db.handle(), QStringLiteral("DROP INDEX IF EXISTS %1").arg(name).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
}

void show(const char* what, const Samples& s)
{
    bench::report(what, s.wall);
    // The blank label lines the CPU median up under the wall-clock line that report printed.
    std::printf("%-52s cpu  median %8.3f ms\n", "", median(s.cpu));
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is already chosen, so the windows can be built and
    // painted without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gw2.mdb"));
    qputenv("GW_SETTINGS_FILE", dir.filePath(QStringLiteral("settings.ini")).toUtf8());
    const QDateTime now = QDateTime::currentDateTime();
    {
        DbError e;
        auto db = Database::create(path, &e);
        if (!db) {
            std::fprintf(stderr, "%s\n", qPrintable(e.description));
            return 1;
        }
        createItemsTable(*db, true);
        QElapsedTimer t;
        t.start();
        SampleOptions o;
        o.items = items;
        o.days = 3 * 365;
        addSampleSales(*db, o, now);
        std::printf("built %d sample items in %.0f ms\n", items, bench::ms(t));
    }
    DbError e;
    auto db = Database::open(path, OpenMode::Shared, &e);
    if (!db)
        return 1;

    // Without the indexes first (as an older file), then creating them once.
    dropIndexes(*db);
    // Refreshes the planner's statistics after the drop, so the scans run on plans made without
    // the indexes.
    sqlite3_exec(db->handle(), "PRAGMA optimize", nullptr, nullptr, nullptr);
    auto scanLists = [&] {
        // The lists' own statements, run without the indexes.
        for (int l = 0; l < TodoListCount; ++l) {
            dbsupport::Statement st(db->handle(), todoListSql(TodoList(l)), QStringLiteral("bench"));
            // A parameter index of 0 means the list's statement has no such parameter, so it is
            // not bound.
            if (int i = sqlite3_bind_parameter_index(st.get(), ":now"))
                st.bind(i, now.toString(Qt::ISODate));
            if (int i = sqlite3_bind_parameter_index(st.get(), ":cutoff"))
                st.bind(i, now.addDays(-7).toString(Qt::ISODate));
            while (st.step()) {
            }
        }
    };
    const auto listsScan = timed(5, scanLists);
    QElapsedTimer create;
    create.start();
    // Timed once, standing for the one-off cost of creating the indexes on a file that lacks them.
    ensureReportIndexes(*db);
    const double createMs = bench::ms(create);

    DashboardLists lists;
    const auto listsIndexed = timed(20, [&] { lists = loadDashboard(*db, now, 7); });
    const auto listsStatements = timed(20, scanLists);
    std::printf("dashboard lists: %d rows (%zu/%zu/%zu/%zu/%zu)\n", lists.total(), lists.lists[0].size(),
                lists.lists[1].size(), lists.lists[2].size(), lists.lists[3].size(), lists.lists[4].size());
    bench::report("index creation, once per older file", {createMs});
    show("todo statements without indexes (table scans)", listsScan);
    show("todo statements with indexes", listsStatements);
    show("loadDashboard (with indexes)", listsIndexed);
    // Compares wall-clock medians of the same statements with and without the indexes.
    std::printf("  ratio scan / indexed: %.1fx\n", median(listsScan.wall) / median(listsStatements.wall));

    ReportOptions month;
    ReportOptions week;
    week.by = ReportPeriod::Week;
    SalesReport report;
    const auto reportMonth = timed(10, [&] { report = buildSalesReport(*db, month, now); });
    const auto reportWeek = timed(10, [&] { report = buildSalesReport(*db, week, now); });
    // report holds the last build, the weekly one, so the counts printed are for weeks.
    std::printf("report: %zu weeks, %d ended, %d sold, revenue %s\n", report.periods.size(), report.total.ended,
                report.total.sold, qPrintable(report.total.revenue.toFixed(2)));
    show("sales report, all items, by month", reportMonth);
    show("sales report, all items, by week", reportWeek);
    dropIndexes(*db);
    // Each run drops the indexes again afterwards, so every sample starts from a file without
    // them.
    const auto reportNoIndex = timed(5, [&] { report = buildSalesReport(*db, month, now); dropIndexes(*db); });
    show("sales report by month without indexes (+ their creation)", reportNoIndex);
    ensureReportIndexes(*db);

    // The windows from construction until shown and painted.
    auto windowOpen = [&](auto makeWindow) {
        // Destroying the window inside the timed call counts its teardown as well.
        return timed(10, [&] {
            auto w = makeWindow();
            w->show();
            // Processing events lets the show and layout events run before the grab.
            QApplication::processEvents();
            w->grab(); // forces a full paint
            w.reset();
        });
    };
    // The windows get a plain pointer. Each window is destroyed inside its own run, and the
    // database is only reset after both loops.
    Database* raw = db.get();
    show("dashboard window open (lists + paint)", windowOpen([&] {
                      return std::make_unique<DashboardWindow>([raw] { return raw; });
                  }));
    show("sales report window open (report + chart + paint)", windowOpen([&] {
                      return std::make_unique<SalesReportWindow>([raw] { return raw; });
                  }));
    db.reset();

    // Whole processes.
    const QString program = QDir(QStringLiteral(GW_PROGRAM_FOLDER)).filePath(QStringLiteral("gavwis2"));
    // The whole-process timings are skipped when the program is not in its folder.
    if (QFile::exists(program)) {
        auto runProcess = [&](const QStringList& args) {
            return timed(10, [&] {
                QProcess p;
                p.setProgram(program);
                p.setArguments(args);
                p.start();
                // Waits at most 30 seconds; a run that fails is reported but its time is still
                // recorded.
                p.waitForFinished(30000);
                p.readAllStandardOutput();
                if (p.exitCode() != 0)
                    std::fprintf(stderr, "gavwis2 %s failed\n", qPrintable(args.join(' ')));
            });
        };
        show("gavwis2 todo (whole process)", runProcess({QStringLiteral("todo"), QStringLiteral("--database"), path}));
        show("gavwis2 report (whole process)",
                      runProcess({QStringLiteral("report"), QStringLiteral("--database"), path}));
        // Starts the program without touching the database, showing the start-up cost inside the
        // other two.
        show("gavwis2 --help (process start alone)", runProcess({QStringLiteral("--help")}));
    }
    return 0;
}
