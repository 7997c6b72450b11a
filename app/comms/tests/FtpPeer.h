#pragma once
// Starts the local FTP server of ftp_peer.py on a free port with a temporary root; stops it
// when destroyed. The server logs "seller"/"secret" into <root>/www.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>


namespace gw::test {

struct FtpPeerOptions {
    QString tlsCert;  // a PEM with key and certificate: explicit TLS, required
    int rate = 0;     // upload bytes a second, 0 = as fast as possible
};

class FtpPeer {
public:
    explicit FtpPeer(const FtpPeerOptions& o = {})
    {
        root_ = dir_.path() + QStringLiteral("/root");
        QDir().mkpath(root_);
        const QString portFile = dir_.path() + QStringLiteral("/port");
        QStringList args{QStringLiteral(GW_FTP_PEER), QStringLiteral("--root"), root_, QStringLiteral("--portfile"),
                         portFile, QStringLiteral("--lifetime"), QStringLiteral("150")};
        if (!o.tlsCert.isEmpty())
            args << QStringLiteral("--tls") << o.tlsCert;
        if (o.rate > 0)
            args << QStringLiteral("--rate") << QString::number(o.rate);
        proc_.setStandardOutputFile(dir_.path() + QStringLiteral("/peer.log"));
        proc_.setStandardErrorFile(dir_.path() + QStringLiteral("/peer.log"), QIODevice::Append);
        proc_.start(QStringLiteral("/usr/bin/python3"), args);
        proc_.waitForStarted(5000);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && !QFile::exists(portFile))
            QThread::msleep(20);
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly))
            port_ = f.readAll().trimmed().toInt();
    }
    ~FtpPeer()
    {
        proc_.kill();
        proc_.waitForFinished(3000);
    }
    void kill()
    {
        proc_.kill();
        proc_.waitForFinished(3000);
    }
    int port() const { return port_; }
    QString portText() const { return QString::number(port_); }
    QString root() const { return root_; }
    QString log() const
    {
        QFile f(dir_.path() + QStringLiteral("/peer.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Files (not folders) under `sub` of the root, sorted.
    QStringList files(const QString& sub) const
    {
        return QDir(root_ + QLatin1Char('/') + sub).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private:
    QTemporaryDir dir_;
    QString root_;
    QProcess proc_;
    int port_ = 0;
};

} // namespace gw::test
