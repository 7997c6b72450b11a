/*
 * Runs one SMTP exchange per SmtpJob through a libcurl easy handle driven by a multi handle. It
 * runs either on the worker thread that start() makes or directly in the caller's thread when no
 * event loop can deliver queued calls. curl's verbose log is the code's only view of the wire:
 * onDebug reads outgoing command lines to learn which command is pending and feeds incoming lines
 * to an SmtpReplyReader, while onRead hands over the message pieces in order; both move the job's
 * stage on through reach(). runJob first refuses unusable settings, then loops on
 * curl_multi_perform until curl finishes, the job is aborted or a reply line cannot be read, and
 * maps the outcome to a code of SmtpCodes.h. abort() may run on another thread, so it only sets
 * the atomic flag and wakes the multi handle under multiLock.
 */
#include "SmtpClient.h"

#include "core/CurlClientSupport.h"

#include "SmtpReply.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <functional>
#include <mutex>

namespace gw {

// Shared through a shared_ptr by the owning SmtpClient and the worker, so it lives until both are
// done with it. While the exchange runs, abort and multi (the latter guarded by multiLock) are the
// members another thread touches.
struct SmtpJob {
    SmtpSettings settings;
    SmtpMessage message;
    bool test = false;
    std::atomic<bool> abort{false};
    std::mutex multiLock;
    CURLM* multi = nullptr;
    std::function<void(SmtpStage, int)> report;

    // Exchange state, touched by curl's callbacks on the worker only.
    SmtpStage stage = SmtpStage::Connecting;
    // The command whose reply comes next. It is stored with a refusal so codeForReply can tell,
    // say, a 501 to RCPT TO from a 501 to EHLO.
    SmtpCommand command = SmtpCommand::Greeting;
    // Starts at -1 so the pre-increment in noteCommandSent reports the first RCPT TO as index 0.
    int recipient = -1;
    // Starts at -1 so the first onRead call steps to piece 0 and reports it. offset is the byte
    // position inside the current piece.
    int piece = -1;
    qsizetype offset = 0;
    // Keeps EndOfMessage from being reported twice if curl calls onRead again after it returned 0.
    bool ended = false;
    SmtpReplyReader replies;
    // The last refusal (4xx/5xx) and the command it answered; a QUIT after it changes nothing.
    int refusalCode = 0;
    QByteArray refusalLine;
    SmtpCommand refusedCommand = SmtpCommand::Greeting;

