// Shows the "Loading Web Page" window over a page that arrives slowly from a local server and
// saves a picture of the screen once the window shows the progress line (for the README).
// Run under a real X server, e.g. xvfb-run -a -s "-screen 0 1280x1024x24".
//
//   market_fetch_window_shot OUTPUT.png

#include "FetchPeers.h"

#include "LoadWebPageWindow.h"

#include "core/ProgramValues.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: market_fetch_window_shot OUTPUT.png\n");
        return 2;
    }
    QTemporaryDir dir;
    gw::SettingsStore store(dir.filePath("settings.ini"));
    gw::setSettings(&store);
    gw::values().ProgramDir = dir.path();
    gw::test::FixtureServer server;
    if (!server.ok())
        return 1;

    gw::LoadWebPageWindow w(server.url("/big?mb=4&rate=0.5"), nullptr, {1000, {0, 0}});
    w.show();
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const int n = w.statusList()->count();
        if (saved || n < 6)
            return;
        saved = true;
        const QRect r = w.frameGeometry().adjusted(-8, -8, 8, 8);
        const QPixmap shot = w.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
        saved = shot.save(QString::fromLocal8Bit(argv[1]));
        w.session().abort(false);
        app.quit();
    });
    poll.start(20);
    QTimer::singleShot(30000, &app, &QApplication::quit);
    app.exec();
    gw::setSettings(nullptr);
    return saved ? 0 : 1;
}
