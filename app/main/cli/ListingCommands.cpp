// `gavwis2 listing`: the listing of one item, generated as the preview commands do it but
// with no window: the item by its ID, Ad Studio's values from the theme and the settings.

#include "CommandLine.h"
#include "CommandSets.h"

#include "ItemDatabase.h"
#include "ItemViews.h"
#include "JetSql.h"
#include "ListingGenerator.h"
#include "ListingSources.h"
#include "Money.h"
#include "RecordSet.h"
#include "Themeset.h"

#include "core/ProgramDir.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QDir>

namespace gw::cli {

namespace {

// Parsed listing arguments. An item of -1 means no --item was given, which parseOptions rejects.
// An empty themeset or output means the program folder's defaults are used.
struct Options {
    qint64 item = -1;
    QString theme = QStringLiteral("Default");
    QString themeset;
    QString output;
    bool remote = false;
    bool escape = false;
};

// Walks the arguments once. A repeated option overwrites the earlier value. Each error prints one
// line prefixed "gavwis2 listing:" and returns false, which the caller turns into exit 2.
bool parseOptions(const QStringList& args, Options& o, QTextStream& err)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the next argument by advancing i, so a value such as "--remote" after --theme
        // is taken as the theme name and not parsed as an option.
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) {
                err << "gavwis2 listing: " << a << " needs a value\n";
                return false;
            }
            into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--item")) {
            if (!value(v))
                return false;
            bool ok = false;
            // Both "x" (not a number) and "-3" (negative) are rejected, because the check needs a
            // successful parse and a value of 0 or more.
            o.item = v.toLongLong(&ok);
            if (!ok || o.item < 0) {
                err << "gavwis2 listing: --item takes an item ID, not \"" << v << "\"\n";
                return false;
            }
        } else if (a == QLatin1String("--theme")) {
            if (!value(o.theme))
                return false;
        } else if (a == QLatin1String("--themeset")) {
            if (!value(o.themeset))
                return false;
        } else if (a == QLatin1String("--output")) {
            if (!value(o.output))
                return false;
        } else if (a == QLatin1String("--remote")) {
            o.remote = true;
        } else if (a == QLatin1String("--escape")) {
            o.escape = true;
        } else {
            err << "gavwis2 listing: unknown argument \"" << a << "\"\n";
            return false;
        }
    }
    // Checked after the loop, so --item may appear anywhere among the arguments.
    if (o.item < 0) {
        err << "gavwis2 listing: --item ID is required\n";
        return false;
    }
    return true;
}

// Null or invalid values give an empty string. Money uses its own toString. Booleans become "1" or
// "0" instead of QVariant's "true" or "false".
QString shown(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}

// The item's fields as the main window shows them, and its position in the "All" view.
bool loadItem(const QString& dbPath, qint64 id, ListingItem& item, QTextStream& err)
{
    DbError error;
    const auto db = Database::open(dbPath, OpenMode::Shared, &error);
    if (!db) {
        err << "gavwis2 listing: cannot open " << dbPath << ": " << error.description << '\n';
        return false;
    }
    try {
        // The search runs over the All view's query, so the position taken below is the item's row
        // in that view.
        const auto rs = db->openRecordSet(viewQuery(ItemView::All));
        if (!rs->findFirst(Criteria::equals(QStringLiteral("ID"), id))) {
            err << "gavwis2 listing: no item with ID " << id << '\n';
            return false;
        }
        item.shortDescription = shown(rs->value(QStringLiteral("ShortDescription")));
        item.description = shown(rs->value(QStringLiteral("Description")));
        // Fills pictures[0..2] from the columns Picture1Path to Picture3Path.
        for (int i = 0; i < 3; ++i)
            item.pictures[i] = shown(rs->value(QStringLiteral("Picture%1Path").arg(i + 1)));
        item.reserve = shown(rs->value(QStringLiteral("Reserve")));
        const QString place = shown(rs->value(QStringLiteral("ImageLocation")));
        // An empty or null ImageLocation falls back to "Left".
        item.placement = place.isEmpty() ? QStringLiteral("Left") : place;
        // UseCounter is read as a bool directly, not through shown, because the item needs a flag
        // rather than text.
        item.useCounter = rs->value(QStringLiteral("UseCounter")).toBool();
        item.position = QString::number(rs->absolutePosition() + 1);
    } catch (const DbException& e) {
        err << "gavwis2 listing: " << e.error().description << '\n';
        return false;
    }
    return true;
}

// Usage errors return 2. A missing item, a generator stop or a failed write return 1. The database
// is always gw2.mdb in the program folder; this command has no --database option.
int runListing(const QStringList& args, Output& io)
{
    Options o;
    if (!parseOptions(args, o, io.err))
        return UsageError;
    const QString programDir = resolveProgramDir();
    // The shared program values get the program folder before any themeset or listing code runs.
    values().ProgramDir = programDir;

    ListingInput in;
    // A relative --themeset is resolved against the current directory. Without one, standard.adt
    // in the program folder is used.
    in.themesetPath = o.themeset.isEmpty() ? programDir + QStringLiteral("/standard.adt")
                                           : QDir::current().absoluteFilePath(o.themeset);
    in.themeName = o.theme;
    in.remote = o.remote;
    in.escape = o.escape;
    in.programDir = programDir;
    if (!loadItem(programDir + QStringLiteral("/gw2.mdb"), o.item, in.item, io.err)) {
        io.err.flush();
        return Failure;
    }
    // Ad Studio's media paths and switches as it shows them once the theme is loaded; a
    // missing themeset or theme is reported by the generator.
    const ThemesetRead set = readThemeset(in.themesetPath);
    // theme is null when the themeset cannot be read or has no theme of that name. Default theme
    // values are then used so the studio state can still be built.
    const ThemeRecord* theme = set.status == ThemesetStatus::Ok ? set.data.find(o.theme) : nullptr;
    in.studio = studioStateFor(theme ? loadedThemeValues(*theme, programDir) : ThemeValues(), readMessageTexts());
    QString imageLoc = readSetting(keys::ImageLoc);
    in.settings = listingSettingsFromStore(&imageLoc);

    const ListingResult r = GenerateListing(in);
    // An empty text is taken as a stop by the generator. Nothing more is printed here, and stdout
    // stays empty.
    if (r.text.isEmpty())
        return Failure;
    // Without --output nothing is written here, and the path printed is the listing file in the
    // program folder.
    QString path = QDir(programDir).filePath(QLatin1String(listing::ListingFile));
    if (!o.output.isEmpty()) {
        path = QDir::current().absoluteFilePath(o.output);
        // A relative --output is resolved against the current directory. The text is written with
        // a trailing CR LF, and the write fails if the target folder does not exist.
        if (!writeFileAtomically(path, (r.text + QStringLiteral("\r\n")).toUtf8())) {
            io.err << "gavwis2 listing: cannot write " << path << '\n';
            io.err.flush();
            return Failure;
        }
    }
    // Only the path goes to stdout, followed by one newline.
    io.out << path << '\n';
    io.out.flush();
    return Success;
}

}  // namespace

void addListingCommands(Dispatcher& d)
{
    d.add({QStringLiteral("listing"),
           QStringLiteral("--item ID [--theme NAME] [--themeset FILE] [--remote] [--escape] [--output FILE]"),
           QStringLiteral("generate the listing of an item with a theme and print the file's path"),
           &runListing});
}

}  // namespace gw::cli
