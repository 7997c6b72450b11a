#pragma once
// The sales report (frmSalesReport): the dates and the period, a table per period with the
// totals, the pass-through charges, the best and worst items by profit, and the chart of
// revenue and profit, which can be saved as PNG; the table can be saved as CSV.

#include "SalesReport.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;

namespace gw {

class Database;

class SalesReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit SalesReportWindow(std::function<Database*()> database, QWidget* parent = nullptr);

    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // The last twelve months up to today.
    void setDefaultRange();
    // Builds the report of the chosen dates and period and shows it.
    void runReport();
    const SalesReport& report() const { return report_; }
    ReportOptions options() const;

    // Asks for a file and saves; false when cancelled or failed (the failure reported).
    bool saveChart();
    bool saveCsv();
    QChartView* chartView() const { return chart_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillTables();

    std::function<Database*()> database_;
    SalesReport report_;
    QDateEdit* from_;
    QDateEdit* to_;
    QComboBox* by_;
    QTableWidget* periods_;
    QTableWidget* best_;
    QTableWidget* worst_;
    QLabel* passThrough_;
    QChartView* chart_;
    bool shown_ = false;
};

} // namespace gw
