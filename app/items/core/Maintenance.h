#pragma once
// The maintenance window's values and rules, without the window: the backup-reminder days
// and the upgrade check box, read from and written to the "Maint" settings.

#include <QChar>
#include <QString>

namespace gw {

struct MaintenanceValues {
    QString backupDays = QStringLiteral("7"); // the days field's text
    bool upgradeAlways = true;                // the check box
};

// Window load: "BackupDays" (default 7) and "UpgradeAlways" (default 1).
MaintenanceValues loadMaintenanceValues();
// "&Apply": "BackupDays" as the whole part of the days field's number, "UpgradeAlways" 0/1.
void applyMaintenanceValues(const MaintenanceValues& v);

// The days field takes only the digits and backspace.
bool daysKeyAccepted(QChar key);
// The days field losing the focus: empty or blank becomes "7".
QString daysFieldLeft(const QString& text);

} // namespace gw
