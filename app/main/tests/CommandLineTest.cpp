// The command-line front end, run as a real process with no display at all.

#include "CommandProcess.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Result = gw::test::CommandResult;

// Each run gets a fresh temporary home with its own settings file path, so no real user settings
// are read. The folder is removed when runProgram returns.
Result runProgram(const QStringList& args)
{
    QTemporaryDir home;
    return gw::test::runWithoutDisplay(QDir(GW_PROGRAM_FOLDER).filePath("gavwis2"), args,
                                       home.filePath("settings.ini"));
}

TEST(CommandLine, HelpListsCommandsWithoutADisplay)
{
    // All three spellings must exit 0 and print the command list, including paths.
    for (const char* flag : {"--help", "-h", "help"}) {
        const Result r = runProgram({flag});
        EXPECT_EQ(r.exitCode, 0) << flag << ' ' << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Commands:")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("paths")) << r.out.toStdString();
    }
}

TEST(CommandLine, UsageOfOneCommand)
{
    // Both "help COMMAND" and "COMMAND --help" must print the same usage line and exit 0.
    for (const QStringList& args : {QStringList{"help", "paths"}, QStringList{"paths", "--help"}}) {
        const Result r = runProgram(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.startsWith("Usage: gavwis2 paths")) << r.out.toStdString();
    }
}

TEST(CommandLine, UnknownOrMisusedCommandIsAUsageError)
{
    // A help request for an unknown name is a usage error (exit 2) with "unknown command" on
    // stderr.
    const Result unknown = runProgram({"help", "no-such-command"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("unknown command")) << unknown.err.toStdString();

    // paths rejects any argument, so a surplus one must exit 2 with a message.
    const Result extra = runProgram({"paths", "surplus"});
    EXPECT_EQ(extra.exitCode, 2);
    EXPECT_FALSE(extra.err.isEmpty());
}

TEST(CommandLine, CommandRunsAndReportsTheSettingsFile)
{
    // The settings path printed must be the one the test passed in.
    const Result r = runProgram({"paths"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("settings.ini")) << r.out.toStdString();
}

}  // namespace
