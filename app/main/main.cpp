// Gavelwise: start-up, then the main window until it closes.

#include "CommandLine.h"
#include "ItemsWindow.h"
#include "ProgramHost.h"
#include "Termination.h"
#include "core/ProgramDir.h"
#include "core/Prompt.h"
#include "core/SettingsStore.h"
#include "core/Startup.h"
#include "ui/QtPrompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

namespace {

// `gavwis2 COMMAND ...`: no window, no display; prompts become lines on stderr.
int runCommandLine(int argc, char** argv, const QStringList& args)
{
    // QCoreApplication instead of QApplication, so the command needs no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gavelwise"));
    // The prompt and settings are installed globally for the command's run and cleared again
    // before these locals go out of scope.
    gw::StderrPrompt prompt;
    gw::setPrompt(&prompt);
    gw::SettingsStore store(gw::SettingsStore::defaultPath());
    gw::setSettings(&store);
    QTextStream out(stdout);
    QTextStream err(stderr);
    gw::cli::Output io{out, err};
    const int rc = gw::cli::programCommands().run(args, io);
    out.flush();
    err.flush();
    gw::setSettings(nullptr);
    gw::setPrompt(nullptr);
    return rc;
}

// argv[1..] is decoded with the local 8-bit encoding before any application object exists, so the
// mode can be chosen before one is created.
QStringList rawArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

}  // namespace

int main(int argc, char** argv)
{
    const QStringList args = rawArguments(argc, argv);
    // The choice between command line and window is made before QApplication is built, so a
    // command never opens a display connection.
    if (gw::cli::programCommands().wantsCommandLine(args))
        return runCommandLine(argc, argv, args);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gavelwise"));

    // GW_PROMPT_STDERR=1 (tests only): prompts print to stderr and answer with their first
    // button instead of waiting for a user.
    std::unique_ptr<gw::Prompt> prompt;
    // Any non-zero integer value selects the stderr prompt.
    if (qEnvironmentVariableIntValue("GW_PROMPT_STDERR") != 0)
        prompt = std::make_unique<gw::StderrPrompt>();
    else
        prompt = std::make_unique<gw::QtPrompt>();
    gw::setPrompt(prompt.get());

    gw::SettingsStore store(gw::SettingsStore::defaultPath());
    gw::setSettings(&store);

    // The block ends the ProgramHost's lifetime while the settings and prompt are still installed.
    int rc = 0;
    {
        gw::ProgramHost host;
        switch (gw::runStartup(gw::resolveProgramDir(), host)) {
        case gw::StartupResult::Running: {
            // While the event loop runs, a termination request closes the main window, if there is
            // one, instead of ending abruptly.
            gw::TerminationRequests ending([&host] {
                if (host.mainWindow())
                    host.mainWindow()->close();
            });
            rc = QApplication::exec();
            break;
        }
        // A second copy exits 0. Every start-up failure exits 1.
        case gw::StartupResult::AlreadyRunning: rc = 0; break;
        case gw::StartupResult::MissingDatabase:
        case gw::StartupResult::OpenFailed:
        case gw::StartupResult::Failed: rc = 1; break;
        }
    }
    gw::setSettings(nullptr);
    gw::setPrompt(nullptr);
    return rc;
}
