#pragma once
// The operating system asks the program to end (SIGTERM, SIGHUP, SIGINT): the request is
// handed to the event loop, which closes the main window like the user would, so the close
// sequence commits the record and saves the window's size.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace gw {

class TerminationRequests : public QObject {
    Q_OBJECT
public:
    // Installs the signal handlers; `onRequest` runs on the event loop, once per signal.
    explicit TerminationRequests(std::function<void()> onRequest, QObject* parent = nullptr);
    ~TerminationRequests() override;

private:
    std::function<void()> onRequest_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace gw