    // Records the stage even when no report callback is set, because runJob reads job.stage for
    // the result.
    void reach(SmtpStage s, int index = 0)
    {
        stage = s;
        if (report)
            report(s, index);
    }
};

namespace {

using curlclient::portOf;

// What the client sent, read from the command line curl logs.
void noteCommandSent(SmtpJob& job, QByteArrayView line)
{
    // Upper-casing makes the prefix tests ignore case. A line that matches no prefix, such as
    // NOOP, leaves command as it was.
    const QByteArray upper = line.toByteArray().toUpper();
    if (upper.startsWith("EHLO") || upper.startsWith("HELO")) {
        job.command = SmtpCommand::Ehlo;
    } else if (upper.startsWith("STARTTLS")) {
        job.command = SmtpCommand::StartTls;
    } else if (upper.startsWith("AUTH")) {
        job.command = SmtpCommand::Auth;
    } else if (upper.startsWith("MAIL FROM")) {
        job.command = SmtpCommand::MailFrom;
        // MAIL FROM is the first command after greeting, EHLO, TLS and login, so Connected is
        // reported only now, just before Sender.
        job.reach(SmtpStage::Connected);
        job.reach(SmtpStage::Sender);
    } else if (upper.startsWith("RCPT TO")) {
        job.command = SmtpCommand::RcptTo;
        job.reach(SmtpStage::Recipient, ++job.recipient);
    } else if (upper.startsWith("DATA")) {
        job.command = SmtpCommand::Data;
    } else if (upper.startsWith("QUIT")) {
        job.command = SmtpCommand::Quit;
        job.reach(SmtpStage::Disconnecting);
    }
}

// curl hands over bytes with an explicit size and no terminator, and it expects 0 back. HEADER_OUT
// carries the commands sent and HEADER_IN the server's reply lines.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto& job = *static_cast<SmtpJob*>(user);
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    if (type == CURLINFO_HEADER_OUT)
        noteCommandSent(job, bytes);
    else if (type == CURLINFO_HEADER_IN) {
        // A refusal is recorded only when feed raised the reply count, so the same last reply is
        // never taken a second time for later input.
        const int before = job.replies.count();
        job.replies.feed(bytes);
        // A refusal that answers QUIT is skipped, so the refusal that ended the exchange stays the
        // one reported.
        if (job.replies.count() != before && job.replies.lastCode() >= 400 && job.command != SmtpCommand::Quit) {
            job.refusalCode = job.replies.lastCode();
            job.refusalLine = job.replies.lastLine();
            job.refusedCommand = job.command;
        }
    }
    return 0;
}

// Each call copies at most room bytes from the current piece and returns how many it copied. When
// a piece is used up, it steps to the next piece and reports it as Data with its index; returning
// 0 ends the body. Example: pieces of 10 and 4 bytes with room 8 give returns of 8, 2, 4 and then
// 0, with Data 0 and Data 1 reported before the first and third.
size_t onRead(char* buffer, size_t size, size_t count, void* user)
{
    auto& job = *static_cast<SmtpJob*>(user);
    const size_t room = size * count;
    const auto& pieces = job.message.pieces;
    while (job.piece < pieces.size()) {
        // An empty piece is still reported as Data, then skipped on the next pass of the loop.
        if (job.piece >= 0 && job.offset < pieces[job.piece].size()) {
            const QByteArray& p = pieces[job.piece];
            const size_t n = std::min(room, static_cast<size_t>(p.size() - job.offset));
            memcpy(buffer, p.constData() + job.offset, n);
            job.offset += static_cast<qsizetype>(n);
            return n;
        }
        ++job.piece;
        job.offset = 0;
        if (job.piece < pieces.size()) {
            job.command = SmtpCommand::EndOfData; // the next answer is the one to the data
            job.reach(SmtpStage::Data, static_cast<int>(job.piece));
        }
    }
    // With no pieces at all, the first call comes straight here and reports EndOfMessage.
    if (!job.ended) {
        job.ended = true;
        job.reach(SmtpStage::EndOfMessage);
    }
    return 0;
}

// Claims every byte so curl does not treat the write as a failure.
size_t onWrite(char*, size_t size, size_t count, void*)
{
    return size * count; // a command's answer text is not wanted
}

// A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, so an abort also ends a
// transfer that is in progress.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<SmtpJob*>(user)->abort.load() ? 1 : 0;
}

// Clear transport outcomes come first. Only after them does a recorded server refusal decide the
// code, and the remaining curl codes are read in the light of the replies seen. Example:
// CURLE_LOGIN_DENIED after a 535 to AUTH gives codeForReply(535, Auth), which is
// TransactionFailed.
int codeForCurl(CURLcode rc, const SmtpJob& job)
{
    switch (rc) {
    case CURLE_OK:
        return smtpcode::Ok;
    case CURLE_ABORTED_BY_CALLBACK:
        return smtpcode::Cancelled;
    case CURLE_OPERATION_TIMEDOUT:
        return smtpcode::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
        return smtpcode::InvalidHost;
    case CURLE_COULDNT_CONNECT:
        return smtpcode::ConnectFailed;
    case CURLE_OUT_OF_MEMORY:
        return smtpcode::Memory;
    case CURLE_FAILED_INIT:
        return smtpcode::NetworkInit;
    case CURLE_URL_MALFORMAT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return smtpcode::InvalidParameter;
    default:
        break;
    }
    // A refusal by the server names the refused command.
    if (job.refusalCode >= 400)
        return codeForReply(job.refusalCode, job.refusedCommand);
    switch (rc) {
    case CURLE_USE_SSL_FAILED:
        return smtpcode::NoExtendedCommands;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return smtpcode::ConnectFailed;
    case CURLE_LOGIN_DENIED:
        return smtpcode::TransactionFailed;
    case CURLE_SEND_ERROR:
        return smtpcode::WriteFailed;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        // No reply read while still connecting means the server closed before its greeting, so the
        // result is Closed rather than ReadFailed.
        return job.replies.lastCode() == 0 && job.stage == SmtpStage::Connecting
            ? smtpcode::Closed
            : smtpcode::ReadFailed;
    case CURLE_WEIRD_SERVER_REPLY:
        // A bad line or no reply at all gives InvalidResponse; a well-formed reply that curl did
        // not expect gives UnexpectedReply.
        return job.replies.malformed() || job.replies.lastCode() == 0 ? smtpcode::InvalidResponse
                                                                    : smtpcode::UnexpectedReply;
    default:
        return smtpcode::UnexpectedReply;
    }
}

