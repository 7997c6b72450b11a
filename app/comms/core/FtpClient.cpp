/*
 * Runs FTP operations through one libcurl easy handle attached to a multi handle, which keeps the
 * connection open between calls. Each public operation checks its input and builds an FtpOp whose
 * URL comes from the host, port, current directory and file name. It hands the op to run, which
 * drives perform on a worker thread while a nested event loop keeps the caller responsive. Renames
 * and deletes travel as post-quote commands after the directory request. cancel sets the op's flag
 * and wakes the worker's poll, and codeFor turns the curl result and the last reply into a code of
 * the table.
 */
#include "FtpClient.h"

#include "core/CurlClientSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace gw {

enum class FtpOpKind { Connect, ChangeDir, Store, Remove, Cleanup, Disconnect };

// Shared by the calling thread and the worker. The loop in perform and the progress callback both
// read cancel. lock guards multi, so a cancel never wakes a multi handle that perform has already
// let go.
struct FtpOp {
    FtpOpKind kind = FtpOpKind::Connect;
    QByteArray url;
    QList<QByteArray> postQuote;
    QFile* file = nullptr;
    qint64 size = 0;
    std::atomic<bool> cancel{false};
    std::mutex lock;
    CURLM* multi = nullptr; // set while the transfer runs, for a wake-up on cancel
    std::function<void(int)> report;
    int lastPercent = -1;
    std::chrono::steady_clock::time_point lastReport;
    // Set by onRead, so a failed local read, which curl also ends as an aborted callback, is not
    // taken for a user cancel.
    bool readFailed = false;
    CURLcode rc = CURLE_OK;
    long reply = 0;
};

