/*
 * Runs one HTTP transfer at a time with libcurl on a worker thread and reports it to the owning
 * QObject as queued signals. start configures the easy and multi handles on the caller's thread,
 * then hands the shared Impl to the worker. The worker's run loop drives curl_multi_perform until
 * the transfer ends, is cancelled or stalls. writeBody streams the body into the local file, and
 * on success the worker reads that file back as text. Results sit in Impl under its mutex for the
 * getters, and events reach the owner through post, which drops them once the destructor has
 * cleared the owner.
 */
#include "FetchClient.h"

#include "core/CurlClientSupport.h"

#include "core/Helpers.h"

#include <QFile>
#include <QMetaObject>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace gw {

namespace {

using Clock = std::chrono::steady_clock;

// At most this often a progress event is raised; the last count always follows.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

// Returns an empty array when the file cannot be opened, so a missing bundle simply adds nothing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

// The worker's lambda holds its own shared_ptr to this state, so the state stays alive for the
// whole of run.
struct FetchClient::Impl {
    // Owner side. The worker posts to the owner only under postLock, and the owner's
    // destructor clears `owner` under it first, so nothing is posted to a dying object; a
    // posted call whose object is gone is dropped by Qt.
    std::mutex postLock;
    // Cleared under postLock by the destructor before it joins the worker.
    FetchClient* owner = nullptr;
    std::thread worker;
    // Created in start and freed only by releaseHandles on the owner's thread, either before the
    // next start or in the destructor, each time after the worker has been joined.
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // Must outlive the transfer because the CA blob is passed to curl with CURL_BLOB_NOCOPY.
    QByteArray caBlob;

    // Shared with the worker.
    std::atomic<bool> cancel{false};
    // Set true just before the worker starts. The worker sets it false once the result fields are
    // stored and before the final events are posted.
    std::atomic<bool> running{false};
    mutable std::mutex lock;
    // The worker writes outcome through text and the getters read them, always under lock.
    Outcome outcome = Outcome::None;
    QString error;
    long status = 0;
    qint64 bytes = 0;
    QString text;

    // Worker only.
    std::FILE* file = nullptr;
    // Time of the last body bytes, or of the start; the stall check counts from here.
    Clock::time_point lastByte;
    Clock::time_point lastProgress;
    qint64 received = 0;
    qint64 posted = -1; // the count of the last progress event, -1 before one

    // `f` runs on the owner's thread with the owner alive.
    void post(std::function<void(FetchClient*)> f)
    {
        // Holding postLock across invokeMethod keeps the destructor from clearing owner between
        // the check and the queueing.
        std::lock_guard<std::mutex> g(postLock);
        if (FetchClient* o = owner)
            QMetaObject::invokeMethod(o, [o, f = std::move(f)] { f(o); }, Qt::QueuedConnection);
    }
    void postEvent(FetchEvent e)
    {
        post([e](FetchClient* o) { emit o->event(e); });
    }

    void releaseHandles()
    {
        // The easy handle is detached from the multi handle before either is freed. Each pointer
        // may be null after a start that failed early.
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        if (headers)
            curl_slist_free_all(headers);
        // Nulling the pointers makes a later call do nothing, for example the destructor after
        // start.
        easy = nullptr;
        multi = nullptr;
        headers = nullptr;
    }

