#pragma once
// The real services behind start-up and the close sequence: the item database, the splash
// and main windows, the screen, the clock and the instance lock.

#include "core/Startup.h"
#include "core/SystemInfo.h"
#include "MaintWindow.h"

#include <functional>
#include <memory>

namespace gw {

class Database;
class ItemBrowser;
class ItemsWindow;
class SplashWindow;

class ProgramHost : public StartupHost, public CloseHost, public MaintenanceHost {
public:
    ProgramHost();
    ~ProgramHost() override;

    // Hooks of windows that other parts of the program provide; they do nothing until set.
    std::function<void()> dailyUpgradeCheck;
    // Called after the main window is created, before its load step: other parts set the
    // window's command hooks here.
    std::function<void(ItemsWindow&)> connectWindow;

    ItemsWindow* mainWindow() const { return window_.get(); }

    // StartupHost
    OpenFailure openDatabase(const QString& path) override;
    void upgradeSchema() override;
    TimeZoneInfo localTimeZone() override;
    void showSplash(const QString& versionLine) override;
    void pause(double seconds) override;
    bool acquireSingleInstance() override;
    void createMainWindow() override;
    void selectView(StartView view) override;
    void closeSplash() override;
    int screenWidthPixels() override;
    int screenHeightPixels() override;
    double twipsPerPixel() override;
    void setMainWindowWidth(double twips) override;
    void hideSmallScreenButtons() override;
    void deleteFile(const QString& path) override;
    void showMainWindow() override;
    QDate today() override;
    void runDailyUpgradeCheck() override;

    // CloseHost
    void resetMousePointer() override;
    void commitRecord() override;
    void showMaintenanceWindow() override; // File > Maintenance and the backup reminder's OK
    QDateTime now() override;
    double windowHeightTwips() override;
    double windowWidthTwips() override;
    void endProgram() override; // also the maintenance window's, after an archive or restore

    // MaintenanceHost
    void closeConnections() override;
    void reopenDatabase() override;

private:

    std::unique_ptr<Database> db_;
    std::unique_ptr<ItemBrowser> browser_;
    std::unique_ptr<SplashWindow> splash_;
    std::unique_ptr<ItemsWindow> window_;
    InstanceLock lock_;
};

} // namespace gw
