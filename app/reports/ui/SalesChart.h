#pragma once
// The chart of revenue and profit per period, and saving it as a PNG picture.

#include "SalesReport.h"

class QChart;

namespace gw {

// A new chart (owned by the caller) with one bar per period for revenue and one for profit.
QChart* makeSalesChart(const SalesReport& report);

} // namespace gw
