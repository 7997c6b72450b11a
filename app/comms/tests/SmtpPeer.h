/*
 * Runs a Python SMTP server script as a child process and returns the port it announces as the
 * first line on stdout. Each message the server receives is read back from a JSON-lines file that
 * the script writes into a private temporary directory. The constructor blocks until that port
 * line arrives or the process stops. The destructor closes stdin and waits for the process to end,
 * killing it if it takes too long. makeTestCertificate separately runs openssl to create a
 * certificate and key that TLS tests can hand to the server.
 */
#pragma once
// A real SMTP server for the tests (smtp_peer.py under /usr/bin/python3) on 127.0.0.1 and a
// free port, stopped when the object goes.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <vector>

namespace gw::test {

// One line of the output file, mapped from the JSON keys mail_from, rcpt_tos, data (base64-decoded
// into raw bytes), login and tls.
struct ReceivedMail {
    QString mailFrom;
    QStringList rcptTos;
    QByteArray data;
    QString login;
    bool tls = false;
};

class SmtpPeer {
public:
    explicit SmtpPeer(QStringList args)
    {
        out_ = dir_.filePath(QStringLiteral("received.jsonl"));
        // The script path comes first, then the caller's arguments, then the fixed --out and
        // --life options.
        args.prepend(QStringLiteral(GW_SMTP_PEER));
        args << QStringLiteral("--out") << out_ << QStringLiteral("--life") << QStringLiteral("60");
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        // Stderr goes to a file in the temporary directory, so only the script's stdout is read
        // for the port line.
        process_.setStandardErrorFile(dir_.filePath(QStringLiteral("peer.err")));
        process_.start(QStringLiteral("/usr/bin/python3"), args);
        // If the process fails to start within 10 s, port_ stays 0 and callers see port() == 0.
        if (!process_.waitForStarted(10000))
            return;
        // This waits in 200 ms steps for one whole line. There is no overall deadline; the loop
        // ends only when a line is ready or the process is no longer running.
        while (process_.state() == QProcess::Running && !process_.canReadLine())
            process_.waitForReadyRead(200);
        const QByteArray line = process_.readLine().trimmed();
        // For example, "PORT 2525" gives 2525. Any other first line, or none at all, leaves port_
        // at 0.
        if (line.startsWith("PORT "))
            port_ = line.mid(5).toInt();
    }
    ~SmtpPeer()
    {
        process_.closeWriteChannel();
        // The process gets 5 s to exit after its stdin is closed. After that it is killed and
        // given another 2 s.
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    int port() const { return port_; }
    QString portText() const { return QString::number(port_); }

    // Messages received so far; waits up to `waitMs` for `count` of them.
    std::vector<ReceivedMail> messages(size_t count = 0, int waitMs = 3000) const
    {
        std::vector<ReceivedMail> list;
        // The whole file is re-read every 50 ms. With count 0 the first pass returns at once. With
        // count 2 and waitMs 3000 there are at most 61 reads before giving up.
        for (int waited = 0;; waited += 50) {
            list.clear();
            QFile f(out_);
            if (f.open(QIODevice::ReadOnly)) {
                for (const QByteArray& l : f.readAll().split('\n')) {
                    // Blank lines, such as the one after the final newline, are skipped.
                    if (l.trimmed().isEmpty())
                        continue;
                    // A line that is not a JSON object yields an empty object, so a ReceivedMail
                    // with empty fields is still added and still counts toward `count`.
                    const QJsonObject o = QJsonDocument::fromJson(l).object();
                    ReceivedMail m;
                    m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
                    for (const auto& r : o.value(QStringLiteral("rcpt_tos")).toArray())
                        m.rcptTos << r.toString();
                    m.data = QByteArray::fromBase64(o.value(QStringLiteral("data")).toString().toLatin1());
                    m.login = o.value(QStringLiteral("login")).toString();
                    m.tls = o.value(QStringLiteral("tls")).toBool();
                    list.push_back(m);
                }
            }
            // When the time runs out, fewer than `count` messages may be returned, so callers must
            // check the size themselves.
            if (list.size() >= count || waited >= waitMs)
                return list;
            QThread::msleep(50);
        }
    }

private:
    // Members are destroyed in reverse order, so dir_ and the files in it outlive process_.
    QTemporaryDir dir_;
    QString out_;
    QProcess process_;
    int port_ = 0;
};

// A self-signed certificate for 127.0.0.1, made with openssl in `dir`: {cert, key}.
inline std::pair<QString, QString> makeTestCertificate(const QString& dir)
{
    const QString cert = dir + QStringLiteral("/cert.pem");
    const QString key = dir + QStringLiteral("/key.pem");
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
             QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // The paths are returned whatever openssl's exit status, and even if 30 s pass without it
    // finishing.
    p.waitForFinished(30000);
    return {cert, key};
}

} // namespace gw::test
