#pragma once
// The mail client: one SMTP exchange at a time over libcurl, run on a worker thread so the
// window keeps answering. The exchange takes the operations in their written order
// (connect, sender, recipients, the data pieces in order, end of message, disconnect) and
// reports each one as it happens on the wire. abort() ends the exchange at once.
//
// Two exchanges: send() delivers one message; testConnection() connects (greeting, EHLO,
// STARTTLS or SMTPS, login when asked), sends NOOP and disconnects without a message. A
// failure gives a result code of the table in SmtpCodes.h. Settings that cannot work (blank
// host, a port that is no port number, an envelope address with a line break) are refused
// before any connection.

#include "SmtpCodes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

namespace gw {

struct SmtpJob; // one exchange's state, shared with its worker thread

enum class SmtpSecurity {
    None,     // plain text
    StartTls, // plain connect, then STARTTLS (refused when the server does not offer it)
    Smtps,    // TLS from the first byte
};

struct SmtpSettings {
    QString host;
    QString port;              // as stored; blank or not a port number is refused (27107)
    SmtpSecurity security = SmtpSecurity::None;
    QString userName;          // login only when not empty
    QString password;
    int timeoutMs = 60000;     // for the connection and for each server answer
    QString caFile;            // empty: the system's certificate store
};

// One message. `pieces` are handed over in order, each as written (the five header pieces
// and then the note text); line ends must already be CR LF.
struct SmtpMessage {
    QString sender;           // the envelope sender, as given
    QStringList recipients;   // each one RCPT; at least one
    QList<QByteArray> pieces;
};

// Where the exchange is, as reported by progress(). `index` counts recipients and pieces.
enum class SmtpStage {
    Connecting,    // before the connection is opened
    Connected,     // greeting, EHLO, TLS and login done
    Sender,        // MAIL FROM sent
    Recipient,     // RCPT TO sent (index: 0 = first recipient)
    Data,          // piece `index` handed over
    EndOfMessage,  // the end-of-data mark sent
    Disconnecting, // QUIT sent or the connection being closed
    Done,          // over, successfully
};

struct SmtpResult {
    int code = 0;          // 0: success; else a code of the table (27101..27137)
    QString serverReply;   // the last reply line of the server, when one was read
    SmtpStage stage = SmtpStage::Connecting; // the last stage reached
    bool ok() const { return code == 0; }
    QString description() const { return smtpCodeText(code); } // "" for success
};

class SmtpClient : public QObject {
    Q_OBJECT
public:
    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override; // aborts a running exchange and waits for its thread

    // Starts an exchange; false when one is still running. progress() and finished() are
    // emitted on the thread that owns this object (queued), in the order of the exchange.
    bool send(const SmtpSettings& settings, const SmtpMessage& message);
    bool testConnection(const SmtpSettings& settings);

    // Blocking forms: run the exchange and return its result. With a Qt event loop in the
    // calling thread, events are processed meanwhile, so a window stays responsive and an
    // Abort button works; progress() is still emitted.
    SmtpResult sendAndWait(const SmtpSettings& settings, const SmtpMessage& message);
    SmtpResult testAndWait(const SmtpSettings& settings);

    bool isRunning() const { return running_.load(); }
    // Ends a running exchange: the result is 27119 "Operation cancelled by client.".
    void abort();
    SmtpResult lastResult() const { return last_; }

    // The date text for a "Date:" header at `when`, e.g. "Sun, 13 Dec 2026 11:36:40 +0000".
    static QString dateText(const QDateTime& when = QDateTime::currentDateTime());
    // A fresh Message-ID, "<unique@domain>", the domain taken from `sender` when it has one.
    static QString newMessageId(const QString& sender);

signals:
    void progress(gw::SmtpStage stage, int index);
    void finished(gw::SmtpResult result);

private:
    bool start(std::shared_ptr<SmtpJob> job);
    SmtpResult waitFor();
    void onWorkerDone(const SmtpResult& result);

    std::thread worker_;
    std::shared_ptr<SmtpJob> job_;
    std::atomic<bool> running_{false};
    SmtpResult last_;
};

} // namespace gw

Q_DECLARE_METATYPE(gw::SmtpResult)
