// Items in and out as CSV from the command line, without a display.

#include "CommandLine.h"
#include "CommandSets.h"

#include "ItemCsv.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"

#include "core/ProgramDir.h"

#include <QDir>

namespace gw::cli {

namespace {

// Takes "--database FILE" out of `args`; the program folder's gw2.mdb otherwise.
bool databaseOption(QStringList& args, QString& path, Output& io, const char* command)
{
    // Only the first --database is taken out. A repeated one stays in args, so the caller's
    // one-file-name check then fails as a usage error.
    const int at = args.indexOf(QStringLiteral("--database"));
    if (at < 0) {
        path = QDir(resolveProgramDir()).filePath(QStringLiteral("gw2.mdb"));
        return true;
    }
    // A trailing --database with no value is a usage error, and args is left as it was.
    if (at + 1 >= args.size()) {
        io.err << "gavwis2 " << command << ": --database needs a file name\n";
        return false;
    }
    path = args[at + 1];
    // Removes both the flag and its value, so the caller sees only the remaining arguments.
    args.remove(at, 2);
    return true;
}

// Opens the file shared and upgrades its item schema. Either failure prints its description to
// stderr and returns null, which the callers turn into Failure (exit 1).
std::unique_ptr<Database> openItems(const QString& path, Output& io)
{
    DbError error;
    auto db = Database::open(path, OpenMode::Shared, &error);
    if (!db) {
        io.err << error.description << '\n';
        return nullptr;
    }
    try {
        UpgradeItemsSchema(*db); // as start-up does, so every column can be named
    } catch (const DbException& e) {
        io.err << e.error().description << '\n';
        return nullptr;
    }
    return db;
}

// Maps a CSV outcome to an exit code. When it is not ok, the message goes to stderr with Failure;
// otherwise it goes to stdout with Success.
int finish(const CsvOutcome& out, Output& io)
{
    if (!out.ok) {
        io.err << out.message << '\n';
        io.err.flush();
        return Failure;
    }
    io.out << out.message << '\n';
    io.out.flush();
    return Success;
}

// --database is taken out first and then --view, so whatever remains must be exactly one file
// name.
int runExport(const QStringList& arguments, Output& io)
{
    QStringList args = arguments;
    QString dbPath;
    if (!databaseOption(args, dbPath, io, "export-items"))
        return UsageError;
    ItemView view = ItemView::All;
    const int at = args.indexOf(QStringLiteral("--view"));
    if (at >= 0) {
        // A --view with no value gives an empty name. None of the three names match it, so it ends
        // in the usage error. The name is lowercased, so "ACTIVE" is accepted.
        const QString name = at + 1 < args.size() ? args[at + 1].toLower() : QString();
        if (name == QLatin1String("all"))
            view = ItemView::All;
        else if (name == QLatin1String("active"))
            view = ItemView::Active;
        else if (name == QLatin1String("inactive"))
            view = ItemView::Inactive;
        else {
            io.err << "gavwis2 export-items: --view takes all, active or inactive\n";
            return UsageError;
        }
        args.remove(at, 2);
    }
    // A lone argument that begins with -- is treated as a stray option, not a file name.
    if (args.size() != 1 || args.front().startsWith(QLatin1String("--"))) {
        io.err << "gavwis2 export-items: give one file name\n";
        return UsageError;
    }
    // The database is opened only after every argument check has passed, so a usage error never
    // touches it.
    auto db = openItems(dbPath, io);
    if (!db)
        return Failure;
    return finish(exportItems(*db, view, args.front()), io);
}

int runImport(const QStringList& arguments, Output& io)
{
    QStringList args = arguments;
    QString dbPath;
    if (!databaseOption(args, dbPath, io, "import-items"))
        return UsageError;
    // As with export, "--database" is already removed, so exactly one non-option argument must
    // remain.
    if (args.size() != 1 || args.front().startsWith(QLatin1String("--"))) {
        io.err << "gavwis2 import-items: give one file name\n";
        return UsageError;
    }
    auto db = openItems(dbPath, io);
    if (!db)
        return Failure;
    return finish(importItems(*db, args.front()), io);
}

} // namespace

void addItemCommands(Dispatcher& d)
{
    d.add({QStringLiteral("export-items"), QStringLiteral("FILE [--view all|active|inactive] [--database FILE]"),
           QStringLiteral("write the items of a view as CSV"), &runExport});
    d.add({QStringLiteral("import-items"), QStringLiteral("FILE [--database FILE]"),
           QStringLiteral("append the rows of a CSV file as new items (all or nothing)"), &runImport});
}

} // namespace gw::cli
