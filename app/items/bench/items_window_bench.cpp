// Speed figures of the main window on 100,000 items: start-up until the window is shown (in
// this process, and as the real program started from scratch), and Next / Previous on the
// window, fields and commands included. Printed, never asserted.
//
//   items_window_bench            (offscreen unless QT_QPA_PLATFORM says otherwise)

#include "BenchSupport.h"
#include "ItemBrowser.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"

#include "core/ProgramValues.h"
#include "core/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace gw;
using gw::bench::ms;
using gw::bench::report;

namespace {

// The same row count is used for both the in-process and the separate-process start-up figures.
constexpr int Items = 100000;

// The real program in a program folder of its own, until it reports its window shown.
double programStartup(const QString& folder)
{
    // Starts the copied program with GW_ variables in its environment and reads its standard
    // error, where the text 'shown frmItems' marks the window as shown. Returns the milliseconds
    // until that text appeared, or -1.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GW_SKIP_SPLASH_PAUSE"), QStringLiteral("1"));
    env.insert(QStringLiteral("GW_CLOSE_WHEN_SHOWN"), QStringLiteral("1"));
    env.insert(QStringLiteral("GW_PROMPT_STDERR"), QStringLiteral("1"));
    env.insert(QStringLiteral("GW_INSTANCE_LOCK"), folder + QStringLiteral("/lock"));
    env.insert(QStringLiteral("GW_SETTINGS_FILE"), folder + QStringLiteral("/settings.ini"));
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    QElapsedTimer t;
    t.start();
    p.start(folder + QStringLiteral("/gavwis2"), {});
    QByteArray err;
    // Each wait allows 20 s for new output. If the program goes quiet or exits before printing the
    // marker, the loop ends and the result is -1.
    while (p.waitForReadyRead(20000)) {
        err += p.readAllStandardError();
        if (err.contains("shown frmItems"))
            break;
    }
    const double elapsed = ms(t);
    // The process is given time to exit before the next run starts in the same folder.
    p.waitForFinished(20000);
    return err.contains("shown frmItems") ? elapsed : -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Uses offscreen by default so the window can be built without a display. An explicit
    // QT_QPA_PLATFORM is kept as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // GW_CONTROL_PATH defaults to the build's program folder only when it is unset.
    if (qEnvironmentVariableIsEmpty("GW_CONTROL_PATH"))
        qputenv("GW_CONTROL_PATH", GW_PROGRAM_FOLDER);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gw2.mdb"));
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    setSettings(&store);
    store.write(QStringLiteral("Gavelwise"), QStringLiteral("Maint"), QStringLiteral("UpgradeAlways"), QStringLiteral("0"));
    values().ProgramDir = dir.path();

    QElapsedTimer t;
    t.start();
    // Items are numbered from 1, so a needleAt of 0 puts the needle text in no row.
    if (!gw::bench::buildItems(path, Items, 0))
        return 1;
    std::printf("built %d items in %.0f ms\n", Items, ms(t));

    std::vector<double> startup, next, previous, button;
    for (int run = 0; run < 5; ++run) {
        t.restart();
        DbError e;
        auto db = Database::open(path, OpenMode::Shared, &e);
        // Start-up is timed from the open through the schema upgrade, load, All view and show. One
        // event pass lets the pending work run inside the interval.
        UpgradeItemsSchema(*db);
        ItemBrowser browser(*db);
        auto window = std::make_unique<ItemsWindow>(browser);
        window->load();
        window->selectView(ItemView::All);
        window->show();
        QApplication::processEvents();
        startup.push_back(ms(t));
        if (window->totalText() != QString::number(Items)) {
            std::fprintf(stderr, "unexpected total %s\n", qPrintable(window->totalText()));
            return 1;
        }
        QAction* nextItem = window->command(QStringLiteral("mnuNext"));
        QAction* previousItem = window->command(QStringLiteral("mnuPrevious"));
        for (int i = 0; i < 200; ++i) {
            t.restart();
            nextItem->trigger();
            // trigger runs the action's handlers. processEvents then lets the window's queued
            // updates finish inside the timed step.
            QApplication::processEvents();
            next.push_back(ms(t));
        }
        for (int i = 0; i < 200; ++i) {
            t.restart();
            previousItem->trigger();
            QApplication::processEvents();
            previous.push_back(ms(t));
        }
        // The toolbar button's click, as the user steps.
        QAction* nextButton = window->command(QStringLiteral("Next"));
        for (int i = 0; i < 100; ++i) {
            t.restart();
            nextButton->trigger();
            QApplication::processEvents();
            button.push_back(ms(t));
        }
        // Starting from record 1, 200 Next, 200 Previous and 100 button Next must leave the window
        // at 1 + 200 - 200 + 100 = 101.
        if (window->positionText() != QStringLiteral("101")) {
            std::fprintf(stderr, "unexpected position %s\n", qPrintable(window->positionText()));
            return 1;
        }
    }
    report("start-up: open, schema, window, All view, shown", startup);
    report("Next on the window (menu command)", next);
    report("Previous on the window (menu command)", previous);
    report("Next on the window (toolbar button)", button);

    // The whole program from process start, in a program folder of its own.
    QTemporaryDir programDir;
    // The executable, two shared libraries and an image are copied into a folder of their own.
    // Owner read, write and execute are then set on the executable.
    for (const char* f : {"gavwis2", "libcvstretch.so", "libcvtally.so", "logormsm.gif"})
        QFile::copy(QStringLiteral(GW_PROGRAM_FOLDER "/") + QLatin1String(f), programDir.filePath(QLatin1String(f)));
    QFile::setPermissions(programDir.filePath(QStringLiteral("gavwis2")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The built database is copied beside the program as gw2.mdb, and a settings file with the
    // same UpgradeAlways value is written there.
    QFile::copy(path, programDir.filePath(QStringLiteral("gw2.mdb")));
    {
        SettingsStore ps(programDir.filePath(QStringLiteral("settings.ini")));
        ps.write(QStringLiteral("Gavelwise"), QStringLiteral("Maint"), QStringLiteral("UpgradeAlways"), QStringLiteral("0"));
    }
    std::vector<double> process;
    for (int run = 0; run < 5; ++run) {
        const double v = programStartup(programDir.path());
        // A run that never reports its window ends the benchmark with 1.
        if (v < 0) {
            std::fprintf(stderr, "the program did not report its window\n");
            return 1;
        }
        process.push_back(v);
    }
    report("gavwis2 process start to main window shown", process);
    setSettings(nullptr);
    return 0;
}