namespace {

using curlclient::hasControl;
using curlclient::portOf;

// Fills curl's buffer with at most size * count bytes from the open file. Returning 0 at end of
// file ends the upload, and a negative read aborts it.
size_t onRead(char* buffer, size_t size, size_t count, void* user)
{
    auto& op = *static_cast<FtpOp*>(user);
    const qint64 n = op.file->read(buffer, static_cast<qint64>(size * count));
    if (n < 0) {
        op.readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(n);
}

// Any non-zero return makes curl abort the transfer, which is how a cancel also stops work inside
// curl_multi_perform.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    auto& op = *static_cast<FtpOp*>(user);
    if (op.cancel.load())
        return 1;
    if (op.kind == FtpOpKind::Store && op.size > 0 && ultotal > 0) {
        // For example, 512 of 2048 bytes sent gives 25, and the min holds the value at 100 should
        // ulnow pass ultotal.
        const int percent = static_cast<int>(std::min<curl_off_t>(100, ulnow * 100 / ultotal));
        // At most one report in 20 ms (and always 100): the receiver repaints for each.
        const auto now = std::chrono::steady_clock::now();
        if (percent != op.lastPercent && (percent == 100 || now - op.lastReport >= std::chrono::milliseconds(20))) {
            op.lastPercent = percent;
            op.lastReport = now;
            if (op.report)
                op.report(percent);
        }
    }
    return 0;
}

// The code of a failed operation: what curl says, refined by the server's last reply.
int codeFor(const FtpOp& op)
{
    const long r = op.reply;
    switch (op.rc) {
    case CURLE_OK: return ftpcode::Ok;
    case CURLE_ABORTED_BY_CALLBACK: return op.readFailed ? ftpcode::ReadLocal : ftpcode::Cancelled;
    case CURLE_READ_ERROR: return ftpcode::ReadLocal;
    case CURLE_COULDNT_RESOLVE_HOST: return ftpcode::InvalidHost;
    case CURLE_COULDNT_CONNECT: return ftpcode::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT: return ftpcode::TimedOut;
    case CURLE_OUT_OF_MEMORY: return ftpcode::Memory;
    case CURLE_FAILED_INIT: return ftpcode::NetworkInit;
    case CURLE_URL_MALFORMAT:
    case CURLE_BAD_FUNCTION_ARGUMENT: return ftpcode::InvalidParameter;
    case CURLE_LOGIN_DENIED: return ftpcode::LoginFailed;
    case CURLE_USE_SSL_FAILED: return ftpcode::NotSupported;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return ftpcode::ConnectFailed;
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT: return ftpcode::OpenDataConnection;
    case CURLE_PARTIAL_FILE: return ftpcode::Closed;
    case CURLE_SEND_ERROR: return ftpcode::WriteFailed;
    case CURLE_RECV_ERROR: return ftpcode::ReadFailed;
    case CURLE_GOT_NOTHING: return ftpcode::Closed;
    default: break;
    }
    // Curl results not listed above, such as a failed quote command, fall through to the server's
    // last reply. A 550 after a Remove gives AccessFile; after any other kind it gives
    // FileUnavailable.
    if (r == 421)
        return ftpcode::NotReady;
    if (r == 530)
        return ftpcode::LoginFailed;
    if (r == 532)
        return 25750;
    if (r == 452)
        return ftpcode::NoStorage;
    if (r == 552)
        return ftpcode::StorageExceeded;
    if (r == 553)
        return ftpcode::InvalidFileName;
    if (r == 502 || r == 504)
        return ftpcode::NotImplemented;
    if (r == 425 || r == 426)
        return ftpcode::OpenDataConnection;
    if (r == 550 || r == 450)
        return op.kind == FtpOpKind::Remove ? ftpcode::AccessFile : ftpcode::FileUnavailable;
    if (op.rc == CURLE_REMOTE_ACCESS_DENIED)
        return ftpcode::FileUnavailable;
    if (op.rc == CURLE_WEIRD_SERVER_REPLY)
        return ftpcode::UnexpectedReply;
    return ftpcode::ServerProblem;
}

// Runs one operation to its end on the easy handle and blocks meanwhile; run calls it on the
// worker thread, or directly when no event loop can wait.
void perform(FtpOp& op, CURL* easy, CURLM* multi)
{
    if (op.kind == FtpOpKind::Disconnect) {
        // Closing the kept connection sends QUIT and waits for the answer: off the caller's thread.
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
        return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, op.url.constData());
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &op);
    curl_slist* post = nullptr;
    for (const QByteArray& q : op.postQuote)
        post = curl_slist_append(post, q.constData());
    curl_easy_setopt(easy, CURLOPT_POSTQUOTE, post);
    // Store uploads a body. Every other kind asks for none, so only the login, the directory of
    // the URL and the post-quote commands are sent.
    if (op.kind == FtpOpKind::Store) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, &op);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(op.size));
    } else {
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    }

    // op.multi is published under the lock only after the handle is added, so cancel's wake-up
    // always meets a live multi handle.
    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard<std::mutex> guard(op.lock);
        op.multi = multi;
    }
    bool done = false;
    while (!done) {
        // Checked before each step, so a cancel that arrives between polls stops the loop here.
        if (op.cancel.load()) {
            op.rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            op.rc = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg == CURLMSG_DONE) {
                op.rc = m->data.result;
                done = true;
            }
        }
        // If no transfers remain and no done message came, the loop still ends and keeps rc as it
        // was.
        if (!done && running == 0)
            done = true;
        // Waits up to 100 ms for socket activity; curl_multi_wakeup from cancel ends the wait
        // early.
        if (!done)
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    {
        std::lock_guard<std::mutex> guard(op.lock);
        op.multi = nullptr;
    }
    // A cancel overrides whatever result curl gave, except when the abort came from a failed local
    // read.
    if (op.cancel.load() && !op.readFailed)
        op.rc = CURLE_ABORTED_BY_CALLBACK;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &op.reply);
    curl_multi_remove_handle(multi, easy);
    // Clears the pointers into this op and its command list, because the handle outlives both and
    // the next operation reuses it.
    curl_easy_setopt(easy, CURLOPT_POSTQUOTE, nullptr);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    curl_slist_free_all(post);
}

// Percent-encodes every reserved character, slashes included, so a segment or file name cannot add
// path levels to the URL.
QByteArray encoded(const QString& segment)
{
    return QUrl::toPercentEncoding(segment);
}

} // namespace

