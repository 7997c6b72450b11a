/*
 * Runs one page fetch behind a modal window that lists the fetch's status lines and offers an
 * Abort button. The constructor wires a single-shot start timer to the FetchSession's begin. The
 * session's status lines feed the list, and its end accepts the dialog. showEvent centres the
 * window once and arms the timer; closing, Esc and run() each abort a session that has not ended.
 * Default timings live in one process-wide value that tests can replace, and
 * installLoadWebPageWindow makes the global window fetch open this window for every address.
 */
#include "LoadWebPageWindow.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace gw {

namespace {

// A function-local static holds the shared defaults. Each window reads them through its default
// argument when it is constructed, so a change affects only windows created afterwards.
LoadWindowTimings& timingsNow()
{
    static LoadWindowTimings t;
    return t;
}

} // namespace

LoadWindowTimings LoadWebPageWindow::defaultTimings()
{
    return timingsNow();
}

void LoadWebPageWindow::setDefaultTimings(const LoadWindowTimings& timings)
{
    timingsNow() = timings;
}

LoadWebPageWindow::LoadWebPageWindow(const QString& address, QWidget* owner, LoadWindowTimings timings)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLoadWebPage"));
    setWindowTitle(QStringLiteral("Loading Web Page"));
    // Adds the close box and removes the help button, keeping the other flags the platform set.
    setWindowFlags((windowFlags() | Qt::WindowCloseButtonHint) & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    // The session is a child of the dialog, so it is destroyed with the dialog.
    session_ = new FetchSession(address, timings.fetch, this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstStatus"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    abort_ = new QPushButton(QStringLiteral("&Abort"), this);
    abort_->setObjectName(QStringLiteral("cmdAbort"));
    abort_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(abort_);
    row->addStretch();
    layout->addLayout(row);
    resize(420, 220);

    start_ = new QTimer(this);
    start_->setObjectName(QStringLiteral("Timer1"));
    start_->setSingleShot(true);
    start_->setTimerType(Qt::PreciseTimer);
    start_->setInterval(timings.startDelayMs);
    // The fetch begins only when the timer fires, which happens after the window has been shown.
    connect(start_, &QTimer::timeout, session_, &FetchSession::begin);
    connect(session_, &FetchSession::statusLine, this, &LoadWebPageWindow::addLine);
    // When the session ends on its own, the dialog closes with accept; this is the normal way
    // exec() returns.
    connect(session_, &FetchSession::ended, this, &QDialog::accept);
    // The button aborts with true, while closing the window and Esc abort with false.
    connect(abort_, &QPushButton::clicked, session_, [this] { session_->abort(true); });
}

void LoadWebPageWindow::addLine(const QString& line)
{
    // Empty lines are dropped rather than shown as blank rows.
    if (line.isEmpty())
        return;
    list_->addItem(line);
    // Selecting and scrolling to the last row keeps the newest line visible and highlighted.
    list_->setCurrentRow(list_->count() - 1);
    list_->scrollToBottom();
}

void LoadWebPageWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres only on the first show, over the owner's frame or else over the screen's free area;
    // later shows keep any position the user chose.
    if (!centred_) {
        centred_ = true;
        const QWidget* owner = parentWidget();
        const QRect area = owner ? owner->frameGeometry()
                                 : (screen() ? screen()->availableGeometry() : QRect());
        if (area.isValid())
            move(area.center() - rect().center());
    }
    // A second show neither restarts a running timer nor starts a fetch that has already ended.
    if (!session_->isEnded() && !start_->isActive())
        start_->start();
}

void LoadWebPageWindow::closeEvent(QCloseEvent* event)
{
    // Stopping the timer first keeps a fetch from beginning after the window has gone.
    start_->stop();
    if (!session_->isEnded())
        session_->abort(false);
    QDialog::closeEvent(event);
}

void LoadWebPageWindow::reject()
{
    start_->stop();
    if (!session_->isEnded())
        session_->abort(false);
    QDialog::reject();
}

FetchResult LoadWebPageWindow::run(const QString& address, QWidget* owner)
{
    LoadWebPageWindow w(address, owner);
    w.exec();
    // exec() can return without the session having ended, for example when the dialog closes
    // another way; aborting then settles the session before its result is read.
    if (!w.session().isEnded())
        w.session().abort(false);
    return w.session().result();
}

void installLoadWebPageWindow(std::function<QWidget*()> owner)
{
    installWindowFetch([owner](const QString& address) {
        // The owner callback is asked again on every fetch and may be empty, in which case the
        // window has no parent.
        return LoadWebPageWindow::run(address, owner ? owner() : nullptr);
    });
}

} // namespace gw
