/*
 * Exports an item view to CSV and imports CSV rows into Items. Export runs the view's translated
 * query, writes each column by its table type, marks text that a spreadsheet would read as a
 * formula, and writes the whole file through writeFileSafely. Import checks that the bytes are
 * UTF-8, then parses them with libcsv in strict mode, one physical line at a time so that errors
 * carry line numbers. It checks the header against the item schema and each value against its
 * column, and only then inserts all rows in one transaction. A problem at any stage ends with
 * "Nothing was imported." and no rows added.
 */
#include "ItemCsv.h"

#include "DateValue.h"
#include "DbSupport.h"
#include "ItemSchema.h"
#include "JetSql.h"
#include "Money.h"
#include "SafeFile.h"

#include "core/DateText.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <csv.h>

#include <optional>
#include <variant>

namespace gw {

using dbsupport::Statement;

namespace {

// This is the source name passed to every Statement built in this file.
const QString Source = QStringLiteral("Gavelwise");

// ---- writing

QString exportText(ColumnType type, const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    switch (type) {
    case ColumnType::Money:
        return Money::fromUnits(stored.toLongLong()).toString();
    case ColumnType::YesNo:
        return stored.toLongLong() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case ColumnType::Date:
        return stored.toString(); // the stored form is ISO already
    case ColumnType::Text:
    case ColumnType::Memo:
        return formulaGuarded(stored.toString());
    default:
        return stored.toString();
    }
}

// ---- reading

struct ReadState {
    // This state is shared by the two libcsv callbacks through their void pointer. records and
    // lines grow together, so lines[i] is the starting line of records[i].
    CsvRecords* out = nullptr;
    QStringList record;
    int line = 1;      // the physical line being fed
    int startLine = 1; // the line the record being read began on
};

void onField(void* data, std::size_t len, void* p)
{
    auto* s = static_cast<ReadState*>(p);
    // The bytes come straight from the input, which readCsv has already found to be valid UTF-8.
    s->record << QString::fromUtf8(static_cast<const char*>(data), qsizetype(len));
}

void onRecordEnd(int, void* p)
{
    auto* s = static_cast<ReadState*>(p);
    // The record is moved out and then reset, so the next record starts with no fields.
    s->out->records.push_back(std::move(s->record));
    s->out->lines.push_back(s->startLine);
    s->record = QStringList();
}

// Because no character counts as space, libcsv keeps blanks and tabs around fields. Leading and
// trailing spaces therefore reach checkValue unchanged.
int neverSpace(unsigned char) { return 0; }

// ---- checking

std::optional<QString> moneyProblem(const QString& text)
{
    // "12.50" passes. "1.2.3" fails for its second point, and "-5" or "$5" fail for their sign.
    // Empty text passes.
    int points = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("\"%1\" is no amount: only digits and one decimal point").arg(text);
    }
    if (points > 1)
        return QStringLiteral("\"%1\" is no amount: only digits and one decimal point").arg(text);
    return std::nullopt;
}

// Empty text counts as all digits, so an empty EbayID reaches the empty-value rule.
bool allDigits(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The storage value of one field's text, or the reason it cannot be held.
std::variant<QVariant, QString> checkValue(const ItemColumn& col, const QString& raw)
{
    const QString name = QString::fromLatin1(col.name);
    QString text = raw;
    // Text and Memo keep their spaces but lose the apostrophe that export adds. Other types are
    // trimmed.
    if (col.type != ColumnType::Memo && col.type != ColumnType::Text)
        text = text.trimmed();
    else
        text = formulaUnguarded(text);
    // EbayID is trimmed even though it is a text column, and it may hold digits only.
    if (name == QLatin1String("EbayID")) {
        text = text.trimmed();
        if (!allDigits(text))
            return QStringLiteral("eBayID's can only have numbers in them");
    }
    // The length limit is checked after trimming and unmarking.
    if (col.limit > 0 && text.size() > col.limit)
        return QStringLiteral("longer than %1 characters").arg(col.limit);
    // An empty ImageLocation becomes Left. Other empty columns take their schema default,
    // converted for storage, or else null.
    if (text.isEmpty()) {
        if (name == QLatin1String("ImageLocation"))
            return QVariant(QStringLiteral("Left"));
        if (col.defaultSql)
            return toStorage(col.type, QString::fromLatin1(col.defaultSql));
        return QVariant();
    }
    if (col.type == ColumnType::Money) {
        if (auto why = moneyProblem(text))
            return *why;
    } else if (col.type == ColumnType::Date) {
        auto when = parseDateText(text);
        if (!when)
            when = parseGeneralDate(text);
        if (!when)
            return QStringLiteral("\"%1\" is no date").arg(text);
        return QVariant(toStorageDate(*when));
    } else if (name == QLatin1String("ImageLocation")) {
        // Matching ignores case and stores the canonical spelling, so "top" becomes "Top".
        for (const char* place : {"Left", "Right", "Top", "Bottom"})
            if (text.compare(QLatin1String(place), Qt::CaseInsensitive) == 0)
                return QVariant(QString::fromLatin1(place));
        return QStringLiteral("\"%1\" is none of Left, Right, Top, Bottom").arg(text);
    } else if (name.startsWith(QLatin1String("Picture")) && !QFileInfo(text.trimmed()).isFile()) {
        return QStringLiteral("Can't find file: %1").arg(text);
    }
    // Money that passed moneyProblem and every other type reach storage through toStorage. A
    // conversion failure becomes a reason instead of an exception.
    try {
        return toStorage(col.type, text);
    } catch (const DbException&) {
        return QStringLiteral("\"%1\" cannot be held by this column").arg(text);
    }
}

// The text index beside Items is kept by a trigger row by row, which makes a large import
// several times slower than the rows themselves. Inside the import's transaction the
// trigger is set aside and the new rows are indexed in one statement afterwards.
class BulkIndexing {
public:
    // If no ItemsSearchInsert trigger exists, nothing is changed and finish does nothing.
    // Otherwise the trigger's SQL, the index's quoted column names and the highest ID are recorded
    // before the trigger is dropped and automerge is set to 0. Because this runs inside the
    // import's transaction, a rollback brings the trigger back.
    explicit BulkIndexing(Database& db) : db_(db)
    {
        Statement trigger(db.handle(),
                          QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = "
                                         "'ItemsSearchInsert' AND tbl_name = 'Items'"),
                          Source);
        if (!trigger.step())
            return;
        triggerSql_ = trigger.column(0).toString();
        Statement cols(db.handle(), QStringLiteral("SELECT name FROM pragma_table_info('ItemsSearch')"), Source);
        while (cols.step())
            columns_ << dbsupport::quoteName(cols.column(0).toString());
        Statement last(db.handle(), QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM Items"), Source);
        last.step();
        lastId_ = last.column(0).toLongLong();
        run(QStringLiteral("DROP TRIGGER ItemsSearchInsert"));
        run(QStringLiteral("INSERT INTO ItemsSearch(ItemsSearch, rank) VALUES ('automerge', 0)"));
    }
    // Indexes the new rows and puts the trigger back (same transaction).
    void finish()
    {
        if (triggerSql_.isEmpty())
            return;
        // The index columns are selected from Items by the same names. The new rows are those with
        // an ID above the highest one seen before the import: with lastId_ 120, the rows from 121
        // on are indexed, under their own ID as rowid.
        const QString cols = columns_.join(QLatin1Char(','));
        Statement st(db_.handle(),
                     QStringLiteral("INSERT INTO ItemsSearch(rowid, %1) SELECT ID, %1 FROM Items WHERE ID > ?").arg(cols),
                     Source);
        st.bind(1, lastId_);
        st.step();
        // Automerge is set back to 4 before the saved trigger SQL recreates the trigger.
        run(QStringLiteral("INSERT INTO ItemsSearch(ItemsSearch, rank) VALUES ('automerge', 4)"));
        run(triggerSql_);
    }

private:
    // Each statement is stepped once and its result is discarded.
    void run(const QString& sql) { Statement(db_.handle(), sql, Source).step(); }

    Database& db_;
    QString triggerSql_;
    QStringList columns_;
    qint64 lastId_ = 0;
};

} // namespace

// ---- CSV text

namespace {

// Apostrophes, then a character that starts a spreadsheet formula.
bool looksLikeFormula(const QString& text)
{
    // Leading apostrophes are skipped, so "'=A1" counts as a formula. Empty text and text made
    // only of apostrophes do not.
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('\''))
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text[i];
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@');
}

} // namespace

