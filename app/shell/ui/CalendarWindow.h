#pragma once
// "Calendar": a month view, "Today", two buttons paging by month (with Shift: by year) and
// "&Close".

#include <QWidget>

class QCalendarWidget;

namespace gw {

class CalendarWindow : public QWidget {
    Q_OBJECT
public:
    explicit CalendarWindow(QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return calendar_; }
    void page(int months);

private:
    QCalendarWidget* calendar_ = nullptr;
};

} // namespace gw
