#pragma once
// "Loading Web Page" (frmLoadWebPage): the modal window shown while a page is fetched. Its
// status list (lstStatus) shows every line of the fetch, the newest selected; "&Abort"
// (cmdAbort) and the close box end the fetch at once with an empty result. The fetch starts
// one second after the window opens (Timer1).

#include "FetchSession.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QTimer;

namespace gw {

struct LoadWindowTimings {
    int startDelayMs = 1000;
    FetchTimings fetch;
};

class LoadWebPageWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoadWebPageWindow(const QString& address, QWidget* owner = nullptr,
                               LoadWindowTimings timings = defaultTimings());

    FetchSession& session() { return *session_; }
    QListWidget* statusList() const { return list_; }
    QPushButton* abortButton() const { return abort_; }

    // Shows the window modal over `owner` and returns when it has closed.
    static FetchResult run(const QString& address, QWidget* owner);

    // Tests shorten the waits of every window created afterwards.
    static LoadWindowTimings defaultTimings();
    static void setDefaultTimings(const LoadWindowTimings& timings);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc: as the close box

private:
    void addLine(const QString& line);

    FetchSession* session_;
    QListWidget* list_;
    QPushButton* abort_;
    QTimer* start_;
    bool centred_ = false;
};

// Makes FetchPage show this window, owned by the window `owner` returns (may be null).
void installLoadWebPageWindow(std::function<QWidget*()> owner);

} // namespace gw
