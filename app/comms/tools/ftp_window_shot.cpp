// Pictures of the FTP window during an upload (gauge and Abort up) and at the end, against a
// slowed local server:  xvfb-run -a build/app/comms/ftp_window_shot OUTDIR

#include "FtpPeer.h"
#include "FtpWindow.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace gw;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    setSettings(&store);
    test::FtpPeerOptions o;
    // Slows the local peer so that the upload is still running when the poll looks at it.
    o.rate = 2 * 1024 * 1024;
    test::FtpPeer peer(o);
    QDir().mkpath(peer.root() + QStringLiteral("/www/pics"));
    ProgramValues& v = values();
    for (int i = 1; i <= 3; ++i) {
        const QString path = dir.filePath(QStringLiteral("lamp-%1.jpg").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The second file is 24 MiB against 300000 bytes for the others, so the upload lasts long
        // enough for the gauge to pass 40%.
        f.write(QByteArray(i == 2 ? 24 * 1024 * 1024 : 300000, 'x'));
        // PictureFiles is filled at indexes 1 to 3.
        v.PictureFiles[static_cast<std::size_t>(i)] = path;
    }
    v.RemoteHost = QStringLiteral("127.0.0.1");
    v.RemotePort = peer.portText();
    v.FTPUserid = QStringLiteral("seller");
    v.FTPPassword = QStringLiteral("secret");
    v.ImageLoc = QStringLiteral("http://pics.example/");
    v.AuctionDir = QStringLiteral("pics/");
    writeSetting(keys::Passive, QStringLiteral("1"));

    FtpWindow* w = FtpWindow::start(QString::fromLatin1(UploadImagesMode), nullptr);
    bool during = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QString pct = w->percentLabel()->text();
        // The percent label ends in "%"; dropping that last character leaves the number, so "45%"
        // gives 45 and meets the 40 threshold.
        if (!during && w->abortButton()->isVisible() && pct.left(pct.size() - 1).toInt() >= 40) {
            // during is true only if the picture was saved; a failed save leaves it false, and the
            // next tick tries again.
            during = w->grab().save(out + QStringLiteral("/ftp-window-during.png"));
            w->abortTransfer();
        }
        // An enabled Close button marks the end of the transfer, after the abort above or after a
        // finished upload.
        if (w->closeButton()->isEnabled()) {
            poll.stop();
            w->grab().save(out + QStringLiteral("/ftp-window-end.png"));
            app.quit();
        }
    });
    poll.start(20);
    app.exec();
    std::printf("%s\n", during ? "saved both pictures" : "no picture during the transfer");
    // Success depends only on the picture taken during the transfer; the result of saving the end
    // picture is not checked.
    return during ? 0 : 1;
}
