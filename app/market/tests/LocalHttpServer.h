#pragma once
// Python's http.server on 127.0.0.1 and a free port, serving one folder; stopped with the
// object (and killed with the test process, since it is our child).

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace gw::test {

class LocalHttpServer {
public:
    explicit LocalHttpServer(const QString& folder)
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"),
                                                   QStringLiteral("http.server"), QStringLiteral("0"),
                                                   QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                                   QStringLiteral("--directory"), folder});
        if (!process_.waitForStarted(10000))
            return;
        QString said;
        static const QRegularExpression re(QStringLiteral("port (\\d+)"));
        for (int i = 0; i < 100 && port_ == 0; ++i) {
            process_.waitForReadyRead(100);
            said += QString::fromUtf8(process_.readAll());
            const auto m = re.match(said);
            if (m.hasMatch())
                port_ = m.captured(1).toInt();
        }
    }
    ~LocalHttpServer()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }
    // Every request line the server logged so far.
    QString log()
    {
        while (process_.waitForReadyRead(300))
            log_ += QString::fromUtf8(process_.readAll());
        log_ += QString::fromUtf8(process_.readAll());
        return log_;
    }

private:
    QProcess process_;
    int port_ = 0;
    QString log_;
};

} // namespace gw::test
