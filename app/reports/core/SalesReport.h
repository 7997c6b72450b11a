#pragma once
// Sales per period from table Items: items ended and sold, revenue (SalePrice), cost (Cost)
// and profit of the sold items, the average sale, the sell-through rate (sold of ended), and
// the shipping and insurance charged, which pass through to the carrier and stay out of the
// profit. An item counts in the period its auction ended in; a sale is a price above 0 that
// meets the reserve. Every amount is summed in the database's whole ten-thousandths.

#include "ItemDatabase.h"
#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace gw {

enum class ReportPeriod { Month, Week };

struct ReportOptions {
    std::optional<QDate> from; // first day included
    std::optional<QDate> to;   // last day included
    ReportPeriod by = ReportPeriod::Month;
    int topItems = 5;          // best and worst items listed
};

struct PeriodTotals {
    QString label; // "2026-03" or "2026-W10"
    QDate first;   // first day of the period
    QDate last;    // last day of the period
    int ended = 0;
    int sold = 0;
    Money revenue;
    Money cost;
    Money shipping;
    Money insurance;

    Money profit() const { return revenue - cost; }
    // Revenue per sold item, rounded half away from zero to the cent; 0 when none sold.
    Money averageSale() const;
    // Sold of ended in tenths of a percent, rounded; 0 when nothing ended.
    int sellThroughPermille() const;
    QString sellThroughText() const; // "62.5%"
    void add(const PeriodTotals& other);
};

struct ItemProfit {
    qint64 id = 0;
    QString ebayId;
    QString title;
    QDate ended;
    Money sale;
    Money cost;
    Money profit() const { return sale - cost; }
};

struct SalesReport {
    std::vector<PeriodTotals> periods; // every period from the first to the last item, in order
    PeriodTotals total;
    std::vector<ItemProfit> best;      // highest profit first
    std::vector<ItemProfit> worst;     // lowest profit first
};

// The period holding `day`: its first and last day and label.
PeriodTotals periodOf(const QDate& day, ReportPeriod by);

// Builds the report of the items that ended by `now` within the options' dates.
// Throws DbException.
SalesReport buildSalesReport(Database& db, const ReportOptions& options, const QDateTime& now);

// A date of the command line or the window: "2026-03-01" or general date text ("3/1/2026").
std::optional<QDate> parseReportDate(const QString& text);

// The period rows and a total row as CSV, written as Export Items writes (same quoting, plain
// decimal amounts, the file replaced whole). False with `error` set when it cannot be written.
bool writeReportCsv(const SalesReport& report, const QString& path, QString* error);
QByteArray reportCsv(const SalesReport& report);

} // namespace gw