FtpPath parseFtpDirectory(const QString& text)
{
    FtpPath p;
    QString t = text.trimmed();
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    p.absolute = t.startsWith(QLatin1Char('/'));
    for (const QString& s : t.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (s != QLatin1String("."))
            p.segments << s;
    return p;
}

QString FtpClient::temporaryName(const QString& remoteName, const QString& tag)
{
    // For example, "a.jpg" with tag "k3z" gives ".a.jpg.k3z.part".
    return QStringLiteral(".") + remoteName + QLatin1Char('.') + tag + QStringLiteral(".part");
}

FtpClient::FtpClient(QObject* parent) : QObject(parent) {}

FtpClient::~FtpClient()
{
    // Frees the handles still held, on the destroying thread; disconnectFromHost leaves easy_
    // null, so nothing is freed twice.
    cancel();
    if (easy_) {
        // Closing the cached connection sends QUIT (unless the last operation broke it).
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
        curl_easy_cleanup(static_cast<CURL*>(easy_));
    }
}

QByteArray FtpClient::urlFor(const QString& fileName) const
{
    const QString host = settings_.host.trimmed();
    const QString hostPart = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    QByteArray url = "ftp://" + QUrl::toPercentEncoding(hostPart, "[]:") + ":"
        + QByteArray::number(portOf(settings_.port).value_or(0)) + "/";
    // A leading %2F makes curl start the path at the server's root instead of the login directory.
    if (dir_.absolute)
        url += "%2F";
    for (const QString& s : dir_.segments)
        url += encoded(s) + "/";
    return url + encoded(fileName);
}

int FtpClient::fail(int code)
{
    emit error(code);
    return code;
}

int FtpClient::run(const std::shared_ptr<FtpOp>& op, bool reportFailure)
{
    // Refuses a second operation started from the nested event loop while one is running.
    if (busy_)
        return reportFailure ? fail(ftpcode::Blocking) : ftpcode::Blocking;
    busy_ = true;
    // op_ lets cancel reach the running operation.
    op_ = op;
    CURL* easy = static_cast<CURL*>(easy_);
    CURLM* multi = static_cast<CURLM*>(multi_);
    // With an application and on this object's own thread, the work goes to a worker thread while
    // a local event loop runs until the worker posts quit.
    if (QCoreApplication::instance() && thread() == QThread::currentThread()) {
        QPointer<FtpClient> self(this);
        // Progress is posted to this object's thread, and the QPointer drops posts that arrive
        // after the client is gone.
        op->report = [self](int percent) {
            QMetaObject::invokeMethod(
                self, [self, percent] {
                    if (self)
                        emit self->progress(percent);
                },
                Qt::QueuedConnection);
        };
        QEventLoop loop;
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            perform(*op, easy, multi);
            finished = true;
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        // Skips the nested loop when the worker has already finished.
        if (!finished.load())
            loop.exec();
        worker.join();
        // Progress posted by the worker arrives before the operation is reported over.
        QCoreApplication::sendPostedEvents(this);
    } else {
        // Otherwise perform runs on the calling thread, and progress is emitted straight from
        // curl's callback.
        op->report = [this](int percent) { emit progress(percent); };
        perform(*op, easy, multi);
    }
    busy_ = false;
    op_.reset();
    // Recorded for every operation, so after a failed store it holds the reply of the last
    // clean-up step.
    lastReply_ = static_cast<int>(op->reply);
    const int code = codeFor(*op);
    // A success is never reported through error(); a failure is reported only when reportFailure
    // is set.
    return code == ftpcode::Ok || !reportFailure ? code : fail(code);
}

int FtpClient::connectToHost(const FtpSettings& settings)
{
    if (busy_)
        return fail(ftpcode::Blocking);
    // Reconnecting drops the old connection first.
    if (connected_)
        disconnectFromHost();
    settings_ = settings;
    dir_ = FtpPath();
    const QString host = settings.host.trimmed();
    // A slash or @ in the host would change the URL's path or user part, so such hosts are
    // refused.
    if (host.isEmpty() || hasControl(host) || host.contains(QLatin1Char('/')) || host.contains(QLatin1Char('@')))
        return fail(ftpcode::InvalidHost);
    if (!portOf(settings.port) || hasControl(settings.userName) || hasControl(settings.password))
        return fail(ftpcode::InvalidParameter);
    curlclient::initOnce();
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        return fail(ftpcode::NetworkInit);
    }
    easy_ = easy;
    multi_ = multi;
    // Clamped to at least 1 ms. The second-based options round up and never go below 1: 60000
    // gives 60, and 1500 gives 2.
    const long timeoutMs = std::max(1, settings.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERNAME, settings.userName.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, settings.password.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, (timeoutMs + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, timeoutMs);
    // A transfer that moves nothing for the time-out counts as a lost connection.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeoutMs + 999) / 1000));
    // Sends one CWD to the whole path instead of one per segment.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    // "-" asks curl for active mode on its default local address.
    if (!settings.passive)
        curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
    if (settings.secure) {
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
        if (!settings.caFile.isEmpty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.toLocal8Bit().constData());
    }
    // Connect carries no file, so logging in and reaching the login directory make up the whole
    // operation.
    auto op = std::make_shared<FtpOp>();
    op->kind = FtpOpKind::Connect;
    op->url = urlFor(QString());
    const int code = run(op);
    // On failure the handles stay allocated; disconnectFromHost and the destructor free them,
    // since both test easy_ rather than connected_.
    connected_ = code == ftpcode::Ok;
    return code;
}

int FtpClient::changeDirectory(const QString& dir)
{
    if (!connected_)
        return fail(ftpcode::NotReady);
    const FtpPath wanted = parseFtpDirectory(dir);
    for (const QString& s : wanted.segments)
        if (hasControl(s))
            return fail(ftpcode::InvalidParameter);
    const FtpPath previous = dir_;
    // Set before run because urlFor reads dir_. It is put back when the change fails, so later
    // names stay in the last directory that worked.
    dir_ = wanted;
    // The login directory needs no request and returns Ok straight away.
    if (dir_.isLoginDirectory())
        return ftpcode::Ok;
    auto op = std::make_shared<FtpOp>();
    op->kind = FtpOpKind::ChangeDir;
    op->url = urlFor(QString());
    const int code = run(op);
    if (code != ftpcode::Ok)
        dir_ = previous;
    return code;
}

int FtpClient::store(const QString& localPath, const QString& remoteName)
{
    if (!connected_)
        return fail(ftpcode::NotReady);
    const QString name = remoteName.trimmed();
    // Names that would reach another directory, and the names . and .., are refused before any
    // network use.
    if (name.isEmpty() || hasControl(name) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name == QLatin1String(".."))
        return fail(ftpcode::InvalidFileName);
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(ftpcode::OpenLocal);
    // A random 64-bit number in base 36 keeps the temporary names of repeated uploads of one name
    // apart.
    const QString tag = QString::number(QRandomGenerator::global()->generate64(), 36);
    const QString temp = temporaryName(name, tag);
    auto op = std::make_shared<FtpOp>();
    op->kind = FtpOpKind::Store;
    op->url = urlFor(temp);
    // The op holds a pointer to this stack QFile, which lives until run returns after perform has
    // finished.
    op->file = &file;
    op->size = file.size();
    // The renames run after the upload on the same connection; if either is refused, curl ends
    // with CURLE_QUOTE_ERROR.
    op->postQuote = {"RNFR " + temp.toUtf8(), "RNTO " + name.toUtf8()};
    const int code = run(op, false);
    // onProgress reports only for a non-empty file, so an empty upload gets its 100 here.
    if (code == ftpcode::Ok && op->size == 0)
        emit progress(100);
    if (code == ftpcode::Ok)
        return code;
    // Some servers refuse to rename onto an existing file: replace it, then rename again.
    if (op->rc == CURLE_QUOTE_ERROR) {
        auto again = std::make_shared<FtpOp>();
        again->kind = FtpOpKind::Cleanup;
        again->url = urlFor(QString());
        // A leading * lets curl go on when that DELE fails, so the renames are still tried when no
        // old file exists.
        again->postQuote = {"*DELE " + name.toUtf8(), "RNFR " + temp.toUtf8(), "RNTO " + name.toUtf8()};
        if (run(again, false) == ftpcode::Ok)
            return ftpcode::Ok;
    }
    // What was sent stays under the temporary name only; take it away when the server lets us.
    auto cleanup = std::make_shared<FtpOp>();
    cleanup->kind = FtpOpKind::Cleanup;
    cleanup->url = urlFor(QString());
    // Its own result is ignored, and the first failure's code is what gets reported.
    cleanup->postQuote = {"*DELE " + temp.toUtf8()};
    run(cleanup, false);
    return fail(code);
}

int FtpClient::remove(const QString& remoteName)
{
    if (!connected_)
        return fail(ftpcode::NotReady);
    const QString name = remoteName.trimmed();
    if (name.isEmpty() || hasControl(name) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return fail(ftpcode::InvalidFileName);
    auto op = std::make_shared<FtpOp>();
    op->kind = FtpOpKind::Remove;
    op->url = urlFor(QString());
    // DELE goes as a post-quote command after the current directory is reached.
    op->postQuote = {"DELE " + name.toUtf8()};
    return run(op);
}

void FtpClient::disconnectFromHost()
{
    // Does nothing while an operation runs or when no handles exist.
    if (busy_ || !easy_)
        return;
    auto op = std::make_shared<FtpOp>();
    op->kind = FtpOpKind::Disconnect;
    // The Disconnect op frees both handles inside perform, so here the pointers are only cleared.
    run(op, false);
    easy_ = nullptr;
    multi_ = nullptr;
    connected_ = false;
    dir_ = FtpPath();
}

void FtpClient::cancel()
{
    // The copy keeps the op alive even if run releases op_ meanwhile.
    auto op = op_;
    if (!op)
        return;
    op->cancel = true;
    // Paired with perform's lock, so multi here is either still valid or already null.
    std::lock_guard<std::mutex> guard(op->lock);
    if (op->multi)
        curl_multi_wakeup(op->multi);
}

} // namespace gw
