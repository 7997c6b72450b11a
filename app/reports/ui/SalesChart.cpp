/*
 * Turns a sales report into a bar chart with one revenue bar and one profit bar per period,
 * labelled by period. Money is converted to plain numbers only for drawing, and the vertical axis
 * is fitted to the lowest and highest bar.
 */
#include "SalesChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace gw {

namespace {

// Amounts become chart heights only here; every sum stays exact in Money.
qreal height(const Money& m) { return qreal(m.units()) / qreal(Money::Scale); }

} // namespace

QChart* makeSalesChart(const SalesReport& report)
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Revenue and profit per period"));
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* revenue = new QBarSet(QStringLiteral("Revenue"));
    auto* profit = new QBarSet(QStringLiteral("Profit"));
    revenue->setColor(QColor(46, 94, 170));
    profit->setColor(QColor(60, 160, 90));
    QStringList labels;
    qreal low = 0, high = 0;
    for (const PeriodTotals& p : report.periods) {
        revenue->append(height(p.revenue));
        profit->append(height(p.profit()));
        labels << p.label;
        // Both bounds start at 0, so the axis always includes zero and a negative profit pulls the
        // floor below it.
        low = std::min({low, height(p.revenue), height(p.profit())});
        high = std::max({high, height(p.revenue), height(p.profit())});
    }
    auto* series = new QBarSeries;
    series->append(revenue);
    series->append(profit);
    chart->addSeries(series);

    auto* x = new QBarCategoryAxis;
    x->append(labels);
    // More than 14 period labels are turned upright so that they do not overlap.
    if (labels.size() > 14)
        x->setLabelsAngle(-90);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    // Adds 5% headroom above the tallest bar; when every bar is 0, for example with no periods,
    // the range becomes 0 to 1 so it is never empty.
    y->setRange(low, high > low ? high * 1.05 : low + 1);
    y->applyNiceNumbers();
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignTop);
    return chart;
}

} // namespace gw
