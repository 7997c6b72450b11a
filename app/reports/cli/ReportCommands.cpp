// The seller's to-do lists and the sales report from the command line, without a display.

#include "CommandLine.h"
#include "CommandSets.h"

#include "Dashboard.h"
#include "ReportText.h"
#include "SalesReport.h"

#include "ItemDatabase.h"

#include "core/ProgramDir.h"

#include <QDir>

namespace gw::cli {

namespace {

// Takes "NAME VALUE" out of `args`; false (with the message) when the value is missing.
bool takeOption(QStringList& args, const char* name, std::optional<QString>& value, Output& io, const char* command)
{
    // Only the first occurrence is taken. A repeated option stays in args and is later reported as
    // unexpected; for example, "--days 3 --days 4" fails on the second "--days".
    const int at = args.indexOf(QLatin1String(name));
    if (at < 0)
        return true;
    // A following word that begins with "--" is taken as the next option, not as the value, so the
    // value counts as missing.
    if (at + 1 >= args.size() || args[at + 1].startsWith(QLatin1String("--"))) {
        io.err << "gavwis2 " << command << ": " << name << " needs a value\n";
        return false;
    }
    value = args[at + 1];
    // Removes both the name and its value, so noneLeft sees only what no option claimed.
    args.remove(at, 2);
    return true;
}

std::unique_ptr<Database> openItems(const std::optional<QString>& option, Output& io)
{
    // Without --database, the file gw2.mdb in the program folder is used.
    const QString path = option ? *option : QDir(resolveProgramDir()).filePath(QStringLiteral("gw2.mdb"));
    DbError error;
    auto db = Database::open(path, OpenMode::Shared, &error);
    // Reports why the open failed; the caller sees a null pointer and returns Failure.
    if (!db)
        io.err << error.description << '\n';
    return db;
}

bool noneLeft(const QStringList& args, Output& io, const char* command)
{
    if (args.isEmpty())
        return true;
    io.err << "gavwis2 " << command << ": unexpected " << args.front() << '\n';
    return false;
}

int runTodo(const QStringList& arguments, Output& io)
{
    QStringList args = arguments;
    std::optional<QString> dbPath, daysText;
    // Both options are taken before any leftovers are checked, so they may come in any order.
    if (!takeOption(args, "--database", dbPath, io, "todo") || !takeOption(args, "--days", daysText, io, "todo")
        || !noneLeft(args, io, "todo"))
        return UsageError;
    int days = 0;
    if (daysText) {
        bool ok = false;
        days = daysText->toInt(&ok);
        // Values outside 0 to 3650 are rejected rather than clamped.
        if (!ok || days < 0 || days > 3650) {
            io.err << "gavwis2 todo: --days takes a whole number of days from 0 to 3650\n";
            return UsageError;
        }
    } else {
        // Without --days, the stored payment-due setting is used.
        days = paymentDaysSetting();
    }
    auto db = openItems(dbPath, io);
    if (!db)
        return Failure;
    try {
        io.out << todoText(loadDashboard(*db, QDateTime::currentDateTime(), days));
    } catch (const DbException& e) {
        io.err << e.error().description << '\n';
        return Failure;
    }
    return Success;
}

int runReport(const QStringList& arguments, Output& io)
{
    QStringList args = arguments;
    std::optional<QString> dbPath, fromText, toText, byText, csvPath;
    // Each pair points at the optional its option fills. The first option with a missing value
    // stops the command.
    for (auto [name, value] : {std::pair{"--database", &dbPath}, std::pair{"--from", &fromText},
                               std::pair{"--to", &toText}, std::pair{"--by", &byText}, std::pair{"--csv", &csvPath}})
        if (!takeOption(args, name, *value, io, "report"))
            return UsageError;
    if (!noneLeft(args, io, "report"))
        return UsageError;
    ReportOptions options;
    // Only the dates that were given are parsed; an absent bound stays empty in the options.
    for (auto [text, date, name] : {std::tuple{&fromText, &options.from, "--from"}, std::tuple{&toText, &options.to, "--to"}}) {
        if (!*text)
            continue;
        *date = parseReportDate(**text);
        if (!*date) {
            io.err << "gavwis2 report: " << name << " \"" << **text << "\" is no date (use YYYY-MM-DD)\n";
            return UsageError;
        }
    }
    // Checked only when both bounds are present; equal dates are accepted.
    if (options.from && options.to && *options.to < *options.from) {
        io.err << "gavwis2 report: --to is before --from\n";
        return UsageError;
    }
    // Without --by, options.by keeps its default.
    if (byText) {
        if (byText->compare(QLatin1String("month"), Qt::CaseInsensitive) == 0)
            options.by = ReportPeriod::Month;
        else if (byText->compare(QLatin1String("week"), Qt::CaseInsensitive) == 0)
            options.by = ReportPeriod::Week;
        else {
            io.err << "gavwis2 report: --by takes month or week\n";
            return UsageError;
        }
    }
    auto db = openItems(dbPath, io);
    if (!db)
        return Failure;
    try {
        const SalesReport report = buildSalesReport(*db, options, QDateTime::currentDateTime());
        io.out << reportText(report, options.by);
        // The CSV is written after the text report has been printed. If writing fails, the text
        // has already gone out but the exit status is Failure.
        if (csvPath) {
            QString error;
            if (!writeReportCsv(report, *csvPath, &error)) {
                io.err << error << '\n';
                return Failure;
            }
            io.out << "Report written to " << *csvPath << ".\n";
        }
    } catch (const DbException& e) {
        io.err << e.error().description << '\n';
        return Failure;
    }
    return Success;
}

} // namespace

void addReportCommands(Dispatcher& d)
{
    // Each entry is a name, a usage line, a one-line description and the function that runs it.
    d.add({QStringLiteral("todo"), QStringLiteral("[--days N] [--database FILE]"),
           QStringLiteral("list what needs doing: notes, payments, shipping, feedback, relisting"), &runTodo});
    d.add({QStringLiteral("report"),
           QStringLiteral("[--from DATE] [--to DATE] [--by month|week] [--csv FILE] [--database FILE]"),
           QStringLiteral("sales, revenue, cost and profit per month or week"), &runReport});
}

} // namespace gw::cli
