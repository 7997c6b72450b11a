/*
 * Drives one page fetch for a window or a local loop. begin reads the proxy, user agent and stall
 * settings, reports Proxy and Attempting, then starts the FetchClient at once or after a settle
 * timer. Client events are re-emitted with their status lines and decide when finish runs; finish
 * turns the client's outcome into the FetchResult and emits ended. abort can end the session
 * earlier, and can delay ended by a linger time. The temporary folder holding the downloaded file
 * lives from startTransfer until the session ends.
 */
#include "FetchSession.h"

#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QTimer>

#include <cmath>

namespace gw {

namespace {

const QString Source = QStringLiteral("Gavelwise");

// "read as a number equals 1": leading number of the text, anything else is 0.
bool proxySwitchOn(const QString& text)
{
    // Text that is not a number, such as "yes", counts as off, while "1.0" counts as on.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && v == 1.0;
}

} // namespace

bool parseProxyPort(const QString& text, quint16& port, long& errorNumber, QString& errorText)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The error numbers and texts go to standardErrorText and showStandardError in begin.
    if (!ok || text.trimmed().isEmpty()) {
        errorNumber = 13;
        errorText = QStringLiteral("Type mismatch");
        return false;
    }
    // Rounds half to even under the default rounding mode: "80.5" gives 80 and "8080.6" gives
    // 8081. "-0.4" rounds to -0, which passes the check as port 0.
    const double rounded = std::nearbyint(v);
    if (rounded < 0 || rounded > 65535) {
        errorNumber = 6;
        errorText = QStringLiteral("Overflow");
        return false;
    }
    port = quint16(rounded);
    return true;
}

FetchSession::FetchSession(QString address, FetchTimings timings, QObject* parent)
    : QObject(parent), address_(std::move(address)), timings_(timings), client_(this)
{
    // An unset NewCat counts as on; off sends an empty User-Agent.
    userAgent_ = readFlag(keys::NewCat).value_or(true) ? QStringLiteral("Mozilla/4.0") : QString();
    connect(&client_, &FetchClient::event, this, &FetchSession::onClientEvent);
}

FetchSession::~FetchSession() = default;

void FetchSession::report(const FetchEvent& e)
{
    // Every event goes to event; only events with a status line are kept in lines_ and sent as
    // statusLine.
    emit event(e);
    const QString line = fetchStatusLine(e);
    if (!line.isEmpty()) {
        lines_ << line;
        emit statusLine(line);
    }
}

void FetchSession::begin()
{
    // A session runs once, and a second begin does nothing.
    if (began_ || ended_)
        return;
    began_ = true;
    result_ = FetchResult{};

    FetchClientSettings s;
    s.userAgent = userAgent_;
    s.extraCaFile = extraCaFile();
    s.useProxy = proxySwitchOn(readSetting(keys::UseProxy));
    if (s.useProxy) {
        s.proxyHost = readSetting(keys::ProxyServer);
        long number = 0;
        QString description;
        if (!parseProxyPort(readSetting(keys::ProxyPort), s.proxyPort, number, description)) {
            // A bad port stops the session before any transfer with the error set. The caller must
            // end the session; fetchWithoutWindow aborts on startFailed.
            result_.error = standardErrorText(number, Source, description);
            showStandardError(number, Source, description);
            emit startFailed(result_.error);
            return;
        }
        FetchEvent p;
        p.type = FetchEventType::Proxy;
        p.text = s.proxyHost;
        report(p);
    }
    const std::optional<qint16> stall = readWhole(keys::FetchStallSeconds);
    // An unset stall setting means 60 seconds, and 0 or less turns the client's stall check off.
    s.stallSeconds = stall.value_or(60);
    settings_ = s;

    FetchEvent a;
    a.type = FetchEventType::Attempting;
    report(a);
    if (timings_.settleMs <= 0) {
        startTransfer();
        return;
    }
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    connect(settle_, &QTimer::timeout, this, &FetchSession::startTransfer);
    settle_->start(timings_.settleMs);
}

void FetchSession::startTransfer()
{
    if (aborted_ || ended_)
        return;
    folder_ = std::make_unique<QTemporaryDir>();
    // When the temporary folder cannot be made the file name is empty, so the client's fopen fails
    // and the fetch ends with the could-not-store error.
    const QString file = folder_->isValid() ? folder_->filePath(QStringLiteral("page.htm")) : QString();
    busy_ = true;
    client_.start(address_, file, settings_);
}

void FetchSession::onClientEvent(const FetchEvent& e)
{
    if (ended_)
        return;
    report(e);
    switch (e.type) {
    case FetchEventType::Done:
        // After an abort the downloaded text is left unread.
        if (!aborted_)
            result_.text = client_.takeText();
        busy_ = false;
        break;
    case FetchEventType::Disconnected:
        busy_ = false;
        break;
    case FetchEventType::Cancelled:
        // A stall also arrives as Cancelled; finish tells the two apart by the client's outcome.
        aborted_ = true;
        busy_ = false;
        break;
    default:
        break;
    }
    // Queued: the Disconnected that follows Done in the same turn still shows its line.
    if (!busy_)
        QMetaObject::invokeMethod(this, &FetchSession::finish, Qt::QueuedConnection);
}

void FetchSession::finish()
{
    if (ended_)
        return;
    const FetchClient::Outcome outcome = client_.outcome();
    if (aborted_ || outcome == FetchClient::Outcome::Cancelled || outcome == FetchClient::Outcome::Stalled) {
        result_.text.clear();
        // An abort counts as cancelled and a stall as stalled, never both.
        result_.cancelled = outcome != FetchClient::Outcome::Stalled;
        result_.stalled = outcome == FetchClient::Outcome::Stalled;
    }
    // Fills in a reason only when none exists; a 404, for example, yields "The server answered
    // with status 404.".
    if (result_.text.isEmpty() && result_.error.isEmpty()) {
        result_.error = client_.error();
        if (result_.error.isEmpty() && outcome == FetchClient::Outcome::Done)
            result_.error = QStringLiteral("The page is empty.");
        if (result_.error.isEmpty() && result_.cancelled)
            result_.error = QStringLiteral("Cancelled.");
    }
    ended_ = true;
    // Deletes the temporary folder together with the downloaded file.
    folder_.reset();
    emit ended();
}

void FetchSession::abort(bool linger)
{
    if (ended_)
        return;
    aborted_ = true;
    if (settle_)
        settle_->stop();
    client_.cancel();
    FetchEvent a;
    a.type = FetchEventType::Aborting;
    report(a);
    // finish does not run after an abort, because onClientEvent ignores events once ended_ is set;
    // the result is set here directly.
    busy_ = false;
    result_.text.clear();
    result_.cancelled = true;
    result_.stalled = false;
    result_.error = QStringLiteral("Cancelled.");
    // ended is emitted only after abortLingerMs, and the folder is kept until then.
    if (linger && timings_.abortLingerMs > 0) {
        ended_ = true; // late events of the transfer change nothing
        QTimer::singleShot(timings_.abortLingerMs, this, [this] {
            folder_.reset();
            emit ended();
        });
        return;
    }
    ended_ = true;
    folder_.reset();
    emit ended();
}

} // namespace gw