QString formulaGuarded(const QString& text)
{
    // "=SUM(A1)" becomes "'=SUM(A1)", and "'=x" becomes "''=x", so formulaUnguarded gives back
    // exactly the original.
    return looksLikeFormula(text) ? QLatin1Char('\'') + text : text;
}

QString formulaUnguarded(const QString& cell)
{
    // One apostrophe is removed only when the rest still looks like a formula, so "'hello" stays
    // as it is and "''=x" becomes "'=x".
    return cell.startsWith(QLatin1Char('\'')) && looksLikeFormula(cell) ? cell.mid(1) : cell;
}

QString csvField(const QString& value)
{
    bool quote = false;
    for (QChar c : value) {
        // A quote, a comma, CR or LF forces quoting.
        if (c == QLatin1Char('"') || c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            quote = true;
            break;
        }
    }
    // Leading or trailing whitespace is quoted as well. Import keeps such blanks, so quoting makes
    // them visible in the file.
    if (!quote && !value.isEmpty() && (value.front().isSpace() || value.back().isSpace()))
        quote = true;
    if (!quote)
        return value;
    QString out = value;
    // Inner quotes are doubled: a"b is written as "a""b".
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray csvRecord(const QStringList& fields)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += csvField(fields[i]);
    }
    // Records are UTF-8 with a CRLF ending and no byte order mark.
    return line.toUtf8() + "\r\n";
}

