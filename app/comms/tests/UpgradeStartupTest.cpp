// The daily run in the real program: the main window comes first, a server that never answers
// costs no more than the stall time-out and stores nothing, a served file is reported.

#include "UpgradePeers.h"

#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test runs the built program from a private copy inside a temporary folder, with its own
// settings file, lock file and data folders, so nothing it writes reaches the user's real
// settings.
class UpgradeStartupTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString programDir() const { return root.filePath("program"); }
    QString settingsFile() const { return root.filePath("config/settings.ini"); }

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(programDir()));
        // The program and the files copied beside it; a missing source fails the copy and the
        // assertion names the file.
        for (const char* f : {"gavwis2", "logormsm.gif", "GWHeritage.html", "libcvstretch.so", "libcvtally.so", "gw2.mdb"}) {
            const QString target = QDir(programDir()).filePath(QLatin1String(f));
            ASSERT_TRUE(QFile::copy(QDir(GW_PROGRAM_FOLDER).filePath(QLatin1String(f)), target)) << f;
            // Adds owner write permission to each copy, whatever mode the source had.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        }
    }
    // Opens a fresh SettingsStore on each call, so every value is in the file before the program
    // starts.
    void store(const QString& section, const QString& key, const QString& value)
    {
        gw::SettingsStore s(settingsFile());
        s.write("Gavelwise", section, key, value);
    }
    // Reads what the program left behind; "<absent>" is returned when the key was never written,
    // which the tests compare against.
    QString setting(const QString& section, const QString& key)
    {
        gw::SettingsStore s(settingsFile());
        return s.read("Gavelwise", section, key, "<absent>");
    }

    // Starts the program; `until` ends the wait for stderr; then it is asked to end as the
    // operating system would, and waited for.
    struct Run {
        QString errors;
        qint64 shownAfterMs = -1;   // "shown frmItems" reported
        qint64 endedAfterMs = -1;
        int exitCode = -1;
    };
    // Polls stderr in 100 ms slices for at most 60 s, keeping the whole text so far; `until` gets
    // that text and the elapsed milliseconds and decides when to stop waiting.
    Run run(const std::function<bool(const QString&, qint64)>& until)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("GW_SETTINGS_FILE", settingsFile());
        env.insert("GW_INSTANCE_LOCK", root.filePath("run/gavelwise.lock"));
        env.insert("GW_SKIP_SPLASH_PAUSE", "1");
        env.insert("GW_CLOSE_WHEN_SHOWN", "report");
        // The tests read the program's prompts and windows from the "message [" and "window "
        // lines that appear on stderr.
        env.insert("GW_PROMPT_STDERR", "1");
        env.insert("XDG_DATA_HOME", root.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        p.setProcessEnvironment(env);
        p.setProgram(QDir(programDir()).filePath("gavwis2"));
        p.setReadChannel(QProcess::StandardError);
        Run r;
        QElapsedTimer t;
        t.start();
        p.start();
        // If the program never starts, the default Run comes back with shownAfterMs at -1, which
        // the tests' ASSERT_GE then rejects.
        if (!p.waitForStarted(10000))
            return r;
        while (t.elapsed() < 60000 && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            r.errors += QString::fromUtf8(p.readAllStandardError());
            // Only the first sighting is timed, so later reads cannot move shownAfterMs forward.
            if (r.shownAfterMs < 0 && r.errors.contains("shown frmItems"))
                r.shownAfterMs = t.elapsed();
            if (until(r.errors, t.elapsed()))
                break;
        }
        // endedAfterMs counts only from this request to exit, so a check still stalled in the
        // program shows up as a slow ending.
        const qint64 asked = t.elapsed();
        p.terminate();
        // After 30 s the program is killed, and endedAfterMs then exceeds the 10 s limit the tests
        // allow.
        if (!p.waitForFinished(30000))
            p.kill();
        r.endedAfterMs = t.elapsed() - asked;
        r.errors += QString::fromUtf8(p.readAllStandardError());
        r.exitCode = p.exitCode();
        return r;
    }
};

