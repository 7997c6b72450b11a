/*
 * Builds the sales report window: date range and Month or Week choice on top, a periods table with
 * a pass-through line and the chart in a vertical splitter, best and worst item tables, then save
 * buttons. runReport checks the range, asks the database getter again, builds the report with
 * buildSalesReport and keeps it in report_, which the tables, the chart and the CSV export all
 * read. The report runs once on the first show and afterwards only when Show is pressed. Saving
 * the chart grabs the chart view into a PNG written by writeFileSafely; CSV goes through
 * writeReportCsv.
 */
#include "SalesReportWindow.h"

#include "SafeFile.h"
#include "SalesChart.h"

#include "core/ProgramValues.h"
#include "core/Prompt.h"

#include <QBuffer>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gw {

namespace {

QTableWidget* table(QWidget* parent, const char* name, const QStringList& headers)
{
    // Starts with no rows and one column per header; read-only, row-selecting and without row
    // numbers.
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->setVisible(false);
    // This 20-pixel row height is also what the best and worst tables are sized by.
    t->verticalHeader()->setDefaultSectionSize(20);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Numbers are right-aligned and the totals row is bold; the table takes ownership of the item.
void setCell(QTableWidget* t, int row, int col, const QString& text, bool number, bool bold = false)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    }
    t->setItem(row, col, item);
}

void fillItems(QTableWidget* t, const std::vector<ItemProfit>& items)
{
    // Resizing first trims leftover rows from a longer previous list; each cell below is replaced
    // by a new item.
    t->setRowCount(int(items.size()));
    for (int r = 0; r < int(items.size()); ++r) {
        const ItemProfit& i = items[std::size_t(r)];
        setCell(t, r, 0, QString::number(i.id), true);
        setCell(t, r, 1, i.title, false);
        setCell(t, r, 2, i.sale.toFixed(2), true);
        setCell(t, r, 3, i.cost.toFixed(2), true);
        setCell(t, r, 4, i.profit().toFixed(2), true);
    }
}

// Shared by the best and worst tables; the order must match the columns fillItems writes.
const QStringList ItemHeaders = {QStringLiteral("Item"), QStringLiteral("Short Description"), QStringLiteral("Sale"),
                                 QStringLiteral("Cost"), QStringLiteral("Profit")};

} // namespace

