// The setup library's entry points: ConfigDSN and InstallDriver for the ODBC installer,
// and the dialog procedures, which the driver reaches only when it has a window.
#include "core/DataSource.h"
#include "ui/ServerListDialogs.h"
#include "ui/ServerPropertiesDialog.h"
#include "ui/SetupDialog.h"

#include "driver/wire/Export.h"
#include "driver/wire/Plugin.h"
#include "shell/ui/QtPrompt.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>

using namespace qn::setup;

namespace {

// A Qt application to show the dialogs in: the host's own, or one of ours when the host
// has none and a display exists.
bool ensureApplication() {
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    if (QCoreApplication::instance())
        return false;
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (!(platform && *platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return false;
    static int argc = 1;
    static char name[] = "quillnet-setup";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
    return true;
}

void ensurePrompt() {
    static gw::QtPrompt qtPrompt;
    if (dynamic_cast<gw::StderrPrompt *>(&gw::prompt()))
        gw::setPrompt(&qtPrompt);
}

// The window handle is the host's native window id; only a window of this process
// becomes the parent, nothing else is ever dereferenced.
QWidget *parentOf(void *window) { return window ? QWidget::find(reinterpret_cast<WId>(window)) : nullptr; }

bool ready() {
    if (!ensureApplication())
        return false;
    ensurePrompt();
    return true;
}

} // namespace

QN_EXPORT int ConfigDlgProc(void *window, SetupRecord *record) {
    if (!record || !ready())
        return 0;
    SetupDialog dialog(parentOf(window), *record);
    return dialog.prepare() && dialog.exec() == QDialog::Accepted ? 1 : 0;
}

// `server` holds the server's name (empty for a new one) and receives the saved name.
QN_EXPORT int AdvancedDlgProc(void *window, char *server, int capacity) {
    if (!server || capacity <= 0 || !ready())
        return 0;
    ServerPropertiesDialog dialog(parentOf(window), QString::fromUtf8(server));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    std::strncpy(server, dialog.serverName().toUtf8().constData(), static_cast<std::size_t>(capacity) - 1);
    server[capacity - 1] = 0;
    return 1;
}

// The record's server data source name receives the choice.
QN_EXPORT int DSNListProc(void *window, SetupRecord *record) {
    if (!record || !ready())
        return 0;
    qn::setup::ServerTarget target{record->get(kServerName), record->get(kNetworkAddr), record->get(kStoredIp),
                                   record->get(kPort),       record->get(kEncryption),  record->get(kUid),
                                   record->get(kPwd)};
    ServerDataSourcesDialog dialog(parentOf(window), target, QString::fromStdString(record->get(kServerDsn)));
    if (!dialog.load() || dialog.exec() != QDialog::Accepted)
        return 0;
    record->set(kServerDsn, dialog.chosenDataSource().toStdString(), true);
    return 1;
}

// The record's server name receives the choice.
QN_EXPORT int ServerListProc(void *window, SetupRecord *record) {
    if (!record || !ready())
        return 0;
    ServerManagerDialog dialog(parentOf(window), QString::fromStdString(record->get(kServerName)));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    record->set(kServerName, dialog.chosenServer().toStdString(), true);
    return 1;
}

QN_EXPORT int ConfigDSN(void *window, unsigned short request,
                                                                const char *driver, const char *attributes) {
    auto *record = new (std::nothrow) SetupRecord;
    if (!record)
        return 0;
    prepareRecord(*record, window, request, driver, attributes);
    int result = 0;
    if (request == kRemoveDsn || !window)
        result = configureWithoutWindow(*record, request) ? 1 : 0;
    else if (request == kAddDsn || request == kConfigDsn)
        result = ConfigDlgProc(window, record);
    delete record;
    return result;
}

QN_EXPORT int InstallDriver() {
    const std::string folder = qn::driverDirectory();
    if (folder.empty())
        return 0;
    return installDriver(folder + "/libquillnet.so", folder + "/" + kSetupLibraryName) ? 1 : 0;
}
