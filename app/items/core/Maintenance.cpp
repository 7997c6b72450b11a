#include "Maintenance.h"

#include "core/SettingKeys.h"

#include <algorithm>

namespace gw {

namespace {

constexpr qint64 MostDays = 32767; // what the reminder reads back as a whole number

} // namespace

MaintenanceValues loadMaintenanceValues()
{
    MaintenanceValues v;
    v.backupDays = readSetting(keys::BackupDays);
    v.upgradeAlways = readWhole(keys::UpgradeAlways).value_or(1) != 0;
    return v;
}

void applyMaintenanceValues(const MaintenanceValues& v)
{
    // The field holds digits only; a number beyond what the close sequence can read back
    // would make every later close fail, so it is held at the largest it reads.
    QString digits;
    for (QChar c : v.backupDays)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    bool ok = false;
    qint64 days = digits.toLongLong(&ok);
    if (!ok)
        days = digits.isEmpty() ? 0 : MostDays;
    writeSetting(keys::BackupDays, QString::number(std::min(days, MostDays)));
    writeSetting(keys::UpgradeAlways, v.upgradeAlways ? QStringLiteral("1") : QStringLiteral("0"));
}

bool daysKeyAccepted(QChar key)
{
    return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8);
}

QString daysFieldLeft(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("7") : text;
}

} // namespace gw
