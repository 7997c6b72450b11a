// The dashboard and the sales report windows offscreen, alone and from the main window:
// their lists and tables, opening an item, the day count, saving the chart and the CSV.

#include "DashboardWindow.h"
#include "MainWindowFixture.h"
#include "MainWindowReports.h"
#include "ReportFixture.h"
#include "SalesReportWindow.h"
#include "ScriptedPrompt.h"
#include "TodoModel.h"

#include "ItemBrowser.h"
#include "ItemsWindow.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QAbstractItemModelTester>
#include <QTest>
#include <QTreeView>

using namespace gw;

namespace {

// Calls useControlsFrom with the program folder once, during static initialization, before any
// test builds a window; the returned flag is not read.
const bool controlPathSet = gw::test::useControlsFrom(GW_PROGRAM_FOLDER);

class ReportWindowsTest : public test::ReportFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so dir and db exist before they are put into the program
        // values.
        ReportFixture::SetUp();
        values().ProgramDir = dir.path();
        // The global item database points at this fixture's db. TearDown clears it before the base
        // fixture drops the database.
        values().ItemDatabase = db.get();
    }
    void TearDown() override
    {
        values().ItemDatabase = nullptr;
        ReportFixture::TearDown();
    }
    // Windows take a getter, not the pointer, so they read the database whenever they load.
    std::function<Database*()> database()
    {
        return [this] { return db.get(); };
    }
    QModelIndex listIndex(TodoModel* m, TodoList l) { return m->index(int(l), 0); }

    // Both live for the whole test: settings writes go to TempSettings, and message and save-file
    // prompts take their answers from the scripted queue.
    test::TempSettings settings;
    test::ScriptedPrompt prompts;
};

TEST_F(ReportWindowsTest, DashboardListsItemsAndOpensTheChosenOne)
{
    // Ended 12 days ago with a note 10 days ago and unpaid, so it is in Payment with 10 days and
    // shows a price of 15.00.
    const qint64 unpaid = insert({{"DateAuctionEnds", at(12)}, {"SalePrice", cents(1500)}, {"DateBuyerContacted", at(10)},
                                  {"ShortDescription", "Unpaid lamp"}, {"Active", 0}});
    insert({{"DateAuctionEnds", at(3)}, {"SalePrice", 0}, {"Active", 1}, {"ShortDescription", "Relist me"}});
    // The fixed clock is set before show(), so the first load already counts days from now.
    DashboardWindow w(database());
    w.clock = [this] { return now; };
    std::vector<qint64> opened;
    // openItem records ids instead of opening anything.
    w.openItem = [&](qint64 id) { opened.push_back(id); };
    // Qt's own checks of the tree's parents, rows and resets, through every refresh below.
    QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    w.show();
    QApplication::processEvents();

    auto* tree = w.findChild<QTreeView*>(QStringLiteral("tvwTodo"));
    ASSERT_TRUE(tree);
    TodoModel* m = w.model();
    // The root always has one row per list, even when a list is empty.
    EXPECT_EQ(m->rowCount(), TodoListCount);
    const QModelIndex payment = listIndex(m, TodoList::Payment);
    EXPECT_EQ(m->data(payment).toString(), "Note sent, no payment after 7 days (1)");
    ASSERT_EQ(m->rowCount(payment), 1);
    EXPECT_EQ(m->data(m->index(0, TodoModel::TitleColumn, payment)).toString(), "Unpaid lamp");
    EXPECT_EQ(m->data(m->index(0, TodoModel::DaysColumn, payment)).toInt(), 10);
    EXPECT_EQ(m->data(m->index(0, TodoModel::PriceColumn, payment)).toString(), "15.00");
    EXPECT_EQ(m->rowCount(listIndex(m, TodoList::Relist)), 1);
    // The summary counts the rows of all lists: one in Payment and one in Relist.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblSummary"))->text(), "2 things to do");

    // A heading opens nothing; an item row opens its item by button and by Enter.
    tree->setCurrentIndex(payment);
    // The current row is a list heading, so the button opens nothing.
    w.findChild<QPushButton*>(QStringLiteral("cmdOpenItem"))->click();
    EXPECT_TRUE(opened.empty());
    tree->setCurrentIndex(m->index(0, 0, payment));
    w.findChild<QPushButton*>(QStringLiteral("cmdOpenItem"))->click();
    // The same item row opened by the button and again by Enter, so it is recorded twice.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<qint64>{unpaid, unpaid}));

    // A longer wait takes the item off the list and is kept in the settings; the selection
    // survives a refresh while its item is still listed.
    auto* days = w.findChild<QSpinBox*>(QStringLiteral("txtPaymentDays"));
    // The test emits editingFinished itself after setValue; storing the wait and reloading follow
    // that signal.
    days->setValue(11);
    emit days->editingFinished();
    EXPECT_EQ(readSetting(keys::PaymentDueDays), "11");
    // With an 11-day wait the 10-day-old note drops out, and the heading shows 11 and (0).
    EXPECT_EQ(m->rowCount(listIndex(m, TodoList::Payment)), 0);
    EXPECT_EQ(m->data(listIndex(m, TodoList::Payment)).toString(), "Note sent, no payment after 11 days (0)");
    // Back at 7 the item is listed again; it is then made current and the list refreshed.
    days->setValue(7);
    emit days->editingFinished();
    tree->setCurrentIndex(m->index(0, 0, listIndex(m, TodoList::Payment)));
    w.findChild<QPushButton*>(QStringLiteral("cmdRefresh"))->click();
    // itemId maps the current index back to its item; the same item is still current after the
    // refresh.
    EXPECT_EQ(m->itemId(tree->currentIndex()), unpaid);
}

