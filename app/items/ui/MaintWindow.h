#pragma once
// The maintenance window (frmMaint) and the archive window (frmCompactDatabase).
//
//   runMaintenance(mainWindow, host);   // File -> "Maintenance", and the backup reminder's OK
//
// "Backup Now" / "Restore Now" ask first, close the windows that hold database connections
// (host.closeDatabaseWindows), then run the archive window. A successful archive or restore
// ends the program through host.endProgram(), without the main window's close sequence.

#include "ArchiveDatabase.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabBar;

namespace gw {

class MaintenanceHost : public ArchiveHost {
public:
    // Step 2 of "Backup Now" / "Restore Now": the end-of-auction and Ad Studio windows close.
    virtual void closeDatabaseWindows() {}
    // After a successful run: the program ends without its close sequence.
    virtual void endProgram() = 0;
};

// Shows the maintenance window modally over `owner`.
void runMaintenance(QWidget* owner, MaintenanceHost& host);

class MaintWindow;
// Fills the Program Upgrades tab of every maintenance window made after the call (the
// upgrade check's window library installs it).
void setUpgradesTabFiller(std::function<void(MaintWindow&, MaintenanceHost&)> filler);

class MaintWindow : public QDialog {
    Q_OBJECT
public:
    MaintWindow(MaintenanceHost& host, QWidget* owner);

    // The Program Upgrades tab's frame, for the upgrade check to fill.
    QWidget* upgradesFrame() const { return frames_[1]; }

    void apply();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectTab(int index);
    void backupOrRestore(ArchiveOperation op);
    void storePlacement();

    MaintenanceHost& host_;
    QTabBar* tabs_ = nullptr;
    QWidget* frames_[2] = {nullptr, nullptr};
    int currentTab_ = 0;
    QLineEdit* days_ = nullptr;
    QCheckBox* upgradeAlways_ = nullptr;
    QLabel* upgradeLabel_ = nullptr;
};

class CompactDatabaseWindow : public QDialog {
    Q_OBJECT
public:
    CompactDatabaseWindow(ArchiveOperation op, MaintenanceHost& host, QWidget* owner);

    ArchiveOperation operation() const { return op_; }
    // The result of the last "&Ok"; nullopt before any.
    std::optional<ArchiveResult> result() const { return result_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void browse();
    void ok();

    ArchiveOperation op_;
    MaintenanceHost& host_;
    QLineEdit* fileName_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* msg_ = nullptr;
    std::optional<ArchiveResult> result_;
};

} // namespace gw
