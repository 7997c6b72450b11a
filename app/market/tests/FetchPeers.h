#pragma once
// Real peers for the page-retrieval tests, all on 127.0.0.1 and started here:
// the fixture web server (fetch_server.py: pages, redirect, slow and stalling pages, HTTPS
// with a CA made for the run, proxy-style absolute addresses) and a real tinyproxy with a
// private configuration on a free port. Both stop when the object goes away (the server also
// by itself after its lifetime).

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gw::test {

// GET with plain libcurl, bypassing the code under test (for the server's request log).
inline QByteArray plainGet(const QString& url)
{
    QByteArray body;
    CURL* c = curl_easy_init();
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* sink) -> size_t {
        static_cast<QByteArray*>(sink)->append(p, qsizetype(s * n));
        return s * n;
    });
    curl_easy_perform(c);
    curl_easy_cleanup(c);
    return body;
}

class FixtureServer {
public:
    explicit FixtureServer(bool tls = false)
    {
        QStringList args{QStringLiteral(GW_FETCH_SERVER), QStringLiteral("--lifetime"), QStringLiteral("240")};
        if (tls)
            args << QStringLiteral("--tls-dir") << tlsDir_.path();
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("python3"), args);
        if (!process_.waitForStarted(10000))
            return;
        QByteArray seen;
        QElapsedTimer t;
        t.start();
        while (!seen.contains("READY\n") && t.elapsed() < 30000) {
            process_.waitForReadyRead(1000);
            seen += process_.readAllStandardOutput();
        }
        for (const QByteArray& line : seen.split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() != 2)
                continue;
            if (w[0] == "HTTP")
                http = quint16(w[1].toUInt());
            else if (w[0] == "HTTPS")
                https = quint16(w[1].toUInt());
            else if (w[0] == "CA")
                caFile = QString::fromUtf8(w[1]);
        }
    }
    ~FixtureServer()
    {
        process_.closeWriteChannel(); // the server ends when its input closes
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool ok() const { return http != 0; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(http).arg(path); }
    QString httpsUrl(const QString& path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(https).arg(path);
    }
    // Request lines seen so far, each "REQUEST-LINE<TAB>User-Agent" ("-" when none was sent);
    // the log requests themselves are left out.
    QStringList log() const
    {
        QStringList lines;
        for (const QString& l : QString::fromUtf8(plainGet(url(QStringLiteral("/__log")))).split(QLatin1Char('\n'))) {
            if (!l.isEmpty() && !l.startsWith(QLatin1String("GET /__log ")))
                lines << l;
        }
        return lines;
    }

    quint16 http = 0;
    quint16 https = 0;
    QString caFile;

private:
    QTemporaryDir tlsDir_;
    QProcess process_;
};

// A port nobody listens on right now (bound and released).
inline quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

inline bool accepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

class Tinyproxy {
public:
    Tinyproxy()
    {
        port = freePort();
        const QString conf = dir_.filePath(QStringLiteral("tinyproxy.conf"));
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 60\nMaxClients 10\nAllow 127.0.0.1\n"
                               "LogLevel Info\nLogFile \"%2\"\nPidFile \"%3\"\nDisableViaHeader Yes\n")
                    .arg(port)
                    .arg(logPath(), dir_.filePath(QStringLiteral("tinyproxy.pid")))
                    .toUtf8());
        f.close();
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::WriteOther | QFile::ExeOther);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), conf});
        process_.waitForStarted(10000);
        // Ready once it accepts connections.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            if (accepts(port)) {
                ready = true;
                break;
            }
            QThread::msleep(50);
        }
    }
    ~Tinyproxy()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    QString logPath() const { return dir_.filePath(QStringLiteral("tinyproxy.log")); }
    QString logText() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString output() { return QString::fromUtf8(process_.readAll()); }

    quint16 port = 0;
    bool ready = false;

private:
    QTemporaryDir dir_;
    QProcess process_;
};

} // namespace gw::test
