/*
 * Makes page fetches windowless and interruptible while a CliFetchScope lives. The constructor
 * installs a fetch that calls fetchWithoutWindow with a shared interrupt flag and draws progress
 * lines on the error stream. The destructor puts back the previous fetch. The first live scope
 * installs a SIGINT handler that only sets the flag, and the last scope to end restores the
 * earlier handler.
 */
#include "CliFetch.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace gw::cli {

namespace {

std::atomic<bool> interruptFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");
// Counts the live scopes, so nested scopes share one handler and one flag, and the flag is cleared
// only when the outermost scope starts.
int scopes = 0;
struct sigaction previousAction;

extern "C" void onInterrupt(int)
{
    interruptFlag.store(true);
}

} // namespace

CliFetchScope::CliFetchScope(QTextStream& err) : CliFetchScope(err, isatty(fileno(stderr)) == 1) {}

CliFetchScope::CliFetchScope(QTextStream& err, bool showProgress) : err_(err), progress_(showProgress)
{
    if (scopes++ == 0) {
        interruptFlag.store(false);
        struct sigaction sa {};
        sa.sa_handler = &onInterrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &previousAction);
    }
    previous_ = installWindowFetch([this](const QString& address) {
        FetchResult r = fetchWithoutWindow(
            address, [this](const FetchEvent& e) { draw(e); }, &interruptFlag);
        // The progress line is erased after each fetch, so the command's later output starts on a
        // clean line.
        clearLine();
        return r;
    });
}

CliFetchScope::~CliFetchScope()
{
    clearLine();
    installWindowFetch(previous_);
    if (--scopes == 0)
        sigaction(SIGINT, &previousAction, nullptr);
}

bool CliFetchScope::interrupted() const
{
    return interruptFlag.load();
}

void CliFetchScope::draw(const FetchEvent& e)
{
    if (!progress_)
        return;
    const QString line = fetchStatusLine(e);
    if (line.isEmpty())
        return;
    // Carriage return, the line, and erase what a longer line left behind.
    err_ << '\r' << line << "\x1b[K";
    err_.flush();
    drawn_ = true;
}

void CliFetchScope::clearLine()
{
    if (!drawn_)
        return;
    err_ << "\r\x1b[K";
    err_.flush();
    drawn_ = false;
}

QString fetchFailureText(const FetchResult& r)
{
    if (r.cancelled)
        return QStringLiteral("interrupted");
    if (r.stalled)
        return QStringLiteral("the page stopped arriving (") + r.error + QLatin1Char(')');
    if (!r.error.isEmpty())
        return QStringLiteral("the page could not be read: ") + r.error;
    return QStringLiteral("the page could not be read");
}

} // namespace gw::cli
