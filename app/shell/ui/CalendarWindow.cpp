/*
 * Builds a standalone calendar window: a month view with a grid, a "Today" button, back and
 * forward buttons, and a close button. The paging buttons move by one month, or by twelve while
 * Shift is held; all paging goes through page, which moves the shown month without changing the
 * selection. The window deletes itself when closed.
 */
#include "CalendarWindow.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace gw {

CalendarWindow::CalendarWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    setAttribute(Qt::WA_DeleteOnClose);

    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("cvMonth1"));
    calendar_->setGridVisible(true);

    auto* today = new QPushButton(QStringLiteral("Today"), this);
    today->setObjectName(QStringLiteral("cmdToday"));
    // Sets the selection first, then shows the current month's page, so today is both selected and
    // visible.
    connect(today, &QPushButton::clicked, this, [this] {
        calendar_->setSelectedDate(QDate::currentDate());
        calendar_->showToday();
    });
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("cvSpinBack"));
    back->setArrowType(Qt::LeftArrow);
    back->setToolTip(QStringLiteral("Previous month (Shift: previous year)"));
    auto* forward = new QToolButton(this);
    forward->setObjectName(QStringLiteral("cvSpinForward"));
    forward->setArrowType(Qt::RightArrow);
    forward->setToolTip(QStringLiteral("Next month (Shift: next year)"));
    auto step = [this](int sign) {
        // Shift is read when the button is clicked, not tracked, so it must be held at the moment
        // of the click.
        const bool year = QApplication::keyboardModifiers() & Qt::ShiftModifier;
        page(sign * (year ? 12 : 1));
    };
    connect(back, &QToolButton::clicked, this, [step] { step(-1); });
    connect(forward, &QToolButton::clicked, this, [step] { step(1); });
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(today);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* v = new QVBoxLayout(this);
    v->addWidget(calendar_, 1);
    v->addLayout(buttons);
}

void CalendarWindow::page(int months)
{
    // Day 1 keeps addMonths from clamping the day. Example: shown January 2024 and months = -1
    // gives December 2023; Shift-forward from March 2024 gives March 2025.
    const QDate shown(calendar_->yearShown(), calendar_->monthShown(), 1);
    const QDate target = shown.addMonths(months);
    calendar_->setCurrentPage(target.year(), target.month());
}

} // namespace gw
