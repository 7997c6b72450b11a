#pragma once
// The to-do lists and the sales report as plain text, for the command line.

#include "Dashboard.h"
#include "SalesReport.h"

#include <QString>

namespace gw {

QString todoText(const DashboardLists& lists);
QString reportText(const SalesReport& report, ReportPeriod by);

} // namespace gw
