// Saves a picture of a setup dialog for the documentation:
//   quillnet-setup-shot OUT.png [setup|prompt|server|manager]   (under a display, e.g. xvfb-run)
// It works in a throw-away unixODBC folder with one server and one data source.
#include "driver/session/ServerList.h"
#include "driver/setup/core/DataSource.h"
#include "driver/setup/ui/ServerListDialogs.h"
#include "driver/setup/ui/ServerPropertiesDialog.h"
#include "driver/setup/ui/SetupDialog.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <odbcinst.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Exit code 2 means bad usage, 1 means the setup dialog failed to prepare or the picture could not
// be saved, and 0 means success.
int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT.png [setup|prompt|server|manager]\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    // Both variables are set before any ODBC call so that unixODBC reads and writes only the
    // temporary folder, which QTemporaryDir removes when the program ends.
    setenv("ODBCSYSINI", folder.path().toLocal8Bit().constData(), 1);
    setenv("ODBCINI", (folder.path() + "/odbc.ini").toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);

    qn::session::ServerList servers;
    // Two servers with the same definition give the manager a list with more than one entry.
    for (const char *name : {"Office", "Warehouse"}) {
        servers.add(name);
        servers.writeDefinition(name, {"db.example.net", "4545", "Yes", "192.0.2.10"});
    }
    // The DSN is registered under the driver's description before its keys are written to
    // odbc.ini.
    SQLWriteDSNToIni("auctions", qn::setup::kDriverDescription);
    const char *keys[][2] = {{"Description", "Auction items on the office server"},
                             {"ServerDSN", "sales"},
                             {"ServerName", "Office"},
                             {"NetworkAddr", "db.example.net"},
                             {"ServerPort", "4545"},
                             {"TryIP", "Yes"},
                             {"StoredIP", "192.0.2.10"},
                             {"UID", "seller"},
                             {"PWD", "secret"},
                             {"Timeout", "30"}};
    for (const auto &k : keys)
        SQLWritePrivateProfileString("auctions", k[0], k[1], "odbc.ini");

    // Any mode other than server or manager, including an unknown word, falls back to the setup
    // dialog; prompt differs from setup only by setupMode 0.
    const std::string which = argc == 3 ? argv[2] : "setup";
    qn::setup::SetupRecord record;
    qn::setup::prepareRecord(record, nullptr, qn::setup::kConfigDsn, qn::setup::kDriverDescription, "DSN=auctions\0");
    record.setupMode = which == "prompt" ? 0 : 1;
    std::unique_ptr<QDialog> dialog;
    if (which == "server") {
        dialog = std::make_unique<qn::setup::ServerPropertiesDialog>(nullptr, "Office");
    } else if (which == "manager") {
        dialog = std::make_unique<qn::setup::ServerManagerDialog>(nullptr, "Office");
    } else {
        auto setup = std::make_unique<qn::setup::SetupDialog>(nullptr, record);
        if (!setup->prepare())
            return 1;
        dialog = std::move(setup);
    }
    dialog->show();
    dialog->activateWindow();
    // Twenty passes of the event loop let the shown dialog lay out and paint before grab copies
    // it.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    return dialog->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