TEST_F(ReportWindowsTest, DashboardWithNothingToDo)
{
    DashboardWindow w(database());
    w.clock = [this] { return now; };
    w.show();
    QApplication::processEvents();
    // No items at all gives a total of 0 and the empty summary text.
    EXPECT_EQ(w.model()->lists().total(), 0);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblSummary"))->text(), "Nothing needs doing.");
}

TEST_F(ReportWindowsTest, SalesReportShowsPeriodsItemsAndChart)
{
    // Clock sells for 20.00 against a cost of 5.00 with 4.00 shipping charged, so its profit is
    // 15.00.
    insert({{"DateAuctionEnds", "2026-01-10T10:00:00"}, {"SalePrice", cents(2000)}, {"Cost", cents(500)},
            {"ShippingCost", cents(400)}, {"ShortDescription", "Clock"}});
    // Vase sells for 3.00 against a cost of 9.00, so its profit is -6.00; it is the worst item.
    insert({{"DateAuctionEnds", "2026-03-02T10:00:00"}, {"SalePrice", cents(300)}, {"Cost", cents(900)},
            {"ShortDescription", "Vase"}});
    // This sale lies outside the default range, so it adds to no period or total.
    insert({{"DateAuctionEnds", "2025-01-02T10:00:00"}, {"SalePrice", cents(999)}}); // before the last 12 months
    SalesReportWindow w(database());
    w.clock = [this] { return now; };
    // The default range runs from the first day of the month eleven months before the clock's
    // month up to the clock's day.
    w.setDefaultRange();
    EXPECT_EQ(w.findChild<QDateEdit*>(QStringLiteral("txtFrom"))->date(), QDate(2025, 4, 1));
    EXPECT_EQ(w.findChild<QDateEdit*>(QStringLiteral("txtTo"))->date(), QDate(2026, 3, 15));
    w.show();
    QApplication::processEvents();

    auto* periods = w.findChild<QTableWidget*>(QStringLiteral("grdPeriods"));
    // The empty month between the two sales still gets its own row.
    ASSERT_EQ(periods->rowCount(), 4); // Jan, Feb, Mar, total
    EXPECT_EQ(periods->item(0, 0)->text(), "2026-01");
    EXPECT_EQ(periods->item(0, 3)->text(), "20.00");
    // Column 1 is the ended count; it is 0 for the empty month.
    EXPECT_EQ(periods->item(1, 1)->text(), "0");
    EXPECT_EQ(periods->item(3, 0)->text(), "Total");
    // The total row's profit column holds 15.00 + (-6.00) = 9.00.
    EXPECT_EQ(periods->item(3, 5)->text(), "9.00");
    // Column 8 holds shipping charged; only Clock's 4.00 counts.
    EXPECT_EQ(periods->item(3, 8)->text(), "4.00");
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("lblPassThrough"))->text().contains(QLatin1String("shipping 4.00")));
    auto* best = w.findChild<QTableWidget*>(QStringLiteral("grdBest"));
    auto* worst = w.findChild<QTableWidget*>(QStringLiteral("grdWorst"));
    EXPECT_EQ(best->item(0, 1)->text(), "Clock");
    EXPECT_EQ(worst->item(0, 1)->text(), "Vase");
    // Column 4 of the worst-items table is profit: 3.00 - 9.00 = -6.00.
    EXPECT_EQ(worst->item(0, 4)->text(), "-6.00");
    QChart* chart = w.chartView()->chart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->series().size(), 1);

    // By week, then a range the user reversed.
    w.findChild<QComboBox*>(QStringLiteral("cmbBy"))->setCurrentIndex(1);
    w.findChild<QPushButton*>(QStringLiteral("cmdShow"))->click();
    EXPECT_EQ(periods->item(0, 0)->text(), "2026-W02");
    // The start is now after the end. Showing must raise exactly this warning, which the scripted
    // prompt answers with Ok.
    w.findChild<QDateEdit*>(QStringLiteral("txtFrom"))->setDate(QDate(2026, 4, 1));
    prompts.expectMessage(QStringLiteral("The end date is before the start date."), QStringLiteral("Sales Report"),
                          PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    w.findChild<QPushButton*>(QStringLiteral("cmdShow"))->click();
}

