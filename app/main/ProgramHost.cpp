/*
 * Implements the start-up, close and maintenance services on the real database, windows, screen
 * and clock. The database, its item browser and the main window are owned here: the global
 * database pointer in values() is cleared before the database goes, and the window lets go of the
 * browser before the browser is dropped. createMainWindow wires every command hook before the
 * window's load step. Database errors raised as DbException are rethrown as StepFailure for the
 * start-up and close code.
 */
#include "ProgramHost.h"

#include "ItemBrowser.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "core/Helpers.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"
#include "ItemsWindow.h"
#include "MainWindowListing.h"
#include "MarketFetchCommands.h"
#include "MainWindowStatus.h"
#include "OptionsWindow.h"
#include "FtpWindow.h"
#include "CleanupWindow.h"
#include "MainWindowReports.h"
#include "MainWindowSpelling.h"
#include "ui/SplashWindow.h"
#include "UpgradeWindows.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace gw {

namespace {

// Copies number, source and description of the database error, so the failure reports the same
// text.
StepFailure failureOf(const DbException& e)
{
    return StepFailure(e.error().number, e.error().source, e.error().description);
}

bool envFlag(const char* name)
{
    return qEnvironmentVariableIntValue(name) != 0;
}

} // namespace

ProgramHost::ProgramHost() : lock_(InstanceLock::defaultPath())
{
    installUpgradeCheck();
    // Stored in the public hook that runDailyUpgradeCheck calls; window_ is read when the check
    // runs, not here, where it is still null.
    dailyUpgradeCheck = [this] { scheduleDailyUpgradeCheck(window_.get(), *this); };
}

ProgramHost::~ProgramHost()
{
    browser_.reset();
    window_.reset();
    // The global pointer is cleared before the database is freed, so nothing reaches the freed
    // database through values().
    values().ItemDatabase = nullptr;
    db_.reset();
}

OpenFailure ProgramHost::openDatabase(const QString& path)
{
    DbError error;
    db_ = Database::open(path, OpenMode::Shared, &error);
    if (db_) {
        values().ItemDatabase = db_.get();
        return {};
    }
    OpenFailure f;
    switch (error.kind) {
    // A failed open that reports no error kind is still a failure, reported as Other.
    case DbErrorKind::None:
    case DbErrorKind::Other: f.kind = OpenFailure::Kind::Other; break;
    case DbErrorKind::FileNotFound: f.kind = OpenFailure::Kind::FileNotFound; break;
    case DbErrorKind::DiskOrNetwork: f.kind = OpenFailure::Kind::DiskOrNetwork; break;
    }
    f.number = error.number;
    f.source = error.source;
    f.description = error.description;
    return f;
}

void ProgramHost::upgradeSchema()
{
    try {
        UpgradeItemsSchema(*db_);
    } catch (const DbException& e) {
        throw failureOf(e);
    }
}

TimeZoneInfo ProgramHost::localTimeZone()
{
    return readLocalTimeZone();
}

void ProgramHost::showSplash(const QString& versionLine)
{
    splash_ = std::make_unique<SplashWindow>(versionLine, values().programFile(QStringLiteral("logormsm.gif")));
    splash_->showNow();
}

void ProgramHost::pause(double seconds)
{
    // Tests start the program many times; the splash's second is skipped there.
    if (!envFlag("GW_SKIP_SPLASH_PAUSE"))
        Pause(seconds);
}

bool ProgramHost::acquireSingleInstance()
{
    return lock_.acquire();
}

void ProgramHost::createMainWindow()
{
    browser_ = std::make_unique<ItemBrowser>(*db_);
    window_ = std::make_unique<ItemsWindow>(*browser_);
    // All hooks are set before load(), as connectListingCommands requires; connectWindow lets
    // other parts add theirs after the built-in ones.
    window_->hooks().maintenance = [this] { showMaintenanceWindow(); };
    connectListingCommands(*window_);
    connectMarketFetchCommands(*window_);
    connectStatusCommands(*window_);
    connectOptionsCommands(*window_);
    connectReportCommands(*window_);
    connectFtpCommands(*window_);
    connectEndAuctionCommands(*window_);
    connectSpellingCommands(*window_);
    if (connectWindow)
        connectWindow(*window_);
    window_->load();
    // The close sequence is attached last, once the window has loaded.
    window_->setCloseHandler([this] { runCloseSequence(*this); });
}

