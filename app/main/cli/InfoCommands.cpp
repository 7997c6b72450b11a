// Commands that describe the installation rather than change it.

#include "CommandLine.h"
#include "CommandSets.h"

#include "core/ProgramDir.h"
#include "core/SettingsStore.h"

#include <QCoreApplication>

namespace gw::cli {

namespace {
// Any argument at all is a usage error (exit 2). Otherwise it prints the resolved program folder
// and settings path and flushes before returning Success.
int runPaths(const QStringList& args, Output& io)
{
    if (!args.isEmpty()) {
        io.err << "gavwis2 paths: takes no arguments\n";
        return UsageError;
    }
    io.out << "program folder: " << resolveProgramDir() << '\n'
           << "settings file:  " << SettingsStore::defaultPath() << '\n';
    io.out.flush();
    return Success;
}
}  // namespace

void addInfoCommands(Dispatcher& d)
{
    // The synopsis is empty because the command takes no arguments.
    d.add({QStringLiteral("paths"), QString(),
           QStringLiteral("print the program folder and the settings file in use"), &runPaths});
}

}  // namespace gw::cli
