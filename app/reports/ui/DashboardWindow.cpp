#include "DashboardWindow.h"

#include "TodoModel.h"

#include "core/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

namespace gw {

DashboardWindow::DashboardWindow(std::function<Database*()> database, QWidget* parent)
    : QWidget(parent, Qt::Window), database_(std::move(database)), model_(new TodoModel(this))
{
    setObjectName(QStringLiteral("frmDashboard"));
    setWindowTitle(QStringLiteral("Dashboard - What Needs Doing"));
    resize(900, 560);

    auto* top = new QHBoxLayout;
    auto* daysLabel = new QLabel(QStringLiteral("List a missing payment after"), this);
    days_ = new QSpinBox(this);
    days_->setObjectName(QStringLiteral("txtPaymentDays"));
    days_->setRange(0, 365);
    // The stored setting gives the starting value; QSpinBox clamps anything outside 0–365 into
    // that range.
    days_->setValue(paymentDaysSetting());
    daysLabel->setBuddy(days_);
    auto* refreshButton = new QPushButton(QStringLiteral("&Refresh"), this);
    refreshButton->setObjectName(QStringLiteral("cmdRefresh"));
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblSummary"));
    top->addWidget(daysLabel);
    top->addWidget(days_);
    top->addWidget(new QLabel(QStringLiteral("days"), this));
    top->addSpacing(16);
    top->addWidget(refreshButton);
    top->addStretch();
    top->addWidget(summary_);

    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("tvwTodo"));
    tree_->setModel(model_);
    tree_->setUniformRowHeights(true);
    tree_->setAlternatingRowColors(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setExpandsOnDoubleClick(false);
    // Lets Return and Enter in the tree reach eventFilter before the view handles them.
    tree_->installEventFilter(this);
    QHeaderView* h = tree_->header();
    h->setStretchLastSection(true);
    // Widths in pixels; the last column also stretches to fill whatever width is left.
    for (auto [col, width] : {std::pair{TodoModel::ItemColumn, 90}, std::pair{TodoModel::EbayColumn, 95},
                              std::pair{TodoModel::TitleColumn, 290}, std::pair{TodoModel::SinceColumn, 85},
                              std::pair{TodoModel::DaysColumn, 45}, std::pair{TodoModel::PriceColumn, 70}})
        h->resizeSection(col, width);

    auto* bottom = new QHBoxLayout;
    open_ = new QPushButton(QStringLiteral("&Open Item"), this);
    open_->setObjectName(QStringLiteral("cmdOpenItem"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    bottom->addWidget(new QLabel(QStringLiteral("Double-click an item to open it."), this));
    bottom->addStretch();
    bottom->addWidget(open_);
    bottom->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tree_, 1);
    layout->addLayout(bottom);

    connect(refreshButton, &QPushButton::clicked, this, &DashboardWindow::refresh);
    connect(days_, &QSpinBox::editingFinished, this, [this] {
        // Compared with the day count the current lists were loaded with, so leaving the box
        // unchanged neither stores the setting nor reloads.
        if (days_->value() != model_->lists().paymentDays) {
            storePaymentDays(days_->value());
            refresh();
        }
    });
    connect(open_, &QPushButton::clicked, this, &DashboardWindow::openSelected);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(tree_, &QTreeView::doubleClicked, this, [this] { openSelected(); });
}

DashboardWindow::~DashboardWindow()
{
    // The children outlive this part of the object; a focus change while they go would
    // otherwise finish the spin box's editing into a window that is no more.
    days_->disconnect(this);
    tree_->disconnect(this);
    tree_->removeEventFilter(this);
}

void DashboardWindow::refresh()
{
    // The selection is read before setLists replaces the model's rows; list is the row of the
    // parent list, and it is -1 when nothing is selected or a list heading is, so then nothing is
    // reselected.
    const qint64 selected = model_->itemId(tree_->currentIndex());
    const int list = tree_->currentIndex().parent().row();
    // An empty getter or a null database leaves the old lists on screen.
    Database* db = database_ ? database_() : nullptr;
    if (!db)
        return;
    // Started before loading, so a failed load also holds off the activation refresh for a second.
    sinceRefresh_.start();
    try {
        model_->setLists(loadDashboard(*db, clock(), days_->value()));
    } catch (const DbException& e) {
        // On failure the model, tree and summary keep what they showed before.
        showStandardError(e.error().number, e.error().source, e.error().description);
        return;
    }
    tree_->expandAll();
    // Makes each top-level list heading span all columns instead of sitting in the first one.
    for (int l = 0; l < TodoListCount; ++l)
        tree_->setFirstColumnSpanned(l, QModelIndex(), true);
    const int total = model_->lists().total();
    // For example 0 gives "Nothing needs doing.", 1 gives "1 thing to do" and 3 gives "3 things to
    // do".
    summary_->setText(total == 0 ? QStringLiteral("Nothing needs doing.")
                                 : QStringLiteral("%1 thing%2 to do").arg(total).arg(total == 1 ? "" : "s"));
    // Only the list the item was in is searched; an item that moved to another list, or left them
    // all, ends with no selection restored.
    if (selected != 0 && list >= 0) {
        const QModelIndex parent = model_->index(list, 0);
        for (int r = 0; r < model_->rowCount(parent); ++r) {
            const QModelIndex i = model_->index(r, 0, parent);
            if (model_->itemId(i) == selected) {
                tree_->setCurrentIndex(i);
                break;
            }
        }
    }
}

void DashboardWindow::openSelected()
{
    const qint64 id = model_->itemId(tree_->currentIndex());
    // An ID of 0 is treated as no item, so headings and an empty selection do nothing.
    if (id != 0 && openItem)
        openItem(id);
}

void DashboardWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every show reloads, so a window shown again never keeps lists from before it was hidden.
    refresh();
}

void DashboardWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Not again right after showing, which activates the window as well.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()
        && (!sinceRefresh_.isValid() || sinceRefresh_.elapsed() > 1000))
        refresh();
}

bool DashboardWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openSelected();
            // Returning true consumes the key so the view does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace gw
