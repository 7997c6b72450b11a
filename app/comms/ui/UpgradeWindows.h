#pragma once
// The upgrade check's windows: the note shown before the daily run (frmUpgradeNote), the
// "Click here to ensure you are up to date." button of the maintenance window, and the daily
// run after start-up.
//
//   installUpgradeCheck();                          // once: fills every maintenance window
//   scheduleDailyUpgradeCheck(mainWindow, host);    // start-up's daily hook

#include "UpgradeCheck.h"

#include <QDialog>

class QCheckBox;

namespace gw {

class MaintenanceHost;
class MaintWindow;

inline constexpr const char* UpgradeNoteCaption = "Checking for Updates...";
extern const char* const UpgradeNoteText;
inline constexpr const char* UpgradeButtonText = "Click here to ensure you are up to date.";

class UpgradeNoteWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpgradeNoteWindow(QWidget* owner = nullptr);
    QCheckBox* showAtStartup() const { return show_; }

private:
    QCheckBox* show_ = nullptr;
};

// The check as the windows run it: an open Options panel is closed, "Yes" ends the program
// through the maintenance host.
class WindowUpgradeHost : public upgrade::UpgradeHost {
public:
    explicit WindowUpgradeHost(MaintenanceHost& host) : host_(host) {}
    void closeOptionsPanel() override;
    void endProgram() override;

private:
    MaintenanceHost& host_;
};

// Adds the button to the Program Upgrades tab of `window`.
void addUpgradeButton(MaintWindow& window, MaintenanceHost& host);
void installUpgradeCheck();

// Shows the note (modal, unless "Show Upgrade Note at Startup" is 0), then runs the check.
// When prompts do not wait for a user (GW_PROMPT_STDERR), the note is a line on stderr.
upgrade::CheckOutcome runDailyUpgradeCheck(QWidget* mainWindow, upgrade::UpgradeHost& host);
// Runs the daily check once the event loop has taken over, so the main window is up and
// painted first; nothing runs when the main window has gone by then.
void scheduleDailyUpgradeCheck(QWidget* mainWindow, MaintenanceHost& host);

} // namespace gw