SmtpResult failure(int code, SmtpStage stage)
{
    SmtpResult r;
    r.code = code;
    r.stage = stage;
    return r;
}

// Checks what curl would otherwise take apart: a refused setting never opens a connection.
std::optional<SmtpResult> refuse(const SmtpJob& job)
{
    const SmtpSettings& s = job.settings;
    // The host must not be blank and must carry no '/' or '@', which curl would read as a path or
    // a user part of the URL built in runJob.
    if (s.host.trimmed().isEmpty() || curlclient::hasControl(s.host)
        || s.host.trimmed().contains(QLatin1Char('/')) || s.host.trimmed().contains(QLatin1Char('@')))
        return failure(smtpcode::InvalidHost, SmtpStage::Connecting);
    // runJob later dereferences portOf without a check, relying on this test having passed.
    if (!portOf(s.port))
        return failure(smtpcode::InvalidParameter, SmtpStage::Connecting);
    if (curlclient::hasControl(s.userName) || curlclient::hasControl(s.password))
        return failure(smtpcode::InvalidParameter, SmtpStage::Connecting);
    // A connection test sends no envelope, so the address checks are skipped.
    if (job.test)
        return std::nullopt;
    if (job.message.sender.trimmed().isEmpty())
        return failure(smtpcode::NoReturnAddress, SmtpStage::Connecting);
    if (curlclient::hasControl(job.message.sender))
        return failure(smtpcode::InvalidAddress, SmtpStage::Connecting);
    // Blank recipients are ignored, just as runJob leaves them out of the RCPT list. A control
    // character in any recipient refuses the whole send.
    int valid = 0;
    for (const QString& r : job.message.recipients) {
        if (curlclient::hasControl(r))
            return failure(smtpcode::InvalidAddress, SmtpStage::Connecting);
        if (!r.trimmed().isEmpty())
            ++valid;
    }
    if (valid == 0)
        return failure(smtpcode::NoRecipients, SmtpStage::Connecting);
    return std::nullopt;
}

QByteArray angle(const QString& address)
{
    const QString a = address.trimmed();
    if (a.startsWith(QLatin1Char('<')) && a.endsWith(QLatin1Char('>')))
        return a.toUtf8();
    return "<" + a.toUtf8() + ">";
}

