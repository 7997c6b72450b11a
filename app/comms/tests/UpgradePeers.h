#pragma once
// Peers of the upgrade tests: a folder served by Python's http.server on 127.0.0.1 that holds
// "rmhome/upgrade.txt" (rewritten per case), and a listener that never answers.

#include "LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace gw::test {

inline QString upgradeFixture(const char* name)
{
    QFile f(QStringLiteral(GW_UPGRADE_FIXTURES "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The base fixture with each `from` replaced by `to` (each must occur).
inline QString upgradeVariant(std::initializer_list<std::pair<const char*, const char*>> edits)
{
    QString t = upgradeFixture("upgrade.txt");
    for (const auto& [from, to] : edits) {
        if (!t.contains(QLatin1String(from)))
            return QStringLiteral("<fixture edit not found: %1>").arg(QLatin1String(from));
        t.replace(QLatin1String(from), QLatin1String(to));
    }
    return t;
}

class UpgradeServer {
public:
    UpgradeServer() : server_(dir_.path()) { QDir(dir_.path()).mkpath(QStringLiteral("rmhome")); }
    int port() const { return server_.port(); }
    // What the "UpgradeServer" setting holds for this peer.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.port()); }
    void serve(const QString& text)
    {
        QFile f(QDir(dir_.path()).filePath(QStringLiteral("rmhome/upgrade.txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    }
    void remove() { QFile::remove(QDir(dir_.path()).filePath(QStringLiteral("rmhome/upgrade.txt"))); }

private:
    QTemporaryDir dir_;
    LocalHttpServer server_;
};

// Listens on 127.0.0.1 and never accepts: connections complete in the backlog and no byte
// ever comes back.
class SilentServer {
public:
    SilentServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0)
            return;
        socklen_t len = sizeof a;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentServer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace gw::test
