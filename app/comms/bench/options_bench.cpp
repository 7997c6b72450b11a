// Opening the Options panel: from the main window's Options command to the shown panel,
// with both fixed lists filled and every key stored. Prints the figures; not a test.
//   options_bench [rounds]

#include "OptionsState.h"
#include "OptionsWindow.h"

#include "ItemBrowser.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"

#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("GW_CONTROL_PATH"))
        qputenv("GW_CONTROL_PATH", GW_PROGRAM_FOLDER); // the main window's stretch control
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    QTemporaryDir dir;
    gw::StderrPrompt prompt;
    gw::setPrompt(&prompt);
    gw::SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    gw::setSettings(&store);
    gw::values().ProgramDir = dir.path();

    // Every key stored, with texts of a realistic length.
    {
        gw::options::OptionsState s;
        gw::options::loadOptions(s);
        s.ftpUserid = QStringLiteral("seller");
        s.remoteHost = QStringLiteral("ftp.isp.example");
        s.payMsg = QStringLiteral("Please send a money order or a personal check to the address below.\r\nThank you.");
        for (int i = 0; i < 10; ++i) {
            s.linkName[static_cast<std::size_t>(i)] = QStringLiteral("Link %1").arg(i + 1);
            s.linkUrl[static_cast<std::size_t>(i)] = QStringLiteral("http://links.example/page%1.html").arg(i + 1);
        }
        s.selectCountry(223);
        s.selectRegion(53);
        gw::options::applyOptions(s);
    }

    gw::DbError error;
    auto created = gw::Database::create(dir.filePath(QStringLiteral("gw2.mdb")), &error);
    if (!created) {
        std::fprintf(stderr, "cannot create the item database\n");
        return 1;
    }
    gw::createItemsTable(*created, true);
    created.reset();
    auto db = gw::Database::open(dir.filePath(QStringLiteral("gw2.mdb")), gw::OpenMode::Shared, &error);
    gw::ItemBrowser browser(*db);
    gw::ItemsWindow window(browser);
    gw::connectOptionsCommands(window);
    window.load();
    window.show();
    QApplication::processEvents();
    QAction* command = window.command(QStringLiteral("mnuOptions"));

    std::vector<double> ms;
    int countries = 0, regions = 0;
    for (int i = 0; i < rounds + 1; ++i) {
        QElapsedTimer t;
        t.start();
        command->trigger();
        gw::OptionsWindow* w = gw::OptionsWindow::current();
        while (!w->windowHandle() || !w->windowHandle()->isExposed())
            QApplication::processEvents();
        const double elapsed = static_cast<double>(t.nsecsElapsed()) / 1e6;
        countries = w->findChild<QComboBox*>(QStringLiteral("cmbCountry"))->count();
        regions = w->findChild<QComboBox*>(QStringLiteral("cmbRegion"))->count();
        if (i > 0) // the first round loads fonts and styles once for the whole run
            ms.push_back(elapsed);
        else
            std::printf("first open (fonts and styles loaded): %.2f ms\n", elapsed);
        delete w;
        QApplication::processEvents();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("Options panel, menu command to shown window (%d countries, %d regions), %d rounds:\n",
                countries, regions, rounds);
    std::printf("  min %.2f ms  median %.2f ms  max %.2f ms  (target: under 150 ms)\n", ms.front(),
                ms[ms.size() / 2], ms.back());
    gw::setSettings(nullptr);
    gw::setPrompt(nullptr);
    return 0;
}