// Blocks in the calling thread until the exchange ends. The result's stage is the last stage
// reached, and Done is added only on success.
SmtpResult runJob(SmtpJob& job)
{
    if (auto refused = refuse(job))
        return *refused;
    curlclient::initOnce();
    // Reported only after refuse() passes, so refused settings produce no progress at all.
    job.reach(SmtpStage::Connecting);

    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    // If either handle cannot be made, the one that was made is released and nothing connects.
    if (!easy || !multi) {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        return failure(smtpcode::NetworkInit, SmtpStage::Connecting);
    }

    const SmtpSettings& s = job.settings;
    const QString host = s.host.trimmed();
    const QString hostPart = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    const QByteArray url = (s.security == SmtpSecurity::Smtps ? QByteArray("smtps://") : QByteArray("smtp://"))
        + QUrl::toPercentEncoding(hostPart, "[]:") + ":" + QByteArray::number(*portOf(s.port));
    const QByteArray user = s.userName.toUtf8();
    const QByteArray pass = s.password.toUtf8();
    const QByteArray caFile = s.caFile.toLocal8Bit();
    const QByteArray from = angle(job.message.sender);
    curl_slist* rcpts = nullptr;
    for (const QString& r : job.message.recipients)
        if (!r.trimmed().isEmpty())
            rcpts = curl_slist_append(rcpts, angle(r.trimmed()).constData());

    // The timeout is at least 1 ms. The reply timeout is in whole seconds, rounded up: 1500 ms
    // gives 2 s and 60000 ms gives 60 s.
    const long timeoutMs = std::max(1, s.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    // NOSIGNAL is needed when curl runs on a worker thread. FORBID_REUSE makes cleanup close the
    // connection.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, (timeoutMs + 999) / 1000));
    // Must stay on: curl calls the debug callback only in verbose mode, and all command tracking
    // and reply reading depend on that callback.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &job);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onWrite);
    // Progress callbacks are off by default; turning them on lets onProgress check the abort flag.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &job);
    // With CURLUSESSL_ALL, a STARTTLS that cannot be done fails the exchange. That failure maps to
    // NoExtendedCommands unless a server refusal was recorded.
    if (s.security == SmtpSecurity::StartTls)
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, pass.constData());
    }
    if (job.test) {
        // NOOP is a command every server must know: the test ends after it.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "NOOP");
    } else {
        curl_easy_setopt(easy, CURLOPT_MAIL_FROM, from.constData());
        curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, rcpts);
        // UPLOAD makes curl take the DATA body from onRead.
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, &job);
    }

    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard<std::mutex> lock(job.multiLock);
        // Published under the lock only after the handle is added, and cleared under the same lock
        // before cleanup, so abort() wakes only a live multi handle.
        job.multi = multi;
    }
    CURLcode rc = CURLE_OK;
    bool done = false;
    bool invalid = false;
    while (!done) {
        if (job.abort.load()) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // curl waits on for a reply line it can read; a line that is no reply ends it here.
        if (job.replies.malformed()) {
            invalid = true;
            rc = CURLE_WEIRD_SERVER_REPLY;
            break;
        }
        int running = 0;
        // A failure of the multi interface itself becomes CURLE_FAILED_INIT, which maps to
        // NetworkInit.
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg == CURLMSG_DONE) {
                rc = m->data.result;
                done = true;
            }
        }
        // If curl stops running without a DONE message, rc stays CURLE_OK.
        if (!done && running == 0) {
            done = true;
        }
        // Waits up to 200 ms for socket activity; curl_multi_wakeup from abort() cuts the wait
        // short.
        if (!done)
            curl_multi_poll(multi, nullptr, 0, 200, nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(job.multiLock);
        job.multi = nullptr;
    }
    // An abort that arrives after curl has finished still turns the result into Cancelled.
    if (job.abort.load())
        rc = CURLE_ABORTED_BY_CALLBACK;

    SmtpResult result;
    result.code = invalid ? smtpcode::InvalidResponse : codeForCurl(rc, job);
    // A successful test reports Connected only here, because it sends no MAIL FROM to trigger that
    // stage.
    if (rc == CURLE_OK && job.test)
        job.reach(SmtpStage::Connected);
    if (rc == CURLE_OK && !job.test && job.stage != SmtpStage::Disconnecting)
        job.reach(SmtpStage::Disconnecting);
    // On a failure with a recorded refusal, the refused command's reply line is shown rather than
    // a later line.
    result.serverReply = QString::fromUtf8(job.refusalCode && result.code ? job.refusalLine : job.replies.lastLine());
    result.stage = job.stage;

    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy); // an open connection is closed here (QUIT unless aborted)
    curl_multi_cleanup(multi);
    curl_slist_free_all(rcpts);
    // Done is reached only after the handles are released, so stage is read again for the result.
    if (result.ok())
        job.reach(SmtpStage::Done);
    result.stage = job.stage;
    return result;
}

} // namespace

// Registration lets queued calls and signals carry these types across threads.
SmtpClient::SmtpClient(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<gw::SmtpResult>();
    qRegisterMetaType<gw::SmtpStage>();
}

SmtpClient::~SmtpClient()
{
    // Setting the flag ends the worker's loop within one poll round before the join. A queued
    // completion that arrives after destruction finds self null.
    abort();
    if (worker_.joinable())
        worker_.join();
}

