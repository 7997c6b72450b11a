#pragma once
// Items in and out as CSV (RFC 4180, UTF-8): export of a view and import that appends rows.
//
// Export: a header row of the view's column names, then one row per record in view order;
// money as plain decimals ("12.5"), dates as ISO ("2000-05-01T10:00:00"), yes/no as 1/0.
// A text that a spreadsheet would take for a formula gets a leading apostrophe (see
// formulaGuarded); import takes exactly that apostrophe off again.
// Import: header names match the item columns without regard to case; an unknown column is
// refused by name; `ID` values are ignored (each row becomes a new record). Every value goes
// through the rules of typing it into its field; the first bad row is reported by its line
// number and nothing is imported from a file with errors. The rows go in one transaction.

#include "ItemDatabase.h"
#include "ItemViews.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace gw {

struct CsvOutcome {
    bool ok = false;
    QString message; // what went wrong, or a summary of what was done
    int rows = 0;    // rows written or imported
};

// Writes the view's records to `path` (replaced whole, never half-written).
CsvOutcome exportItems(Database& db, ItemView view, const QString& path);
// Appends the rows of the CSV file at `path` to table Items.
CsvOutcome importItems(Database& db, const QString& path);

// Text and memo cells that begin with "=", "+", "-" or "@", after any apostrophes, get one
// more apostrophe in front, so a spreadsheet opens them as text; formulaUnguarded removes
// it. Apostrophes already in front count, so every text survives the round trip.
QString formulaGuarded(const QString& text);
QString formulaUnguarded(const QString& cell);

// One RFC 4180 field / record (CR LF ends a record).
QString csvField(const QString& value);
QByteArray csvRecord(const QStringList& fields);

// The records of a CSV text, each with the line it starts on (counted from 1).
struct CsvRecords {
    std::vector<QStringList> records;
    std::vector<int> lines;
    QString error; // empty when the text was read whole
};
// Reads UTF-8 CSV (a leading byte-order mark is skipped; blank lines are skipped).
CsvRecords readCsv(const QByteArray& text);

// Rows checked against the item columns, ready to insert.
struct ImportRows {
    QStringList columns;                    // item column names, in file order (no ID)
    std::vector<QVariantList> rows;         // storage values
    QString error;                          // "Line N: ..." when the file cannot be imported
};
// Checks the header and every value of `records` (the first record is the header).
ImportRows checkImportRows(const CsvRecords& records);

} // namespace gw