    void run(double stallSeconds, QString localFile);
};

namespace {

// The percent uses integer arithmetic: 2500 of 10000 bytes gives 25. An unknown length (-1 from
// curl) reports total 0 and percent 0. The count and time recorded here let writeBody throttle the
// events.
void postProgress(FetchClient::Impl* d, qint64 total)
{
    FetchEvent e;
    e.type = FetchEventType::Progress;
    e.bytes = d->received;
    e.total = total > 0 ? total : 0;
    e.percent = total > 0 ? int(d->received * 100 / total) : 0;
    d->posted = d->received;
    d->lastProgress = Clock::now();
    d->postEvent(e);
}

qint64 contentLength(CURL* easy)
{
    // curl leaves -1 when the length is unknown.
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
}

size_t writeBody(char* data, size_t size, size_t n, void* user)
{
    auto* d = static_cast<FetchClient::Impl*>(user);
    // Returning a count other than len makes curl abort with a write error; this is how cancel
    // stops a body that is already arriving.
    if (d->cancel.load())
        return 0;
    const size_t len = size * n;
    if (len && std::fwrite(data, 1, len, d->file) != len)
        return 0; // disk full: curl reports a write error
    d->received += qint64(len);
    d->lastByte = Clock::now();
    // The first chunk always raises a progress event; later chunks raise one only after
    // ProgressInterval has passed since the last event.
    if (d->posted < 0 || d->lastByte - d->lastProgress >= ProgressInterval)
        postProgress(d, contentLength(d->easy));
    return len;
}

// Called once a connection (to the server or the proxy) is ready for each request.
int onConnected(void* user, char*, char*, int, int)
{
    auto* d = static_cast<FetchClient::Impl*>(user);
    FetchEvent e;
    e.type = FetchEventType::Connected;
    d->postEvent(e);
    // Any other return value would make curl refuse the request.
    return CURL_PREREQFUNC_OK;
}

} // namespace

// Runs on the worker thread, owns file and the worker-only counters, and ends with exactly one
// final post.
void FetchClient::Impl::run(double stallSeconds, QString localFile)
{
    lastByte = lastProgress = Clock::now();
    received = 0;
    posted = -1;
    // Failed is the default, so a multi error leaves the loop with this outcome and curl's error
    // text.
    Outcome end = Outcome::Failed;
    QString why;
    // Starts at 1 so the loop body runs at least once.
    int stillRunning = 1;
    const auto stall = std::chrono::duration<double>(stallSeconds);
    while (stillRunning) {
        const CURLMcode mc = curl_multi_perform(multi, &stillRunning);
        if (mc != CURLM_OK) {
            why = QString::fromUtf8(curl_multi_strerror(mc));
            break;
        }
        // A finished transfer leaves before the cancel and stall checks. It is judged after the
        // loop, where a set cancel flag still wins.
        if (!stillRunning)
            break;
        if (cancel.load()) {
            end = Outcome::Cancelled;
            break;
        }
        // Counts from the last body byte, or from the start when none has arrived. With 60
        // seconds, a server that goes silent ends as Stalled 60 s after its last data.
        if (stallSeconds > 0 && Clock::now() - lastByte > stall) {
            end = Outcome::Stalled;
            why = QStringLiteral("No data arrived for %1 seconds.").arg(stallSeconds);
            break;
        }
        // Waits up to 50 ms for socket activity; curl_multi_wakeup from cancel ends the wait
        // early.
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    // Only a transfer that curl finished without a cancel request reads its completion message for
    // the result code.
    if (!stillRunning && !cancel.load()) {
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE)
                continue;
            const CURLcode rc = m->data.result;
            long code = 0;
            // With FAILONERROR a status of 400 or more ends as CURLE_HTTP_RETURNED_ERROR; the
            // status is kept for httpStatus and for the message.
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
            std::lock_guard<std::mutex> g(lock);
            status = code;
            if (rc == CURLE_OK) {
                end = Outcome::Done;
                // Sends a final progress event when the last chunks were throttled, so the owner
                // sees the full count.
                if (posted != received && received > 0)
                    postProgress(this, contentLength(easy));
            } else if (rc == CURLE_HTTP_RETURNED_ERROR) {
                why = QStringLiteral("The server answered with status %1.").arg(code);
            } else {
                why = QString::fromUtf8(curl_easy_strerror(rc));
            }
        }
    } else if (cancel.load()) {
        // A cancel seen after a multi error also turns Failed into Cancelled; a stall keeps
        // Stalled.
        end = Outcome::Cancelled;
    }
    if (file) {
        // Closing flushes buffered data, so the close can still fail; that failure changes only a
        // transfer that otherwise succeeded.
        if (std::fclose(file) != 0 && end == Outcome::Done) {
            end = Outcome::Failed;
            why = QStringLiteral("The page could not be stored.");
        }
        file = nullptr;
    }
    QString pageText;
    // The page is decoded here, off the owner's thread.
    if (end == Outcome::Done)
        pageText = ReadTextFile(localFile);
    {
        std::lock_guard<std::mutex> g(lock);
        outcome = end;
        error = why;
        bytes = received;
        text = std::move(pageText);
    }
    // Cleared before the final post, so busy() is already false when the events arrive and a
    // handler may call start again.
    running.store(false);

    // Done is followed by Disconnected, Stalled is reported as Cancelled, and any other outcome
    // reports Disconnected alone; finished always comes last.
    post([end, localFile](FetchClient* o) {
        FetchEvent e;
        switch (end) {
        case Outcome::Done:
            e.type = FetchEventType::Done;
            e.text = localFile;
            emit o->event(e);
            e = FetchEvent{};
            e.type = FetchEventType::Disconnected;
            emit o->event(e);
            break;
        case Outcome::Cancelled:
        case Outcome::Stalled:
            e.type = FetchEventType::Cancelled;
            emit o->event(e);
            break;
        default:
            e.type = FetchEventType::Disconnected;
            emit o->event(e);
            break;
        }
        emit o->finished();
    });
}

FetchClient::FetchClient(QObject* parent) : QObject(parent), d(std::make_shared<Impl>())
{
    d->owner = this;
}

FetchClient::~FetchClient()
{
    {
        std::lock_guard<std::mutex> g(d->postLock);
        d->owner = nullptr;
    }
    // cancel wakes the worker, and join waits for run to return; run's last post finds owner null
    // and is dropped.
    cancel();
    if (d->worker.joinable())
        d->worker.join();
    d->releaseHandles();
}

