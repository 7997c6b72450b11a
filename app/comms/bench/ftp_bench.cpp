// Upload speed and window responsiveness, printed: three pictures of 5 MB to a local server
// through the FTP window, against `curl -T` alone on the same files in the same run; and the
// longest the window's event loop went without running a 2 ms timer during those uploads.
//
//   QT_QPA_PLATFORM=offscreen build/app/comms/ftp_bench [rounds]

#include "FtpPeer.h"
#include "FtpTransfer.h"
#include "FtpWindow.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace gw;

namespace {

double curlSeconds(const test::FtpPeer& peer, const QStringList& files)
{
    QStringList args{QStringLiteral("-sS"), QStringLiteral("--ftp-pasv")};
    for (const QString& f : files)
        args << QStringLiteral("-T") << f;
    args << QStringLiteral("ftp://seller:secret@127.0.0.1:%1/pics/").arg(peer.port());
    QElapsedTimer t;
    t.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    curl.waitForFinished(120000);
    const double s = t.nsecsElapsed() / 1e9;
    if (curl.exitCode() != 0)
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
    return s;
}

// The client alone, each step timed (ms): connect, cd, three stores, disconnect.
std::vector<double> clientSteps(const test::FtpPeer& peer, const QStringList& files)
{
    FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = peer.portText();
    s.userName = QStringLiteral("seller");
    s.password = QStringLiteral("secret");
    s.passive = true;
    FtpClient c;
    std::vector<double> steps;
    QElapsedTimer t;
    auto lap = [&] {
        steps.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
    };
    t.start();
    c.connectToHost(s);
    lap();
    c.changeDirectory(QStringLiteral("./pics/"));
    lap();
    for (const QString& f : files) {
        c.store(f, QFileInfo(f).fileName());
        lap();
    }
    c.disconnectFromHost();
    lap();
    return steps;
}

// curl doing what the client does on the wire: each file under a temporary name, renamed
// after (one invocation, one connection).
double curlRenameSeconds(const test::FtpPeer& peer, const QStringList& files)
{
    QStringList args;
    for (const QString& f : files) {
        if (!args.isEmpty())
            args << QStringLiteral("--next");
        const QString name = QFileInfo(f).fileName();
        const QString temp = QLatin1Char('.') + name + QStringLiteral(".x.part");
        args << QStringLiteral("-sS") << QStringLiteral("--ftp-pasv") << QStringLiteral("-T") << f
             << QStringLiteral("-Q") << QStringLiteral("-RNFR ") + temp << QStringLiteral("-Q")
             << QStringLiteral("-RNTO ") + name
             << QStringLiteral("ftp://seller:secret@127.0.0.1:%1/pics/%2").arg(peer.port()).arg(temp);
    }
    QElapsedTimer t;
    t.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    curl.waitForFinished(120000);
    const double s = t.nsecsElapsed() / 1e9;
    if (curl.exitCode() != 0)
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
    return s;
}

struct WindowRun {
    double seconds = 0;       // opening the window to Close enabled
    double transfer = 0;      // "Connecting to" to "Logging off.  Bye!"

