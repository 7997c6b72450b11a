/*
 * Dispatches command-line arguments to named commands that run without a window. Commands are kept
 * sorted by name; run handles the help forms first, then finds the command named by the first
 * argument and passes it the rest, returning UsageError for unknown names or no arguments.
 */
#include "CommandLine.h"

#include "CommandSets.h"

#include <algorithm>

namespace gw::cli {

namespace {
bool isHelpFlag(const QString& a)
{
    return a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("help");
}
}  // namespace

void Dispatcher::add(Command command)
{
    // Sorting after each add keeps commands_ in name order, the order printHelp lists them in.
    commands_.push_back(std::move(command));
    std::sort(commands_.begin(), commands_.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
}

const Command* Dispatcher::find(const QString& name) const
{
    for (const Command& c : commands_)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool Dispatcher::wantsCommandLine(const QStringList& args) const
{
    // Decides whether the program takes the command-line path: the first argument must be a help
    // flag or a known command name.
    return !args.isEmpty() && (isHelpFlag(args.front()) || find(args.front()) != nullptr);
}

int Dispatcher::run(const QStringList& args, Output& io) const
{
    // No arguments prints the command list and returns UsageError; a lone help flag prints the
    // same list but returns Success.
    if (args.isEmpty() || (isHelpFlag(args.front()) && args.size() == 1)) {
        printHelp(io.out);
        return args.isEmpty() ? UsageError : Success;
    }
    if (isHelpFlag(args.front())) {
        // Here the help flag has at least one more argument, so at(1) exists: "help NAME" prints
        // NAME's usage.
        const Command* c = find(args.at(1));
        if (!c) {
            io.err << "gavwis2: unknown command \"" << args.at(1) << "\"\n";
            return UsageError;
        }
        printUsage(*c, io.out);
        return Success;
    }
    const Command* c = find(args.front());
    if (!c) {
        io.err << "gavwis2: unknown command \"" << args.front()
               << "\"; \"gavwis2 --help\" lists the commands\n";
        return UsageError;
    }
    const QStringList rest = args.mid(1);
    // A help flag anywhere after the command name prints that command's usage instead of running
    // it.
    if (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h"))) {
        printUsage(*c, io.out);
        return Success;
    }
    return c->run(rest, io);
}

void Dispatcher::printHelp(QTextStream& out) const
{
    out << "Usage: gavwis2                 start the program window\n"
           "       gavwis2 COMMAND [ARGS]  run one command without a window\n"
           "       gavwis2 help COMMAND    show how to use one command\n\n"
           "Commands:\n";
    for (const Command& c : commands_)
        out << "  " << c.name.leftJustified(14) << ' ' << c.summary << '\n';
    out.flush();
}

void Dispatcher::printUsage(const Command& command, QTextStream& out) const
{
    out << "Usage: gavwis2 " << command.name << (command.synopsis.isEmpty() ? "" : " ")
        << command.synopsis << "\n  " << command.summary << '\n';
    out.flush();
}

Dispatcher& programCommands()
{
    // Built once, on the first call, with the program's commands; later calls return the same
    // dispatcher.
    static Dispatcher dispatcher = [] {
        Dispatcher d;
        addProgramCommands(d);
        return d;
    }();
    return dispatcher;
}

}  // namespace gw::cli
