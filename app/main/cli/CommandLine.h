#pragma once
// The command-line front end: `gavwis2 COMMAND ...` runs one command over the core libraries
// with no window and no display. Each area of the program adds its commands to one table.

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <vector>

namespace gw::cli {

// Exit codes shared by every command.
enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

struct Output {
    QTextStream& out;
    QTextStream& err;
};

struct Command {
    QString name;      // first argument, e.g. "listing"
    QString synopsis;  // arguments after the name, e.g. "--item ID [--theme NAME]"
    QString summary;   // one line for --help
    // Runs with the arguments after the command name; returns an ExitCode.
    int (*run)(const QStringList& args, Output& io);
};

class Dispatcher {
public:
    void add(Command command);
    const Command* find(const QString& name) const;
    const std::vector<Command>& commands() const { return commands_; }

    // True when the arguments (argv[1..]) ask for the command line rather than the window.
    bool wantsCommandLine(const QStringList& args) const;

    // Runs argv[1..]: "--help"/"-h"/"help" prints the list; "help COMMAND" or
    // "COMMAND --help" prints that command's usage; an unknown name is a usage error.
    int run(const QStringList& args, Output& io) const;

    void printHelp(QTextStream& out) const;
    void printUsage(const Command& command, QTextStream& out) const;

private:
    std::vector<Command> commands_;
};

// Every command of the program; each area contributes through its own add function.
Dispatcher& programCommands();

}  // namespace gw::cli