    qint64 longestGapMs = 0;
};

WindowRun windowSeconds()
{
    WindowRun r;
    QElapsedTimer gap;
    gap.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        r.longestGapMs = std::max(r.longestGapMs, gap.elapsed());
        gap.restart();
    });
    QElapsedTimer t;
    t.start();
    FtpWindow* w = FtpWindow::start(QString::fromLatin1(UploadImagesMode), nullptr);
    QElapsedTimer transfer;
    QObject::connect(&w->transfer(), &FtpTransfer::statusLine, [&](const QString& line) {
        if (line.startsWith(QLatin1String("Connecting to ")))
            transfer.start();
        else if (line.startsWith(QLatin1String("Logging off")))
            r.transfer = transfer.nsecsElapsed() / 1e9;
    });
    gap.restart();
    tick.start(2);
    while (!w->closeButton()->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    r.seconds = t.nsecsElapsed() / 1e9;
    tick.stop();
    w->close();
    QCoreApplication::processEvents();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    setSettings(&store);

    test::FtpPeer peer;
    QDir().mkpath(peer.root() + QStringLiteral("/www/pics"));
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        const QString path = dir.filePath(QStringLiteral("picture%1.jpg").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray data(5 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        f.write(data);
        files << path;
    }
    ProgramValues& v = values();
    v.RemoteHost = QStringLiteral("127.0.0.1");
    v.RemotePort = peer.portText();
    v.FTPUserid = QStringLiteral("seller");
    v.FTPPassword = QStringLiteral("secret");
    v.ImageLoc = QStringLiteral("http://pics.example/");
    v.AuctionDir = QStringLiteral("pics/");
    v.UploadRelative = true;
    writeSetting(keys::Passive, QStringLiteral("1"));
    v.PictureFiles = {QString(), files[0], files[1], files[2], QString(), QString()};

    double bestCurl = 1e9, bestOurs = 1e9, bestTransfer = 1e9, bestCurlRename = 1e9;
    qint64 longestGap = 0;
    for (int i = 0; i < rounds; ++i) {
        bestCurl = std::min(bestCurl, curlSeconds(peer, files));
        bestCurlRename = std::min(bestCurlRename, curlRenameSeconds(peer, files));
        const WindowRun w = windowSeconds();
        bestOurs = std::min(bestOurs, w.seconds);
        bestTransfer = std::min(bestTransfer, w.transfer);
        longestGap = std::max(longestGap, w.longestGapMs);
    }
    std::vector<double> bestSteps;
    for (int i = 0; i < rounds; ++i) {
        std::vector<double> st;
        if (qEnvironmentVariableIsSet("FTP_BENCH_INLINE")) {
            std::thread t([&] { st = clientSteps(peer, files); });
            t.join();
        } else {
            st = clientSteps(peer, files);
        }
        if (bestSteps.empty())
            bestSteps = st;
        for (std::size_t k = 0; k < st.size(); ++k)
            bestSteps[k] = std::min(bestSteps[k], st[k]);
    }
    const double mb = 15.0;
    std::printf("3 x 5 MB to a local FTP server, best of %d rounds\n", rounds);
    std::printf("  curl -T alone:    %.3f s  %.1f MB/s\n", bestCurl, mb / bestCurl);
    std::printf("  curl -T to a temporary name, then RNFR/RNTO (what the client sends): %.3f s  %.1f MB/s\n",
                bestCurlRename, mb / bestCurlRename);
    std::printf("  the FTP window, connect to log-off:   %.3f s  %.1f MB/s\n", bestTransfer, mb / bestTransfer);
    std::printf("  the FTP window, opening to Close:     %.3f s  %.1f MB/s\n", bestOurs, mb / bestOurs);
    std::printf("  speed ratio (connect to log-off): %.0f%% of curl (target >= 50%%)\n", 100.0 * bestCurl / bestTransfer);
    std::printf("  speed ratio (connect to log-off) against curl with the same rename: %.0f%%\n",
                100.0 * bestCurlRename / bestTransfer);
    std::printf("  speed ratio (window opening included): %.0f%% of curl\n", 100.0 * bestCurl / bestOurs);
    std::printf("  the client alone, best per step (ms): connect %.1f, cd %.1f, stores %.1f %.1f %.1f, log-off %.1f\n",
                bestSteps[0], bestSteps[1], bestSteps[2], bestSteps[3], bestSteps[4], bestSteps[5]);
    std::printf("  longest event-loop gap during the uploads: %lld ms (target <= 50 ms)\n",
                static_cast<long long>(longestGap));
    const bool ok = bestCurl / bestTransfer >= 0.5 && longestGap <= 50;
    std::printf("%s\n", ok ? "PASS" : "MISS");
    return ok ? 0 : 1;
}