bool SmtpClient::start(std::shared_ptr<SmtpJob> job)
{
    // A second exchange is refused while one runs. A finished worker that was not yet joined is
    // joined before the new one starts.
    if (running_.load())
        return false;
    if (worker_.joinable())
        worker_.join();
    running_ = true;
    // Kept so abort() can reach this job from the owner's thread.
    job_ = job;
    QPointer<SmtpClient> self(this);
    // Each stage is queued to the client's thread in the order reach() is called, so progress()
    // follows the exchange order and comes before finished().
    job->report = [self](SmtpStage stage, int index) {
        QMetaObject::invokeMethod(
            self, [self, stage, index] {
                if (self)
                    emit self->progress(stage, index);
            },
            Qt::QueuedConnection);
    };
    // The thread holds its own reference to the job, so the job outlives any later change to job_.
    worker_ = std::thread([self, job] {
        const SmtpResult result = runJob(*job);
        QMetaObject::invokeMethod(
            self, [self, result] {
                if (self)
                    self->onWorkerDone(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Runs in the client's thread from the worker's queued call. Joining here leaves no joinable
// thread behind for start().
void SmtpClient::onWorkerDone(const SmtpResult& result)
{
    if (worker_.joinable())
        worker_.join();
    last_ = result;
    // running_ is cleared before finished() is emitted, so a slot may start the next exchange.
    running_ = false;
    emit finished(result);
}

bool SmtpClient::send(const SmtpSettings& settings, const SmtpMessage& message)
{
    auto job = std::make_shared<SmtpJob>();
    job->settings = settings;
    job->message = message;
    return start(job);
}

bool SmtpClient::testConnection(const SmtpSettings& settings)
{
    auto job = std::make_shared<SmtpJob>();
    job->settings = settings;
    job->test = true;
    return start(job);
}

// Connects before testing running_. Because onWorkerDone is queued to this thread, it can only run
// inside loop.exec(), so the finish is never missed. With nothing running, last_ is returned as it
// is.
SmtpResult SmtpClient::waitFor()
{
    QEventLoop loop;
    const auto conn = connect(this, &SmtpClient::finished, &loop, &QEventLoop::quit);
    if (running_.load())
        loop.exec();
    disconnect(conn);
    return last_;
}

namespace {
// Without an event loop in this thread the exchange runs right here, reporting directly.
bool canWaitWithEvents(const QObject* owner)
{
    // Needs an application object and a call from the client's own thread, because the worker's
    // reports are queued to that thread.
    return QCoreApplication::instance() && owner->thread() == QThread::currentThread();
}
} // namespace

SmtpResult SmtpClient::sendAndWait(const SmtpSettings& settings, const SmtpMessage& message)
{
    // Refused with Blocking while an exchange runs, before any job is made.
    if (running_.load())
        return failure(smtpcode::Blocking, SmtpStage::Connecting);
    if (canWaitWithEvents(this)) {
        send(settings, message);
        return waitFor();
    }
    // The job lives on this stack and is not stored in job_. progress() and finished() are emitted
    // directly in this thread.
    SmtpJob job;
    job.settings = settings;
    job.message = message;
    job.report = [this](SmtpStage s, int i) { emit progress(s, i); };
    last_ = runJob(job);
    emit finished(last_);
    return last_;
}

SmtpResult SmtpClient::testAndWait(const SmtpSettings& settings)
{
    // Same two paths as sendAndWait, with a test job that carries no message.
    if (running_.load())
        return failure(smtpcode::Blocking, SmtpStage::Connecting);
    if (canWaitWithEvents(this)) {
        testConnection(settings);
        return waitFor();
    }
    SmtpJob job;
    job.settings = settings;
    job.test = true;
    job.report = [this](SmtpStage s, int i) { emit progress(s, i); };
    last_ = runJob(job);
    emit finished(last_);
    return last_;
}

void SmtpClient::abort()
{
    // The copy keeps the job alive through the wakeup. The lock keeps runJob from clearing multi
    // between the check and curl_multi_wakeup. With no job ever started, it does nothing.
    auto job = job_;
    if (!job)
        return;
    job->abort = true;
    std::lock_guard<std::mutex> lock(job->multiLock);
    if (job->multi)
        curl_multi_wakeup(job->multi);
}

// The offset is taken in whole minutes and written as sign, hours and minutes: +330 gives "+0530"
// and -300 gives "-0500". The C locale keeps the day and month names in English.
QString SmtpClient::dateText(const QDateTime& when)
{
    const QDateTime local = when.toLocalTime();
    const int offset = local.offsetFromUtc() / 60;
    const int a = std::abs(offset);
    return QLocale::c().toString(local, QStringLiteral("ddd, d MMM yyyy hh:mm:ss "))
        + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1%2").arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0'));
}

QString SmtpClient::newMessageId(const QString& sender)
{
    QString domain = sender.section(QLatin1Char('@'), -1).trimmed();
    domain.remove(QLatin1Char('>'));
    QString clean;
    for (QChar c : domain)
        if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-'))
            clean.append(c);
    if (!sender.contains(QLatin1Char('@')) || clean.isEmpty())
        clean = QStringLiteral("gavwis2.invalid");
    return QLatin1Char('<') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@')
        + clean + QLatin1Char('>');
}

} // namespace gw
