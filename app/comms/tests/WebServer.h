#pragma once
// python3 -m http.server on a free port of 127.0.0.1, serving `root`; ends with the object or
// by itself after 150 s.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace gw::test {

class WebServer {
public:
    explicit WebServer(const QString& root)
    {
        p_.setProcessChannelMode(QProcess::MergedChannels);
        p_.start("timeout", {"150", "/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                             "--directory", root});
        QByteArray seen;
        QElapsedTimer t;
        t.start();
        const QRegularExpression re("port (\\d+)");
        while (t.elapsed() < 15000 && port == 0) {
            p_.waitForReadyRead(200);
            seen += p_.readAll();
            if (const auto m = re.match(QString::fromUtf8(seen)); m.hasMatch())
                port = m.captured(1).toInt();
        }
    }
    // A polite stop: `timeout` passes it on to the server, whereas killing `timeout` would
    // leave the server running on its own.
    ~WebServer()
    {
        p_.terminate();
        if (!p_.waitForFinished(3000)) {
            p_.kill();
            p_.waitForFinished(3000);
        }
    }
    QString url(const QString& path) const { return QString("http://127.0.0.1:%1/%2").arg(port).arg(path); }
    int port = 0;

private:
    QProcess p_;
};

} // namespace gw::test