TEST_F(ReportWindowsTest, ChartSavesAsPngAndTableAsCsv)
{
    insert({{"DateAuctionEnds", "2026-02-10T10:00:00"}, {"SalePrice", cents(2000)}, {"Cost", cents(500)}});
    SalesReportWindow w(database());
    w.clock = [this] { return now; };
    w.setDefaultRange();
    w.show();
    QApplication::processEvents();
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    const QString csv = dir.filePath(QStringLiteral("sales.csv"));
    // Answers are queued in order: the PNG path for the chart button, the CSV path for the CSV
    // button, then a cancel for the direct saveChart call.
    prompts.expectSaveFile(png).expectSaveFile(csv).expectSaveFile(std::nullopt);
    w.findChild<QPushButton*>(QStringLiteral("cmdSaveChart"))->click();
    w.findChild<QPushButton*>(QStringLiteral("cmdSaveCsv"))->click();
    EXPECT_FALSE(w.saveChart()); // cancelled: nothing written, nothing said
    const QImage image(png);
    EXPECT_FALSE(image.isNull());
    // The saved image has the same pixel size as a grab of the chart view.
    EXPECT_EQ(image.size(), w.chartView()->grab().size());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The CSV holds a row for the month of the sale.
    EXPECT_TRUE(f.readAll().contains("2026-02,"));

    // The chosen folder does not exist, so saving fails with a warning whose text starts with this
    // line, and saveChart returns false.
    prompts.expectSaveFile(dir.filePath(QStringLiteral("missing/folder/chart.png")))
        .expectMessageStartingWith(QStringLiteral("The chart could not be saved to"), QStringLiteral("Save Chart"),
                                   PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_FALSE(w.saveChart());
}

// From the main window: Tools > Dashboard and its button, Tools > Sales Report, and a row
// that opens its item, also when the main window shows a view without it.
TEST_F(ReportWindowsTest, MainWindowCommandsOpenTheWindowsAndTheItem)
{
    // Writes an image file of this name into ProgramDir, with PNG data whatever the extension
    // says.
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logormsm.gif")), "PNG"));
    // The running item keeps the Active view from being empty. The shipped item is inactive, so
    // that view does not hold it.
    insert({{"ShortDescription", "Running"}, {"Active", 1}});
    const qint64 shipped = insert({{"DateAuctionEnds", at(20)}, {"SalePrice", cents(1000)}, {"DatePaymentRecd", at(15)},
                                   {"DateItemShipped", at(14)}, {"ShortDescription", "Sent vase"}, {"Active", 0}});
    ItemBrowser browser(*db);
    ItemsWindow window(browser);
    // Wires the report commands into the main window: the Tools menu entries and the Dashboard
    // button.
    connectReportCommands(window);
    window.load();
    window.selectView(ItemView::Active);
    EXPECT_TRUE(window.command(QStringLiteral("mnuDashboard"))->isEnabled());
    EXPECT_TRUE(window.command(QStringLiteral("Dashboard"))->isEnabled());
    EXPECT_TRUE(window.command(QStringLiteral("mnuSalesReport"))->isEnabled());

    window.command(QStringLiteral("Dashboard"))->trigger();
    auto* dash = window.findChild<DashboardWindow*>(QStringLiteral("frmDashboard"));
    ASSERT_TRUE(dash);
    EXPECT_TRUE(dash->isVisible());
    // A second trigger reuses the open dashboard rather than adding another window.
    window.command(QStringLiteral("mnuDashboard"))->trigger(); // the same window again
    EXPECT_EQ(window.findChildren<DashboardWindow*>().size(), 1);

    const QModelIndex feedback = dash->model()->index(int(TodoList::Feedback), 0);
    ASSERT_EQ(dash->model()->rowCount(feedback), 1);
    auto* tree = dash->findChild<QTreeView*>(QStringLiteral("tvwTodo"));
    tree->setCurrentIndex(dash->model()->index(0, 0, feedback));
    // The feedback row's item opens in the main window, which moves to the All view because the
    // Active view lacks it.
    dash->openSelected();
    EXPECT_EQ(browser.field(QStringLiteral("ID")), QString::number(shipped));
    EXPECT_EQ(qobject_cast<QLineEdit*>(window.fieldWidget(QStringLiteral("ShortDescription")))->text(), "Sent vase");
    EXPECT_EQ(browser.view(), ItemView::All); // the Active view does not hold it
    // An id with no row gives false.
    EXPECT_FALSE(openItemInMainWindow(window, 99999));

    // An unsold item unchecked as active in the main window leaves the relist list: the
    // command writes the main window's fields before it reads.
    const qint64 unsold = insert({{"DateAuctionEnds", at(3)}, {"SalePrice", 0}, {"Active", 1}, {"ShortDescription", "Relist"}});
    window.selectView(ItemView::All);
    ASSERT_TRUE(openItemInMainWindow(window, unsold));
    window.command(QStringLiteral("Dashboard"))->trigger();
    EXPECT_EQ(dash->model()->rowCount(dash->model()->index(int(TodoList::Relist), 0)), 1);
    auto* active = qobject_cast<QCheckBox*>(window.fieldWidget(QStringLiteral("Active")));
    ASSERT_TRUE(active);
    // Unchecking Active changes only the main window's form. The next Dashboard trigger shows the
    // item gone, so the command must store the form before it reloads.
    active->click();
    EXPECT_FALSE(active->isChecked());
    window.command(QStringLiteral("Dashboard"))->trigger();
    EXPECT_EQ(dash->model()->rowCount(dash->model()->index(int(TodoList::Relist), 0)), 0);

    window.command(QStringLiteral("mnuSalesReport"))->trigger();
    auto* report = window.findChild<SalesReportWindow*>(QStringLiteral("frmSalesReport"));
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->isVisible());
    window.skipCloseSequence();
}

} // namespace