bool FetchClient::start(const QString& address, const QString& localFile, const FetchClientSettings& s)
{
    if (d->running.load())
        return false;
    // A thread that has ended must still be joined before a new one is assigned to worker, or
    // std::thread would terminate the program.
    if (d->worker.joinable())
        d->worker.join();
    d->releaseHandles();
    curlclient::initOnce();

    d->cancel.store(false);
    {
        std::lock_guard<std::mutex> g(d->lock);
        d->outcome = Outcome::Running;
        d->error.clear();
        d->status = 0;
        d->bytes = 0;
        d->text.clear();
    }
    // Early failures still report asynchronously, with Disconnected then finished, and return
    // true, so callers see the same order as for a failed transfer.
    auto failNow = [this](const QString& why) {
        {
            std::lock_guard<std::mutex> g(d->lock);
            d->outcome = Outcome::Failed;
            d->error = why;
        }
        d->post([](FetchClient* o) {
            FetchEvent e;
            e.type = FetchEventType::Disconnected;
            emit o->event(e);
            emit o->finished();
        });
        return true;
    };

    // Opened and truncated first, so a file that cannot be written fails the start before any
    // handle is made.
    d->file = std::fopen(QFile::encodeName(localFile).constData(), "wb");
    if (!d->file)
        return failNow(QStringLiteral("The page could not be stored in %1.").arg(localFile));
    // A host of only blanks counts as not set.
    if (s.useProxy && s.proxyHost.trimmed().isEmpty()) {
        std::fclose(d->file);
        d->file = nullptr;
        return failNow(QStringLiteral("The proxy is switched on but no proxy server is set."));
    }

    d->multi = curl_multi_init();
    d->easy = curl_easy_init();
    CURL* e = d->easy;
    // libcurl copies string options, so these local buffers may go when start returns.
    const QByteArray url = address.trimmed().toUtf8();
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    // Only http and https are allowed, also for redirects, so a redirect cannot switch to another
    // scheme.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    // HTTP error statuses fail the transfer instead of storing the error page.
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    // Keeps curl from using signals, which matters on a thread other than the main one.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A cancelled transfer does not wait for a host name lookup that hangs.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, d.get());
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &onConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, d.get());
    // An empty proxy text also keeps curl from taking one from the environment.
    const QByteArray proxy = s.useProxy ? s.proxyHost.trimmed().toUtf8() : QByteArray("");
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());
    if (s.useProxy) {
        curl_easy_setopt(e, CURLOPT_PROXYPORT, long(s.proxyPort));
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        // An empty no-proxy list sends every host through the proxy.
        curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    }
    if (s.userAgent.isEmpty()) {
        // The "User-Agent;" form sends the header with an empty value instead of curl's default
        // agent.
        d->headers = curl_slist_append(d->headers, "User-Agent;");
    } else {
        const QByteArray agent = s.userAgent.toUtf8();
        curl_easy_setopt(e, CURLOPT_USERAGENT, agent.constData());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, d->headers);
    if (!s.extraCaFile.isEmpty()) {
        // The system store and the extra file together, as one bundle.
        char* systemBundle = nullptr;
        // Gives curl's default bundle path, or null when it has none.
        curl_easy_getinfo(e, CURLINFO_CAINFO, &systemBundle);
        d->caBlob = systemBundle ? readAll(QFile::decodeName(systemBundle)) : QByteArray();
        // The newline keeps the two PEM files from running together.
        d->caBlob += '\n';
        d->caBlob += readAll(s.extraCaFile);
        curl_blob blob{d->caBlob.data(), size_t(d->caBlob.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_multi_add_handle(d->multi, e);

    d->running.store(true);
    // This copy keeps Impl alive for the thread's whole run.
    std::shared_ptr<Impl> impl = d;
    const double stall = s.stallSeconds;
    d->worker = std::thread([impl, stall, localFile] { impl->run(stall, localFile); });
    return true;
}

void FetchClient::cancel()
{
    d->cancel.store(true);
    // Wakes curl_multi_poll only while a transfer runs; otherwise the flag alone is enough, and
    // start clears it.
    if (d->multi && d->running.load())
        curl_multi_wakeup(d->multi);
}

bool FetchClient::busy() const
{
    return d->running.load();
}

FetchClient::Outcome FetchClient::outcome() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->outcome;
}

QString FetchClient::error() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->error;
}

long FetchClient::httpStatus() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->status;
}

qint64 FetchClient::bytesRead() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->bytes;
}

QString FetchClient::takeText()
{
    std::lock_guard<std::mutex> g(d->lock);
    // The exchange leaves the text empty, so a second call returns an empty string.
    return std::exchange(d->text, QString());
}

} // namespace gw
