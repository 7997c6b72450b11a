#pragma once
// The SMTP peer of the Options panel's tests: tests/smtp_peer.py on 127.0.0.1 and a free port,
// ended when the object goes (its input closes) or after a minute.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace gw::test {

// The SMTP peer script, run for the length of one test.
class Peer {
public:
    explicit Peer(const QStringList& args)
    {
        proc_.setProgram(QStringLiteral("/usr/bin/python3"));
        proc_.setArguments(QStringList{QStringLiteral(GW_SMTP_PEER), QStringLiteral("--life"), QStringLiteral("60")}
                           + args);
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start();
        if (!proc_.waitForStarted(10000))
            return;
        while (proc_.waitForReadyRead(15000)) {
            const QByteArray line = proc_.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                port_ = QString::fromLatin1(line.mid(5));
                return;
            }
        }
    }
    ~Peer()
    {
        proc_.closeWriteChannel(); // the peer ends when its input closes
        if (!proc_.waitForFinished(10000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    QString port() const { return port_; }

private:
    QProcess proc_;
    QString port_;
};

// A self-signed certificate for 127.0.0.1.
inline bool makeCertificate(const QString& dir)
{
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"), QStringLiteral("-out"),
             dir + QStringLiteral("/cert.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace gw::test
