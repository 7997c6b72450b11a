/*
 * Reads report values straight from the current row of a stepped SQLite statement: amounts as
 * Money units, days from the leading yyyy-mm-dd of a date text, and text as QString.
 */
#include "StoredValues.h"

#include "DbSupport.h"

namespace gw::reporting {

std::int64_t units(sqlite3_stmt* s, int col)
{
    // NULL reads as 0, and an integer is already in units. Any other storage goes through
    // fromStorage, and a value that does not come back as Money gives 0.
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return sqlite3_column_int64(s, col);
    default: {
        const QVariant v = fromStorage(ColumnType::Money, dbsupport::columnValue(s, col));
        return v.typeId() == qMetaTypeId<Money>() ? v.value<Money>().units() : 0;
    }
    }
}

// Reads the first ten characters, so callers check that the text is at least that long; any time
// part after them is ignored.
QDate isoDay(const char* t)
{
    auto digits = [t](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            n = n * 10 + (t[i] - '0');
        }
        return n;
    };
    if (t[4] != '-' || t[7] != '-')
        return {};
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d); // invalid for a month or day out of range
}

QDate day(sqlite3_stmt* s, int col)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return t && sqlite3_column_bytes(s, col) >= 10 ? isoDay(t) : QDate();
}

QString text(sqlite3_stmt* s, int col)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(s, col)) : QString();
}

} // namespace gw::reporting
