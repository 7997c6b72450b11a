/*
 * Builds the status bar's panels and keeps them current. A one-second timer refreshes the lock
 * indicators, the time and the date. An application-wide event filter counts presses of the lock
 * keys and Insert. The lock indicators use the display's state when lockKeyIndicators reports it
 * known, otherwise the counted toggles; Insert always uses its counted toggle. An indicator shows
 * as enabled when on and as disabled when off.
 */
#include "StatusPanels.h"

#include "core/DateText.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>

#include "LockKeys.h"

namespace gw {

namespace {

QLabel* panel(QStatusBar* bar, const char* name, const QString& text, bool permanent)
{
    auto* l = new QLabel(text, bar);
    l->setObjectName(QLatin1String(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMargin(1);
    // Permanent panels sit at the right with centred text, and the message panel takes the
    // remaining width.
    if (permanent) {
        l->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(l);
    } else {
        bar->addWidget(l, 1);
    }
    return l;
}

void showState(QLabel* l, bool on)
{
    l->setEnabled(on);
}

} // namespace

StatusPanels::StatusPanels(QStatusBar* bar) : QObject(bar)
{
    bar->setToolTip(QStringLiteral("This is the status bar."));
    message_ = panel(bar, "pnlMessage", QString(), false);
    caps_ = panel(bar, "Caps", QStringLiteral("CAPS"), true);
    num_ = panel(bar, "Num", QStringLiteral("NUM"), true);
    ins_ = panel(bar, "Ins", QStringLiteral("INS"), true);
    scroll_ = panel(bar, "Scrl", QStringLiteral("SCRL"), true);
    time_ = panel(bar, "Time", QString(), true);
    date_ = panel(bar, "Date", QString(), true);
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &StatusPanels::refresh);
    clock_->start();
    // Installed on the application, so the filter sees key presses sent to every object.
    qApp->installEventFilter(this);
    refresh();
}

void StatusPanels::setMessage(const QString& text)
{
    message_->setText(text);
}

void StatusPanels::refresh()
{
    bool known = false;
    const int locks = lockKeyIndicators(&known);
    showState(caps_, known ? (locks & 1) != 0 : capsSeen_);
    showState(num_, known ? (locks & 2) != 0 : numSeen_);
    showState(scroll_, known ? (locks & 4) != 0 : scrollSeen_);
    showState(ins_, insert_);
    const QDateTime now = QDateTime::currentDateTime();
    time_->setText(QLocale::system().toString(now.time(), QLocale::ShortFormat));
    date_->setText(toGeneralDate(now.date()));
}

bool StatusPanels::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key event travels up the parents; count it once.
        const bool seen = key == lastEvent_ && key->timestamp() == lastStamp_;
        lastEvent_ = key;
        lastStamp_ = key->timestamp();
        // Auto-repeats are ignored so that holding a key flips its toggle once. Only widgets
        // count, so events that reach non-widget objects are skipped.
        if (!seen && !key->isAutoRepeat() && watched->isWidgetType()) {
            switch (key->key()) {
            case Qt::Key_CapsLock: capsSeen_ = !capsSeen_; break;
            case Qt::Key_NumLock: numSeen_ = !numSeen_; break;
            case Qt::Key_ScrollLock: scrollSeen_ = !scrollSeen_; break;
            case Qt::Key_Insert: insert_ = !insert_; break;
            // Other keys return at once, without scheduling a refresh.
            default: return false;
            }
            // The display's own state changes after the key is handled.
            QTimer::singleShot(0, this, &StatusPanels::refresh);
        }
    }
    return false;
}

} // namespace gw