// With a 3 s stall time-out, the run waits past 7 s after the main window, so the stalled check
// has had to give up before the program is ended.
TEST_F(UpgradeStartupTest, ServerThatNeverAnswersDoesNotHoldUpStartUp)
{
    gw::test::SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    store("Options", "UpgradeServer", silent.base());
    store("Options", "FetchStallSeconds", "3");
    // An old date, so the daily check is due; these values must survive unchanged because a
    // stalled fetch must store nothing.
    store("Maint", "DateUpgraded", "1/1/2020");
    store("States", "AutoMsgNum", "2");

    // Wait well past the stall time-out, then end the program.
    const Run r = run([](const QString& err, qint64 ms) { return err.contains("shown frmItems") && ms > 7000; });
    ASSERT_GE(r.shownAfterMs, 0) << r.errors.toStdString();
    EXPECT_LT(r.shownAfterMs, 15000) << r.errors.toStdString();
    // The main window before any window of the check.
    const qsizetype shown = r.errors.indexOf("shown frmItems");
    // Both positions come from the same stderr text, so the main window line must appear before
    // the check's note window.
    const qsizetype note = r.errors.indexOf("window frmUpgradeNote: Checking for Updates...");
    ASSERT_GE(note, 0) << r.errors.toStdString();
    EXPECT_LT(shown, note);
    EXPECT_FALSE(r.errors.contains("message [")) << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_LT(r.endedAfterMs, 10000);
    EXPECT_EQ(setting("Maint", "DateUpgraded"), "1/1/2020");
    EXPECT_EQ(setting("States", "AutoMsgNum"), "2");
    // MainFormHeight is written only by the close sequence, so its presence shows the program
    // ended normally.
    EXPECT_NE(setting("Options", "MainFormHeight"), "<absent>"); // the close sequence ran
}

TEST_F(UpgradeStartupTest, EndingDuringAStalledCheckStillRunsTheCloseSequence)
{
    gw::test::SilentServer silent;
    store("Options", "UpgradeServer", silent.base());
    // A 60 s stall keeps the check hanging when the program is asked to end, so a fast exit shows
    // that ending does not wait for the fetch.
    store("Options", "FetchStallSeconds", "60");
    const Run r = run([](const QString& err, qint64) { return err.contains("window frmUpgradeNote"); });
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_LT(r.endedAfterMs, 10000) << r.errors.toStdString();
    // No date was stored beforehand, and a check that never got an answer must not store one.
    EXPECT_EQ(setting("Maint", "DateUpgraded"), "<absent>");
    EXPECT_NE(setting("Options", "MainFormHeight"), "<absent>");
}

TEST_F(UpgradeStartupTest, ServedFileIsReportedOnceADay)
{
    gw::test::UpgradeServer server;
    ASSERT_NE(server.port(), 0);
    server.serve(gw::test::upgradeVariant({}));
    store("Options", "UpgradeServer", server.base());
    // The note window is switched off, so the report comes straight after the fetch, and no
    // "window frmUpgradeNote" line may appear.
    store("Options", "Show Upgrade Note at Startup", "0");
    store("States", "ServerLocationVersion", "4");
    store("States", "AutoMsgNum", "4");
    const Run r = run([](const QString& err, qint64) { return err.contains("message [Update Status]"); });
    EXPECT_TRUE(r.errors.contains("message [Update Status] ATTENTION!")) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains("Spring sale: half price upgrades until May.")) << r.errors.toStdString();
    EXPECT_FALSE(r.errors.contains("window frmUpgradeNote")) << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, 0);
    // The reported message raises AutoMsgNum by one, from the 4 stored above to 5.
    EXPECT_EQ(setting("States", "AutoMsgNum"), "5");
    // The date is stored in MM/dd/yyyy form, so today is compared in that format.
    EXPECT_EQ(setting("Maint", "DateUpgraded"), QDate::currentDate().toString("MM/dd/yyyy"));

    // Checked today: the next start fetches nothing.
    server.serve(QStringLiteral("changed"));
    // Waits 2 s after the main window so that a check, if one wrongly started, would have had time
    // to report.
    const Run again = run([](const QString& err, qint64 ms) { return err.contains("shown frmItems") && ms > 2000; });
    EXPECT_TRUE(again.errors.contains("shown frmItems")) << again.errors.toStdString();
    EXPECT_FALSE(again.errors.contains("message [")) << again.errors.toStdString();
}

} // namespace