CsvRecords readCsv(const QByteArray& text)
{
    CsvRecords out;
    QStringDecoder utf8(QStringConverter::Utf8);
    // The whole input is decoded only to learn whether it is valid UTF-8. The decoded text itself
    // is not used.
    const QString decoded = utf8.decode(text); // EncodedData decodes only when converted
    Q_UNUSED(decoded);
    if (utf8.hasError()) {
        out.error = QStringLiteral("The file is not UTF-8 text.");
        return out;
    }
    csv_parser p;
    // CSV_STRICT rejects stray quotes, and CSV_STRICT_FINI makes csv_fini report a quote left open
    // at the end.
    if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        out.error = QStringLiteral("Out of memory.");
        return out;
    }
    csv_set_space_func(&p, neverSpace);
    ReadState state;
    state.out = &out;
    // A UTF-8 byte order mark at the start is skipped.
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // Fed one physical line at a time, so that each record knows the line it starts on.
    while (at < text.size() && out.error.isEmpty()) {
        qsizetype end = text.indexOf('\n', at);
        end = end < 0 ? text.size() : end + 1;
        if (p.pstate == 0) // no record begun: the next one starts on this line
            state.startLine = state.line;
        const std::size_t len = std::size_t(end - at);
        // csv_parse returns the count of bytes it consumed. Fewer than were fed means a parse
        // error on this line, which stops the loop.
        if (csv_parse(&p, text.constData() + at, len, onField, onRecordEnd, &state) != len)
            out.error = csv_error(&p) == CSV_EPARSE
                            ? QStringLiteral("Line %1: a quote inside a value that is not enclosed in quotes, "
                                             "or text after a closing quote.")
                                  .arg(state.line)
                            : QStringLiteral("Line %1: %2.").arg(state.line).arg(QString::fromUtf8(csv_strerror(csv_error(&p))));
        at = end;
        ++state.line;
    }
    // csv_fini delivers a final record that lacks a line break. Its failure is reported at the
    // line where that record began.
    if (out.error.isEmpty() && csv_fini(&p, onField, onRecordEnd, &state) != 0)
        out.error = QStringLiteral("Line %1: a quoted value is not closed.").arg(state.startLine);
    csv_free(&p);
    // After any error, no records are returned.
    if (!out.error.isEmpty()) {
        out.records.clear();
        out.lines.clear();
    }
    return out;
}

