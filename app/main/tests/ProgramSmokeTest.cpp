// Runs the real program on a temporary copy of the program folder.

#include "core/SettingsStore.h"
#include "core/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// exitCode -1 and finished false remain when the process never starts.
struct ProgramRun {
    int exitCode = -1;
    bool finished = false;
    QString errors;
};

// Everything lives under one temporary root: the program copy, the settings file, and the lock and
// runtime folder.
class ProgramTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString programDir() const { return root.filePath("program"); }
    QString settingsFile() const { return root.filePath("config/settings.ini"); }
    QString lockFile() const { return root.filePath("run/gavelwise.lock"); }

    void copyProgram(bool withDatabase)
    {
        ASSERT_TRUE(QDir().mkpath(programDir()));
        // gw2.mdb is copied only when asked, so one test can start without a database.
        QStringList files = {"gavwis2", "logormsm.gif", "GWHeritage.html", "libcvstretch.so", "libcvtally.so"};
        if (withDatabase)
            files << "gw2.mdb";
        for (const QString& f : files) {
            const QString target = QDir(programDir()).filePath(f);
            ASSERT_TRUE(QFile::copy(QDir(GW_PROGRAM_FOLDER).filePath(f), target)) << f.toStdString();
            // Owner write permission is added to each copy so the running program can write to it.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        }
    }

    // whenShown is passed as GW_CLOSE_WHEN_SHOWN. "report" also makes the test itself end the
    // program once the window line appears on stderr.
    ProgramRun run(const QString& whenShown = QStringLiteral("1"))
    {
        // The daily upgrade check of a fresh settings file asks a closed local port, never
        // an outside host.
        QDir().mkpath(QFileInfo(settingsFile()).path());
        gw::SettingsStore(settingsFile())
            .write("Gavelwise", "Options", "UpgradeServer", "http://127.0.0.1:9");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen platform, so no display is needed. The other variables redirect the settings
        // file and instance lock, skip the splash pause, close or report once the window is shown,
        // and send prompts to stderr.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("GW_SETTINGS_FILE", settingsFile());
        env.insert("GW_INSTANCE_LOCK", lockFile());
        env.insert("GW_SKIP_SPLASH_PAUSE", "1");
        env.insert("GW_CLOSE_WHEN_SHOWN", whenShown);
        env.insert("GW_PROMPT_STDERR", "1");
        env.insert("XDG_DATA_HOME", root.filePath("data")); // no per-user folder
        // The runtime folder is the same run folder that holds the lock file.
        env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        p.setProcessEnvironment(env);
        p.setProgram(QDir(programDir()).filePath("gavwis2"));
        p.start();
        ProgramRun r;
        // Waits 10 s to start. On failure it returns the defaults, which fail the finished
        // assertions.
        if (!p.waitForStarted(10000))
            return r;
        if (whenShown == QLatin1String("report")) {
            // The operating system ends the program once its window is up.
            p.setReadChannel(QProcess::StandardError);
            QByteArray seen;
            // Reads stderr until "shown frmItems" appears or 30 s pass without new output, then
            // sends the termination request.
            while (!seen.contains("shown frmItems") && p.waitForReadyRead(30000))
                seen += p.readAllStandardError();
            r.errors = QString::fromUtf8(seen);
            p.terminate();
        }
        // Allows 60 s to end and kills the process otherwise. finished stays false so the test can
        // report a hang.
        r.finished = p.waitForFinished(60000);
        if (!r.finished)
            p.kill();
        r.exitCode = p.exitCode();
        // stderr written after the window line is appended to what was already collected.
        r.errors += QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QString setting(const QString& section, const QString& key)
    {
        gw::SettingsStore s(settingsFile());
        // "<absent>" as the default lets tests tell a missing key from an empty value.
        return s.read("Gavelwise", section, key, "<absent>");
    }
};

TEST_F(ProgramTest, StartsOnTheDeliveredDatabaseAndClosesCleanly)
{
    copyProgram(true);
    // Empty Start.htm and Leave.htm files; the test expects the run to remove both.
    QFile(QDir(programDir()).filePath("Start.htm")).open(QIODevice::WriteOnly);
    QFile(QDir(programDir()).filePath("Leave.htm")).open(QIODevice::WriteOnly);
    const ProgramRun r = run();
    ASSERT_TRUE(r.finished) << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains("shown frmItems: Gavelwise - Viewing All Auctions... | Item: "))
        << r.errors.toStdString();
    EXPECT_FALSE(r.errors.contains("message [")) << r.errors.toStdString();
    // Start-up wrote the program folder and seeded the links; the close sequence saved the size.
    EXPECT_EQ(setting("SystemData", "AppPath"), programDir());
    EXPECT_EQ(setting("Options", "LinkName 1"), "USPS Tracking");
    EXPECT_NE(setting("Options", "MainFormWidth"), "<absent>");
    EXPECT_NE(setting("Options", "MainFormHeight"), "<absent>");
    EXPECT_FALSE(QFile::exists(QDir(programDir()).filePath("Start.htm")));
    EXPECT_FALSE(QFile::exists(QDir(programDir()).filePath("Leave.htm")));
}

