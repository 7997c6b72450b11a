#pragma once
// The indexes the dashboard lists and the sales report read through. Files made before they
// existed get them on first use; a file without them still works (the lists then scan).

#include "ItemDatabase.h"

#include <QStringList>

namespace gw {

// Creates every missing index; a read-only or locked file is left as it is. Throws nothing.
void ensureReportIndexes(Database& db);

// The index names, for tests and the benchmark.
QStringList reportIndexNames();

} // namespace gw