ImportRows checkImportRows(const CsvRecords& in)
{
    ImportRows out;
    if (!in.error.isEmpty()) {
        out.error = in.error;
        return out;
    }
    if (in.records.empty()) {
        out.error = QStringLiteral("The file holds no header row of column names.");
        return out;
    }
    const QStringList& header = in.records.front();
    const int headerLine = in.lines.front();
    std::vector<const ItemColumn*> columns; // per file column; nullptr: ID (ignored)
    QSet<QString> seen;
    for (int i = 0; i < header.size(); ++i) {
        const QString name = header[i].trimmed();
        const ItemColumn* col = findItemColumn(name);
        if (!col) {
            out.error = name.isEmpty()
                            ? QStringLiteral("Line %1: column %2 has no name.").arg(headerLine).arg(i + 1)
                            : QStringLiteral("Line %1: unknown column \"%2\".").arg(headerLine).arg(name);
            return out;
        }
        if (seen.contains(name.toLower())) {
            out.error = QStringLiteral("Line %1: column \"%2\" is named twice.").arg(headerLine).arg(name);
            return out;
        }
        seen.insert(name.toLower());
        if (col->type == ColumnType::Key) {
            columns.push_back(nullptr);
            continue;
        }
        columns.push_back(col);
        out.columns << QString::fromLatin1(col->name);
    }
    out.rows.reserve(in.records.size() - 1);
    for (std::size_t r = 1; r < in.records.size(); ++r) {
        const QStringList& record = in.records[r];
        const int line = in.lines[r];
        if (record.size() != header.size()) {
            out.error = QStringLiteral("Line %1: %2 values where the header names %3 columns.")
                            .arg(line)
                            .arg(record.size())
                            .arg(header.size());
            out.rows.clear();
            return out;
        }
        QVariantList row;
        row.reserve(out.columns.size());
        for (int i = 0; i < record.size(); ++i) {
            if (!columns[std::size_t(i)])
                continue;
            // The first value that cannot be held stops the check, and all rows gathered so far
            // are dropped.
            auto value = checkValue(*columns[std::size_t(i)], record[i]);
            if (auto* why = std::get_if<QString>(&value)) {
                out.error = QStringLiteral("Line %1: %2: %3.")
                                .arg(line)
                                .arg(QString::fromLatin1(columns[std::size_t(i)]->name), *why);
                out.rows.clear();
                return out;
            }
            row << std::get<QVariant>(value);
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

// ---- export and import

CsvOutcome exportItems(Database& db, ItemView view, const QString& path)
{
    CsvOutcome out;
    try {
        // The view's Jet query is translated to SQLite, and its parameters are bound from the
        // database.
        const SqlText query = translateJet(viewQuery(view));
        Statement st(db.handle(), query.sql, Source);
        const QVariantList params = dbsupport::bindableParams(db, query);
        for (int i = 0; i < params.size(); ++i)
            st.bind(i + 1, params[i]);
        const int n = sqlite3_column_count(st.get());
        QStringList names;
        std::vector<ColumnType> types;
        const auto& tableTypes = db.columnTypes(QStringLiteral("Items"));
        for (int i = 0; i < n; ++i) {
            names << QString::fromUtf8(sqlite3_column_name(st.get(), i));
            // Each result column takes its type from Items by its lower-cased name. A name not
            // found there, such as a computed column, is treated as Text.
            types.push_back(tableTypes.value(names.back().toLower(), ColumnType::Text));
        }
        // The whole file is built in memory and written in one call, so a failed write leaves no
        // partial file under path. On a write or engine failure, the row count reports 0.
        QByteArray text = csvRecord(names);
        QStringList fields;
        while (st.step()) {
            fields.clear();
            for (int i = 0; i < n; ++i)
                fields << exportText(types[std::size_t(i)], st.column(i));
            text += csvRecord(fields);
            ++out.rows;
        }
        FileError error;
        if (!writeFileSafely(path, text, &error)) {
            out.message = error.description;
            out.rows = 0;
            return out;
        }
    } catch (const DbException& e) {
        out.message = e.error().description;
        out.rows = 0;
        return out;
    }
    out.ok = true;
    out.message = QStringLiteral("%1 items exported to %2.").arg(out.rows).arg(path);
    return out;
}

CsvOutcome importItems(Database& db, const QString& path)
{
    CsvOutcome out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.message = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return out;
    }
    // The whole file is read and checked before anything is written.
    const ImportRows rows = checkImportRows(readCsv(file.readAll()));
    if (!rows.error.isEmpty()) {
        out.message = rows.error + QStringLiteral(" Nothing was imported.");
        return out;
    }
    try {
        QStringList quoted, marks;
        for (const QString& c : rows.columns) {
            quoted << dbsupport::quoteName(c);
            marks << QStringLiteral("?");
        }
        // When the header named only ID, each row is inserted with DEFAULT VALUES.
        const QString sql = rows.columns.isEmpty()
                                ? QStringLiteral("INSERT INTO Items DEFAULT VALUES")
                                : QStringLiteral("INSERT INTO Items (%1) VALUES (%2)")
                                      .arg(quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        db.beginTrans();
        try {
            // BulkIndexing is built after beginTrans, so dropping the trigger is part of the same
            // transaction.
            BulkIndexing index(db);
            {
                Statement st(db.handle(), sql, Source);
                for (const QVariantList& row : rows.rows) {
                    // The same prepared insert runs again for each row. Every position is bound
                    // anew, because each row has one value per listed column.
                    sqlite3_reset(st.get());
                    for (int i = 0; i < row.size(); ++i)
                        st.bind(i + 1, row[i]);
                    st.step();
                    ++out.rows;
                }
            }
            // The statement's block ends before finish and the commit, so the insert statement is
            // released first.
            index.finish();
        } catch (...) {
            // Any exception rolls back the inserts and the trigger change, then is thrown again. A
            // DbException is reported below, and other exceptions pass on to the caller.
            db.rollback();
            throw;
        }
        db.commitTrans();
    } catch (const DbException& e) {
        out.rows = 0;
        out.message = e.error().description + QStringLiteral(" Nothing was imported.");
        return out;
    }
    out.ok = true;
    out.message = QStringLiteral("%1 items imported from %2.").arg(out.rows).arg(path);
    return out;
}

} // namespace gw