SalesReportWindow::SalesReportWindow(std::function<Database*()> database, QWidget* parent)
    : QWidget(parent, Qt::Window), database_(std::move(database))
{
    setObjectName(QStringLiteral("frmSalesReport"));
    setWindowTitle(QStringLiteral("Sales Report"));
    resize(1100, 830);

    auto* top = new QHBoxLayout;
    from_ = new QDateEdit(this);
    from_->setObjectName(QStringLiteral("txtFrom"));
    to_ = new QDateEdit(this);
    to_->setObjectName(QStringLiteral("txtTo"));
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    by_ = new QComboBox(this);
    by_->setObjectName(QStringLiteral("cmbBy"));
    // Index 0 is Month and 1 is Week, the mapping options relies on.
    by_->addItems({QStringLiteral("Month"), QStringLiteral("Week")});
    auto* showButton = new QPushButton(QStringLiteral("&Show"), this);
    showButton->setObjectName(QStringLiteral("cmdShow"));
    showButton->setDefault(true);
    top->addWidget(new QLabel(QStringLiteral("From:"), this));
    top->addWidget(from_);
    top->addWidget(new QLabel(QStringLiteral("To:"), this));
    top->addWidget(to_);
    top->addWidget(new QLabel(QStringLiteral("By:"), this));
    top->addWidget(by_);
    top->addWidget(showButton);
    top->addStretch();

    periods_ = table(this, "grdPeriods",
                     {QStringLiteral("Period"), QStringLiteral("Ended"), QStringLiteral("Sold"), QStringLiteral("Revenue"),
                      QStringLiteral("Cost"), QStringLiteral("Profit"), QStringLiteral("Avg Sale"),
                      QStringLiteral("Sell-through"), QStringLiteral("Shipping"), QStringLiteral("Insurance")});
    passThrough_ = new QLabel(this);
    passThrough_->setObjectName(QStringLiteral("lblPassThrough"));
    passThrough_->setWordWrap(true);

    chart_ = new QChartView(this);
    chart_->setObjectName(QStringLiteral("chtSales"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumHeight(260);

    best_ = table(this, "grdBest", ItemHeaders);
    worst_ = table(this, "grdWorst", ItemHeaders);
    for (QTableWidget* t : {best_, worst_}) {
        QHeaderView* h = t->horizontalHeader();
        h->setStretchLastSection(false);
        // The description column takes the spare width while the ID and money columns stay at 70
        // pixels.
        h->setSectionResizeMode(1, QHeaderView::Stretch);
        for (int c : {0, 2, 3, 4})
            h->resizeSection(c, 70);
        // Room for the five items and no more, so that the periods get the height.
        t->setFixedHeight(h->sizeHint().height() + 5 * t->verticalHeader()->defaultSectionSize() + 2 * t->frameWidth());
    }
    periods_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    periods_->setMinimumHeight(200);
    auto* items = new QGridLayout;
    auto* bestLabel = new QLabel(QStringLiteral("<b>Best items by profit</b>"), this);
    auto* worstLabel = new QLabel(QStringLiteral("<b>Worst items by profit</b>"), this);
    items->addWidget(bestLabel, 0, 0);
    items->addWidget(worstLabel, 0, 1);
    items->addWidget(best_, 1, 0);
    items->addWidget(worst_, 1, 1);

    auto* bottom = new QHBoxLayout;
    auto* saveChartButton = new QPushButton(QStringLiteral("Save Chart as &PNG..."), this);
    saveChartButton->setObjectName(QStringLiteral("cmdSaveChart"));
    auto* saveCsvButton = new QPushButton(QStringLiteral("Save as &CSV..."), this);
    saveCsvButton->setObjectName(QStringLiteral("cmdSaveCsv"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    bottom->addWidget(saveChartButton);
    bottom->addWidget(saveCsvButton);
    bottom->addStretch();
    bottom->addWidget(closeButton);

    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(periods_, 1);
    upperLayout->addWidget(passThrough_);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(upper);
    split->addWidget(chart_);
    // Equal stretch factors share extra height evenly between the periods part and the chart.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(items);
    layout->addLayout(bottom);

    connect(showButton, &QPushButton::clicked, this, &SalesReportWindow::runReport);
    connect(saveChartButton, &QPushButton::clicked, this, [this] { this->saveChart(); });
    connect(saveCsvButton, &QPushButton::clicked, this, [this] { this->saveCsv(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Runs in the constructor, so the range comes from the clock the window has at that moment.
    setDefaultRange();
}

void SalesReportWindow::setDefaultRange()
{
    const QDate today = clock().date();
    to_->setDate(today);
    // Twelve calendar months including the current one: the first of the month eleven months back
    // up to today; in January that is the first of February of the year before.
    from_->setDate(QDate(today.year(), today.month(), 1).addMonths(-11));
}

ReportOptions SalesReportWindow::options() const
{
    ReportOptions o;
    o.from = from_->date();
    o.to = to_->date();
    // Any index other than 1 means Month.
    o.by = by_->currentIndex() == 1 ? ReportPeriod::Week : ReportPeriod::Month;
    return o;
}

void SalesReportWindow::runReport()
{
    // An empty getter or a null database does nothing, leaving the previous report on screen.
    Database* db = database_ ? database_() : nullptr;
    if (!db)
        return;
    const ReportOptions o = options();
    // Only an end strictly before the start is refused; a single day is a valid range.
    if (*o.to < *o.from) {
        prompt().message(QStringLiteral("The end date is before the start date."), QStringLiteral("Sales Report"),
                         PromptIcon::Warning);
        return;
    }
    try {
        // report_ is replaced only when building succeeds, so after an error the tables, chart and
        // CSV all keep the previous report.
        report_ = buildSalesReport(*db, o, clock());
    } catch (const DbException& e) {
        showStandardError(e.error().number, e.error().source, e.error().description);
        return;
    }
    fillTables();
    // The view releases its previous chart without deleting it, so it is deleted here, after the
    // new one is in place; the first run deletes the view's initial empty chart.
    QChart* old = chart_->chart();
    chart_->setChart(makeSalesChart(report_));
    delete old;
}

void SalesReportWindow::fillTables()
{
    const int n = int(report_.periods.size());
    // One row per period plus a bold total row; for example 12 months give 13 rows with the total
    // in row 12, while no periods give an empty table and no total.
    periods_->setRowCount(n == 0 ? 0 : n + 1);
    auto row = [this](int r, const PeriodTotals& p, bool bold) {
        setCell(periods_, r, 0, p.label, false, bold);
        setCell(periods_, r, 1, QString::number(p.ended), true, bold);
        setCell(periods_, r, 2, QString::number(p.sold), true, bold);
        setCell(periods_, r, 3, p.revenue.toFixed(2), true, bold);
        setCell(periods_, r, 4, p.cost.toFixed(2), true, bold);
        setCell(periods_, r, 5, p.profit().toFixed(2), true, bold);
        setCell(periods_, r, 6, p.averageSale().toFixed(2), true, bold);
        setCell(periods_, r, 7, p.sellThroughText(), true, bold);
        setCell(periods_, r, 8, p.shipping.toFixed(2), true, bold);
        setCell(periods_, r, 9, p.insurance.toFixed(2), true, bold);
    };
    for (int r = 0; r < n; ++r)
        row(r, report_.periods[std::size_t(r)], false);
    if (n > 0)
        row(n, report_.total, true);
    // Shipping and insurance come from the report's total row and are shown apart from the profit.
    passThrough_->setText(n == 0 ? QStringLiteral("No auction ended in that time.")
                                 : QStringLiteral("Charged to buyers and passed through to the carrier, not in the "
                                                  "profit: shipping %1, insurance %2.")
                                       .arg(report_.total.shipping.toFixed(2), report_.total.insurance.toFixed(2)));
    fillItems(best_, report_.best);
    fillItems(worst_, report_.worst);
}

bool SalesReportWindow::saveChart()
{
    const auto path = prompt().saveFile(QStringLiteral("Save Chart"), values().ProgramDir,
                                        QStringLiteral("PNG pictures (*.png)"));
    // Cancelling or an empty path writes nothing and returns false.
    if (!path || path->isEmpty())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is encoded into memory first and handed to writeFileSafely as one block; failure
    // at either step shows the same warning.
    buffer.open(QIODevice::WriteOnly);
    FileError error;
    if (!chart_->grab().save(&buffer, "PNG") || !writeFileSafely(*path, png, &error)) {
        prompt().message(QStringLiteral("The chart could not be saved to %1. %2").arg(*path, error.description),
                         QStringLiteral("Save Chart"), PromptIcon::Warning);
        return false;
    }
    return true;
}

bool SalesReportWindow::saveCsv()
{
    const auto path = prompt().saveFile(QStringLiteral("Save Sales Report"), values().ProgramDir,
                                        QStringLiteral("CSV files (*.csv)"));
    if (!path || path->isEmpty())
        return false;
    QString error;
    // Writes the report last built, which can differ from what the date fields show now if they
    // were changed without pressing Show.
    if (!writeReportCsv(report_, *path, &error)) {
        prompt().message(QStringLiteral("The report could not be saved to %1. %2").arg(*path, error),
                         QStringLiteral("Save Sales Report"), PromptIcon::Warning);
        return false;
    }
    return true;
}

void SalesReportWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // shown_ makes only the first show run the report, so showing the window again keeps the
    // chosen range and results.
    if (!shown_) {
        shown_ = true;
        runReport();
    }
}

} // namespace gw