void ProgramHost::selectView(StartView view)
{
    switch (view) {
    case StartView::All: window_->selectView(ItemView::All); break;
    case StartView::Active: window_->selectView(ItemView::Active); break;
    case StartView::Inactive: window_->selectView(ItemView::Inactive); break;
    }
}

void ProgramHost::closeSplash()
{
    if (splash_)
        splash_->close();
    splash_.reset();
}

int ProgramHost::screenWidthPixels()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen, 1024 by 768 pixels are assumed.
    return s ? s->size().width() : 1024;
}

int ProgramHost::screenHeightPixels()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size().height() : 768;
}

double ProgramHost::twipsPerPixel()
{
    return window_->twipsPerPixel();
}

void ProgramHost::setMainWindowWidth(double twips)
{
    window_->setWidthTwips(twips);
}

void ProgramHost::hideSmallScreenButtons()
{
    window_->hideSmallScreenButtons();
}

void ProgramHost::deleteFile(const QString& path)
{
    QFile::remove(path);
}

void ProgramHost::showMainWindow()
{
    window_->show();
    const QString shot = qEnvironmentVariable("GW_SCREENSHOT");
    if (!shot.isEmpty()) {
        // Tool hook (tools/screenshot.sh): a picture of the main window once it settled.
        QTimer::singleShot(800, window_.get(), [w = window_.get(), shot] {
            if (!w->grab().save(shot))
                std::fprintf(stderr, "could not save %s\n", qPrintable(shot));
            w->close();
        });
    }
    const QString whenShown = qEnvironmentVariable("GW_CLOSE_WHEN_SHOWN");
    // Empty or "0" turns the hook off; "report" only prints the line; any other value prints it
    // and then closes the window.
    if (!whenShown.isEmpty() && whenShown != QLatin1String("0")) {
        // Test hook: report what the window shows, then close it like the user would
        // ("report": only report).
        const bool close = whenShown != QLatin1String("report");
        // A zero delay runs once the event loop is running, after show() has taken effect.
        QTimer::singleShot(0, window_.get(), [w = window_.get(), close] {
            const QByteArray line = (QStringLiteral("shown ") + w->objectName() + QStringLiteral(": ")
                                     + w->windowTitle() + QStringLiteral(" | Item: ") + w->positionText()
                                     + QStringLiteral(" of ") + w->totalText() + QChar('\n'))
                                        .toUtf8();
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
            std::fflush(stderr);
            if (close)
                w->close();
        });
    }
}

QDate ProgramHost::today()
{
    return QDate::currentDate();
}

void ProgramHost::runDailyUpgradeCheck()
{
    if (dailyUpgradeCheck)
        dailyUpgradeCheck();
}

void ProgramHost::resetMousePointer()
{
    // Override cursors stack: three busy cursors set need three restores, so restoring until none
    // is left removes every one.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void ProgramHost::commitRecord()
{
    // After closeConnections there is no browser and no record to commit, so this returns without
    // doing anything.
    if (!browser_)
        return;
    try {
        window_->commitRecord();
    } catch (const DbException& e) {
        throw failureOf(e);
    }
}

void ProgramHost::showMaintenanceWindow()
{
    runMaintenance(window_.get(), *this);
}

void ProgramHost::closeConnections()
{
    // The window lets go of the browser before the browser is destroyed, and the global pointer is
    // cleared before the database.
    if (window_)
        window_->detachBrowser();
    browser_.reset();
    values().ItemDatabase = nullptr;
    db_.reset();
}

void ProgramHost::reopenDatabase()
{
    DbError error;
    db_ = Database::open(values().DatabasePath, OpenMode::Shared, &error);
    // On failure the error is shown and the host stays without database or browser.
    if (!db_) {
        showStandardError(error.number, error.source, error.description);
        return;
    }
    values().ItemDatabase = db_.get();
    browser_ = std::make_unique<ItemBrowser>(*db_);
    // A new browser on the reopened database is handed to the existing window.
    if (window_)
        window_->setBrowser(*browser_);
}

QDateTime ProgramHost::now()
{
    return QDateTime::currentDateTime();
}

double ProgramHost::windowHeightTwips()
{
    return window_->heightTwips();
}

double ProgramHost::windowWidthTwips()
{
    return window_->widthTwips();
}

void ProgramHost::endProgram()
{
    // Every other window goes without its own close handling. The main window is either
    // closing already or ends after an archive or restore, without its close sequence.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window_.get())
            w->hide();
    if (window_)
        window_->skipCloseSequence();
    // exit(), not quit(): quit() would close every window and so run their close handling.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

} // namespace gw