TEST_F(ProgramTest, TerminationRequestRunsTheCloseSequence)
{
    copyProgram(true);
    // In report mode, exit 0 and a saved window height show that the termination request ran the
    // close sequence.
    const ProgramRun r = run(QStringLiteral("report"));
    ASSERT_TRUE(r.finished) << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains("shown frmItems")) << r.errors.toStdString();
    EXPECT_NE(setting("Options", "MainFormHeight"), "<absent>");
    // The window came up with the stretch control from the program folder.
    EXPECT_FALSE(r.errors.contains("not registered")) << r.errors.toStdString();
}

TEST_F(ProgramTest, SavedWindowSizeStaysTheSameFromRunToRun)
{
    copyProgram(true);
    // The first run stores a window size. Two more runs must leave both values unchanged.
    ASSERT_EQ(run().exitCode, 0);
    const QString height = setting("Options", "MainFormHeight");
    const QString width = setting("Options", "MainFormWidth");
    ASSERT_NE(height, "<absent>");
    for (int i = 0; i < 2; ++i) {
        const ProgramRun r = run();
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
        EXPECT_EQ(setting("Options", "MainFormHeight"), height);
        EXPECT_EQ(setting("Options", "MainFormWidth"), width);
    }
}

TEST_F(ProgramTest, WithoutDatabaseShowsTheMessageAndEndsBeforeAnyWindow)
{
    // Without gw2.mdb: exit 1 and the missing-database message, no window, no AppPath setting and
    // no per-user data folder.
    copyProgram(false);
    const ProgramRun r = run();
    ASSERT_TRUE(r.finished) << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains(
        "message [Gavelwise] Gavelwise could not find the gw2.mdb file in the same directory as the "
        "Gavwis2.exe file.  Make sure you have placed the new Gavwis2.exe file in the Gavelwise "
        "directory with your database file (gw2.mdb).\n"))
        << r.errors.toStdString();
    EXPECT_FALSE(r.errors.contains("shown frmItems"));
    EXPECT_EQ(setting("SystemData", "AppPath"), "<absent>");
    EXPECT_FALSE(QFileInfo::exists(root.filePath("data/gavelwise")));
}

TEST_F(ProgramTest, SecondCopyShowsTheMessageAndEnds)
{
    copyProgram(true);
    // The test holds the instance lock itself. The second copy must show the message, exit 0 and
    // leave the lock held by the test.
    gw::InstanceLock first(lockFile());
    ASSERT_TRUE(first.acquire());
    const ProgramRun r = run();
    ASSERT_TRUE(r.finished) << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains(
        "message [Gavelwise] A copy of Gavelwise is already running.  Please use the other copy.\n"))
        << r.errors.toStdString();
    EXPECT_FALSE(r.errors.contains("shown frmItems"));
    EXPECT_TRUE(first.held());
}

} // namespace
