/*
 * Turns SIGTERM, SIGHUP and SIGINT into a callback on the Qt event loop. The handler only writes
 * one byte into one end of a socket pair; a QSocketNotifier on the other end reads it in the event
 * loop and calls onRequest there.
 */
#include "Termination.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace gw {

namespace {

// One socket pair per process, shared by the handler and the notifier; -1 marks an end that is not
// open.
int pipeFds[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the socket.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[0], &byte, 1);
}

} // namespace

TerminationRequests::TerminationRequests(std::function<void()> onRequest, QObject* parent)
    : QObject(parent), onRequest_(std::move(onRequest))
{
    // If the pair cannot be created, neither notifier nor handlers are installed and the signals
    // keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(pipeFds[1], &byte, 1) == 1 && onRequest_)
            onRequest_();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        sigaction(sig, &sa, nullptr);
}

TerminationRequests::~TerminationRequests()
{
    struct sigaction sa = {};
    // Default actions come back before the sockets are closed.
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        sigaction(sig, &sa, nullptr);
    delete notifier_;
    for (int& fd : pipeFds)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}

} // namespace gw
