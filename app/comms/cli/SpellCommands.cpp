// `gavwis2 spell --item ID`: the unknown words of an item's short description and description,
// one a line with the field, the position (from 0) and the first suggestions; exit 1 when any
// word is unknown, so that a script can check items before listing them.

#include "CommandLine.h"
#include "CommandSets.h"

#include "SpellChecker.h"

#include "ItemDatabase.h"
#include "RecordSet.h"

#include "core/ProgramDir.h"

#include <QDir>

namespace gw::cli {

namespace {

// Passed to misspellings as the number of suggestions wanted for each word.
constexpr int ShownSuggestions = 3;

// Returns UsageError for bad arguments. Failure covers both unknown words and database or
// dictionary problems, so a script cannot tell them apart by exit code alone.
int runSpell(const QStringList& args, Output& io)
{
    qint64 id = -1;
    QString dbPath;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Both options need a value, and this is checked before args[++i] can read past the end.
        if ((a == QLatin1String("--item") || a == QLatin1String("--database")) && i + 1 >= args.size()) {
            io.err << "gavwis2 spell: " << a << " needs a value\n";
            return UsageError;
        }
        if (a == QLatin1String("--item")) {
            bool ok = false;
            id = args[++i].toLongLong(&ok);
            if (!ok || id < 0) {
                io.err << "gavwis2 spell: --item takes an item ID, not \"" << args[i] << "\"\n";
                return UsageError;
            }
        } else if (a == QLatin1String("--database")) {
            dbPath = args[++i];
        } else {
            io.err << "gavwis2 spell: unexpected " << a << '\n';
            return UsageError;
        }
    }
    if (id < 0) {
        io.err << "gavwis2 spell: --item ID is required\n";
        return UsageError;
    }
    // The program directory supplies both the default database and the user dictionary.
    const QString programDir = resolveProgramDir();
    if (dbPath.isEmpty())
        dbPath = QDir(programDir).filePath(QStringLiteral("gw2.mdb"));

    QString texts[2];
    DbError error;
    const auto db = Database::open(dbPath, OpenMode::Shared, &error);
    if (!db) {
        io.err << "gavwis2 spell: cannot open " << dbPath << ": " << error.description << '\n';
        return Failure;
    }
    try {
        // The whole table is opened and searched with findFirst, rather than filtered by ID in the
        // query.
        const auto rs = db->openRecordSet(QStringLiteral("SELECT ID, ShortDescription, Description FROM Items"));
        if (!rs->findFirst(Criteria::equals(QStringLiteral("ID"), id))) {
            io.err << "gavwis2 spell: no item with ID " << id << '\n';
            return Failure;
        }
        texts[0] = rs->value(QStringLiteral("ShortDescription")).toString();
        texts[1] = rs->value(QStringLiteral("Description")).toString();
    } catch (const DbException& e) {
        io.err << "gavwis2 spell: " << e.error().description << '\n';
        return Failure;
    }

    // The checker is built with the user dictionary beside the program. ready() must hold before
    // any misspellings are asked for.
    SpellChecker checker(QDir(programDir).filePath(QLatin1String(UserDictionaryFile)));
    if (!checker.ready()) {
        io.err << "gavwis2 spell: " << checker.loadError().description << '\n';
        return Failure;
    }
    const char* fields[2] = {"ShortDescription", "Description"};
    int unknown = 0;
    for (int f = 0; f < 2; ++f) {
        // The second argument is true only for Description.
        for (const Misspelling& m : checker.misspellings(texts[f], f == 1, ShownSuggestions)) {
            ++unknown;
            // One line per unknown word, for example "Description 14 teh: the, ten, tea". The
            // suggestion list is left off when it is empty.
            io.out << fields[f] << ' ' << m.start << ' ' << m.word;
            if (!m.suggestions.isEmpty())
                io.out << ": " << m.suggestions.join(QStringLiteral(", "));
            io.out << '\n';
        }
    }
    // The exit is 1 as soon as any word in either field is unknown, even though every word is
    // still printed.
    return unknown ? Failure : Success;
}

} // namespace

// Registers the spell command with its usage and summary.
void addSpellCommands(Dispatcher& d)
{
    d.add({QStringLiteral("spell"), QStringLiteral("--item ID [--database FILE]"),
           QStringLiteral("print the unknown words of an item's descriptions; exit 1 when there are any"), runSpell});
}

} // namespace gw::cli
