/*
 * Chooses how each page fetch runs: the installed window runner when one is set, otherwise
 * fetchWithoutWindow, which drives a FetchSession in a local event loop. fetchPageResult adds the
 * kept-copy rule for the two form kinds, reading the file when it exists and storing a fresh page
 * when it does not. The runner and the extra CA file are function-local statics, so they exist
 * from first use and every caller shares them.
 */
#include "FetchPage.h"

#include "FetchSession.h"

#include "AtomicFile.h"
#include "core/Helpers.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace gw {

namespace {

WindowFetch& runner()
{
    // Empty until installWindowFetch stores a runner.
    static WindowFetch r;
    return r;
}

QString& caFile()
{
    static QString f;
    return f;
}

} // namespace

QString keptCopyName(int kind)
{
    switch (kind) {
    case FetchStartForm: return QLatin1String(StartCopyFile);
    case FetchLeaveForm: return QLatin1String(LeaveCopyFile);
    default: return QString();
    }
}

QString keptCopyPath(int kind)
{
    const QString name = keptCopyName(kind);
    return name.isEmpty() ? QString() : values().programFile(name);
}

WindowFetch installWindowFetch(WindowFetch r)
{
    // The exchange hands back the previous runner so a caller can restore it.
    return std::exchange(runner(), std::move(r));
}

void setExtraCaFile(const QString& path)
{
    caFile() = path;
}

QString extraCaFile()
{
    return caFile();
}

FetchResult fetchWithoutWindow(const QString& address, const FetchEventSink& sink, const std::atomic<bool>* cancel)
{
    // Both timings are zero, so there is no settle delay before the transfer and no linger on
    // abort.
    FetchSession session(address, FetchTimings{0, 0});
    if (sink)
        QObject::connect(&session, &FetchSession::event, [&sink](const FetchEvent& e) { sink(e); });
    QEventLoop loop;
    QObject::connect(&session, &FetchSession::ended, &loop, &QEventLoop::quit);
    // Nobody can press Abort here: a start that failed ends the fetch.
    QString startError;
    QObject::connect(&session, &FetchSession::startFailed, &session, [&session, &startError](const QString& error) {
        startError = error;
        // Called inside begin, so the session has already ended when begin returns and the loop is
        // never entered.
        session.abort(false);
    });
    QTimer watch;
    if (cancel) {
        // Polls the flag every 20 ms because an atomic cannot signal.
        QObject::connect(&watch, &QTimer::timeout, &session, [&session, cancel] {
            if (cancel->load())
                session.abort(false);
        });
        watch.start(20);
    }
    session.begin();
    // Skips the loop when begin already ended the session or the flag was set meanwhile; otherwise
    // exec would wait for an ended signal that has already gone.
    if (!session.isEnded() && !(cancel && cancel->load()))
        loop.exec();
    // Covers a cancel flag that was set before the loop could start.
    if (!session.isEnded())
        session.abort(false);
    FetchResult r = session.result();
    if (!startError.isEmpty()) {
        r.error = startError; // the proxy setting: a failure, not a cancel
        r.cancelled = false;
    }
    return r;
}

FetchResult fetchPageResult(const QString& address, int kind)
{
    auto fetch = [&address] {
        if (runner())
            return runner()(address);
        return fetchWithoutWindow(address);
    };
    switch (kind) {
    case FetchSellersList:
    case FetchItemPage:
    case FetchServerSettings:
    case FetchCounterReport:
        return fetch();
    case FetchStartForm:
    case FetchLeaveForm: {
        const QString kept = keptCopyPath(kind);
        // With RetrieveEveryTime the kept copy is neither read nor refreshed.
        if (readFlag(keys::RetrieveEveryTime).value_or(false))
            return fetch();
        if (QFileInfo::exists(kept)) {
            FetchResult r;
            r.text = ReadTextFile(kept);
            r.fromKeptCopy = true;
            // An unreadable or empty kept copy is reported as an error and is not fetched again.
            if (r.text.isEmpty())
                r.error = QStringLiteral("The kept copy %1 cannot be read.").arg(kept);
            return r;
        }
        FetchResult r = fetch();
        // Whole or not at all: the next use never reads a half page.
        if (!r.text.isEmpty())
            writeFileAtomically(kept, (r.text + QStringLiteral("\r\n")).toUtf8(), {}, false);
        return r;
    }
    default:
        return FetchResult{};
    }
}

QString FetchPage(const QString& address, int kind)
{
    return fetchPageResult(address, kind).text;
}

} // namespace gw
