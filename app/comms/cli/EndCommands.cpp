// `gavwis2 end`: the end-of-auction window's save step without a window, on the given fields.

#include "CommandLine.h"
#include "CommandSets.h"

#include "EndAuction.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"

#include "core/ProgramDir.h"

#include <QDir>

namespace gw::cli {

namespace {

struct EndOption {
    const char* flag;
    int index;
};
const EndOption Options[] = {
    {"--buyer-email", BuyerEmailIndex},
    {"--sale-price", 11},
    {"--paid", 25},
    {"--shipped", 27},
};

int runEnd(const QStringList& args, Output& io)
{
    qint64 item = -1;
    QString database;
    std::map<int, QString> given;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size()) {
            io.err << "gavwis2 end: unexpected argument \"" << a << "\"\n";
            return UsageError;
        }
        const QString value = args[++i];
        if (a == QLatin1String("--item")) {
            bool ok = false;
            item = value.toLongLong(&ok);
            if (!ok || item <= 0) {
                io.err << "gavwis2 end: --item takes an item ID, not \"" << value << "\"\n";
                return UsageError;
            }
            continue;
        }
        if (a == QLatin1String("--database")) {
            database = value;
            continue;
        }
        bool known = false;
        for (const EndOption& o : Options) {
            if (a != QLatin1String(o.flag))
                continue;
            const EndField* f = endField(o.index);
            if (f->limit > 0 && value.size() > f->limit) {
                io.err << "gavwis2 end: " << o.flag << " takes at most " << f->limit << " characters\n";
                return UsageError;
            }
            given[o.index] = value;
            known = true;
        }
        if (!known) {
            io.err << "gavwis2 end: unexpected argument \"" << a << "\"\n";
            return UsageError;
        }
    }
    if (item <= 0) {
        io.err << "gavwis2 end: --item is required\n";
        return UsageError;
    }
    const QString path = database.isEmpty() ? QDir(resolveProgramDir()).filePath(QStringLiteral("gw2.mdb")) : database;
    DbError error;
    auto db = Database::open(path, OpenMode::Shared, &error);
    if (!db) {
        io.err << error.description << '\n';
        return Failure;
    }
    try {
        UpgradeItemsSchema(*db);
        std::optional<EndFields> fields = loadEndFields(*db, item);
        if (!fields) {
            io.err << "gavwis2 end: no item with ID " << item << '\n';
            return Failure;
        }
        for (const auto& [index, text] : given)
            (*fields)[index] = EndFieldState{text, true};
        const SaveResult r = saveEndFields(*db, item, *fields);
        for (const SaveFailure& f : r.failures)
            io.err << QString(f.message()).replace(QLatin1Char('\r'), QLatin1Char('\n')) << '\n';
        if (!r.ok())
            return Failure;
        const std::optional<EndFields> saved = loadEndFields(*db, item);
        for (const EndField& f : endAuctionFields())
            if (saved && (f.kind == EndFieldKind::Date || f.kind == EndFieldKind::Amount || f.index == BuyerEmailIndex))
                io.out << f.column << ": " << saved->at(f.index).text << '\n';
    } catch (const DbException& e) {
        io.err << e.error().description << '\n';
        return Failure;
    }
    io.out.flush();
    return Success;
}

} // namespace

void addEndCommands(Dispatcher& d)
{
    d.add({QStringLiteral("end"),
           QStringLiteral("--item ID [--buyer-email E] [--sale-price P] [--paid DATE] [--shipped DATE] "
                          "[--database FILE]"),
           QStringLiteral("save the item's end-of-auction fields (empty or bad dates stored as null)"), runEnd});
}

} // namespace gw::cli
