// The command-line front end, run as a real process with no display at all.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

Result runProgram(const QStringList& args)
{
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("GW_SETTINGS_FILE", home.filePath("settings.ini"));
    p.setProcessEnvironment(env);
    p.start(QDir(GW_PROGRAM_FOLDER).filePath("gavwis2"), args);
    Result r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(CommandLine, HelpListsCommandsWithoutADisplay)
{
    for (const char* flag : {"--help", "-h", "help"}) {
        const Result r = runProgram({flag});
        EXPECT_EQ(r.exitCode, 0) << flag << ' ' << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Commands:")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("paths")) << r.out.toStdString();
    }
}

TEST(CommandLine, UsageOfOneCommand)
{
    for (const QStringList& args : {QStringList{"help", "paths"}, QStringList{"paths", "--help"}}) {
        const Result r = runProgram(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.startsWith("Usage: gavwis2 paths")) << r.out.toStdString();
    }
}

TEST(CommandLine, UnknownOrMisusedCommandIsAUsageError)
{
    const Result unknown = runProgram({"help", "no-such-command"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("unknown command")) << unknown.err.toStdString();

    const Result extra = runProgram({"paths", "surplus"});
    EXPECT_EQ(extra.exitCode, 2);
    EXPECT_FALSE(extra.err.isEmpty());
}

TEST(CommandLine, CommandRunsAndReportsTheSettingsFile)
{
    const Result r = runProgram({"paths"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("settings.ini")) << r.out.toStdString();
}

}  // namespace
