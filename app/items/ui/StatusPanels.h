#pragma once
// The main window's status bar: a message panel, the Caps Lock, Num Lock, Insert and Scroll
// Lock indicators, the clock (panel "Time") and the date.

#include <QObject>

class QLabel;
class QStatusBar;
class QTimer;

namespace gw {

class StatusPanels : public QObject {
    Q_OBJECT
public:
    explicit StatusPanels(QStatusBar* bar);
    void setMessage(const QString& text);
    QLabel* message() const { return message_; }
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* message_ = nullptr;
    QLabel* caps_ = nullptr;
    QLabel* num_ = nullptr;
    QLabel* ins_ = nullptr;
    QLabel* scroll_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* date_ = nullptr;
    QTimer* clock_ = nullptr;
    // Key toggles seen by the program, used where the display cannot report them.
    const void* lastEvent_ = nullptr;
    quint64 lastStamp_ = 0;
    bool capsSeen_ = false, numSeen_ = false, scrollSeen_ = false, insert_ = false;
};

} // namespace gw
