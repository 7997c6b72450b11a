// Pictures of every tab of the Options panel, and a check that nothing is cut off:
//   options_screens OUTDIR
// Runs against a throw-away settings file; prints one line per tab and exits non-zero when
// a label or button is narrower than its text or the panel is wider than the screen.

#include "OptionsWindow.h"

#include "core/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: options_screens OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir dir;
    gw::SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    gw::setSettings(&store);

    gw::OptionsWindow* w = gw::OptionsWindow::showPanel(nullptr);
    // Show the controls that start hidden, so they are checked too (nothing is stored).
    if (auto* proxy = w->findChild<QAbstractButton*>(QStringLiteral("chkProxy")))
        proxy->setChecked(true);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    int faults = 0;
    for (int n = 1; n <= 10; ++n) {
        w->selectTab(n);
        QApplication::processEvents();
        w->adjustSize();
        QApplication::processEvents();
        const QRect frame = w->frameGeometry();
        if (frame.width() > screen.width() || frame.height() > screen.height()) {
            std::printf("tab %d: panel %dx%d exceeds the screen %dx%d\n", n, frame.width(), frame.height(),
                        screen.width(), screen.height());
            ++faults;
        }
        for (QWidget* c : w->frame(n)->findChildren<QWidget*>()) {
            if (!c->isVisibleTo(w))
                continue;
            int need = 0;
            if (auto* l = qobject_cast<QLabel*>(c); l && !l->wordWrap())
                need = l->sizeHint().width();
            else if (auto* p = qobject_cast<QPushButton*>(c))
                need = p->fontMetrics().horizontalAdvance(p->text()) + 8; // the style's minimum is not text
            else if (auto* b = qobject_cast<QAbstractButton*>(c))
                need = b->sizeHint().width();
            if (need > c->width()) {
                std::printf("tab %d: %s \"%s\" is %d wide, needs %d\n", n, c->metaObject()->className(),
                            qPrintable(c->property("text").toString()), c->width(), need);
                ++faults;
            }
        }
        const QString file = QStringLiteral("%1/options-tab%2.png").arg(out).arg(n, 2, 10, QLatin1Char('0'));
        w->grab().save(file);
        std::printf("tab %d: %dx%d %s\n", n, frame.width(), frame.height(), qPrintable(file));
    }
    delete w;
    gw::setSettings(nullptr);
    return faults == 0 ? 0 : 1;
}
