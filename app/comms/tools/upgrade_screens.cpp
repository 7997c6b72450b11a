// Pictures of the upgrade note window and the maintenance window's Program Upgrades tab:
//   upgrade_screens OUTDIR [--hold SECONDS]
// Runs against a throw-away settings file. With --hold both windows stay on screen that long
// (for a picture of the whole display); exits non-zero when a button is narrower than its
// text or a window could not be saved.

#include "MaintWindow.h"
#include "UpgradeWindows.h"

#include "core/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

struct NoHost : gw::MaintenanceHost {
    void closeConnections() override {}
    void reopenDatabase() override {}
    void endProgram() override {}
};

int checkButtons(const QWidget* w, const char* what)
{
    int faults = 0;
    for (const QPushButton* b : w->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(w))
            continue;
        const int need = b->fontMetrics().horizontalAdvance(b->text()) + 8;
        if (b->width() < need) {
            std::printf("%s: button %s is %d px wide, its text needs %d\n", what, qPrintable(b->objectName()),
                        b->width(), need);
            ++faults;
        }
    }
    return faults;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: upgrade_screens OUTDIR [--hold SECONDS]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int hold = argc >= 4 && QByteArray(argv[2]) == "--hold" ? QByteArray(argv[3]).toInt() : 0;
    QDir().mkpath(out);
    QTemporaryDir dir;
    gw::SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    gw::setSettings(&store);
    gw::installUpgradeCheck();

    NoHost host;
    gw::MaintWindow maint(host, nullptr);
    maint.move(40, 40);
    maint.show();
    if (auto* tabs = maint.findChild<QTabBar*>(QStringLiteral("tabMaint")))
        tabs->setCurrentIndex(1);
    gw::UpgradeNoteWindow note;
    note.adjustSize();
    note.move(560, 120);
    note.show();
    QApplication::processEvents();

    int faults = checkButtons(&maint, "frmMaint") + checkButtons(&note, "frmUpgradeNote");
    const QString maintFile = QDir(out).filePath(QStringLiteral("maint-upgrades.png"));
    const QString noteFile = QDir(out).filePath(QStringLiteral("upgrade-note.png"));
    if (!maint.grab().save(maintFile) || !note.grab().save(noteFile)) {
        std::printf("could not save the pictures in %s\n", qPrintable(out));
        ++faults;
    } else {
        std::printf("%s\n%s\n", qPrintable(maintFile), qPrintable(noteFile));
    }
    std::fflush(stdout);
    if (hold > 0) {
        QTimer::singleShot(hold * 1000, &app, &QCoreApplication::quit);
        QApplication::exec();
    }
    gw::setSettings(nullptr);
    return faults == 0 ? 0 : 1;
}
