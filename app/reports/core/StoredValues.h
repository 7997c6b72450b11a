#pragma once
// Reading stored item values straight from a statement row, without the general conversions
// (the lists and the report read many thousands of rows).

#include "Money.h"

#include <QDate>
#include <QString>

#include <sqlite3.h>

#include <cstdint>

namespace gw::reporting {

// Whole ten-thousandths of a stored amount; null is 0, a form other than a whole number goes
// through the money rules (0 when it is no amount).
std::int64_t units(sqlite3_stmt* s, int col);
// The day of a stored date ("yyyy-MM-dd..."); invalid when the text is no date.
QDate isoDay(const char* text);
QDate day(sqlite3_stmt* s, int col);
QString text(sqlite3_stmt* s, int col);

} // namespace gw::reporting
