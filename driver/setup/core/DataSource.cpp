/*
 * Reads, writes and removes data source sections of odbc.ini and registers the driver, all through
 * ODBC installer calls. prepareRecord builds a zeroed record from the attributes and keeps the
 * opening name. configureWithoutWindow then removes the section; for a configure request it first
 * fills the slots the attributes left out from the existing section, then calls writeDataSource.
 * writeDataSource registers the name, writes the kWriteOrder keys and deletes the opening section
 * when the name changed.
 */
#include "DataSource.h"

#include "Attributes.h"

#include <odbcinst.h>
#include <strings.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace qn::setup {

std::string dataSourceKey(const std::string &dsn, const char *key, const char *fallback) {
    // The zeroed 256-byte buffer bounds what the installer may return; a missing key yields
    // `fallback`.
    char value[256] = {};
    SQLGetPrivateProfileString(dsn.c_str(), key, fallback, value, sizeof value, "odbc.ini");
    return value;
}

void loadMissingSlots(SetupRecord &record, const std::string &dsn) {
    for (const KeyOrder &k : kWriteOrder)
        if (!record.isGiven(k.slot))
            record.set(k.slot, dataSourceKey(dsn, k.key), false);
    if (!record.isGiven(kBulkRowset))
        record.set(kBulkRowset, dataSourceKey(dsn, "BulkRowset"), false);
}

WriteResult writeDataSource(const SetupRecord &record) {
    const std::string name = record.get(kDsn);
    if (record.addFlag && name.empty())
        return WriteResult::EmptyName;
    // An empty name on a configure request fails here, as does a name SQLWriteDSNToIni refuses; no
    // key has been written yet and the opening section is untouched.
    if (name.empty() || !SQLWriteDSNToIni(name.c_str(), record.driver))
        return WriteResult::RegisterFailed;
    // All thirteen keys are written even when empty, so an add leaves each of them with an empty
    // value.
    for (const KeyOrder &k : kWriteOrder)
        SQLWritePrivateProfileString(name.c_str(), k.key, record.get(k.slot).c_str(), "odbc.ini");
    // Written when it has a value, or to change one: without it the driver's default holds.
    const std::string bulk = record.get(kBulkRowset);
    if (!bulk.empty() || !dataSourceKey(name, "BulkRowset").empty())
        SQLWritePrivateProfileString(name.c_str(), "BulkRowset", bulk.c_str(), "odbc.ini");
    const std::string opening(record.openingName, strnlen(record.openingName, sizeof record.openingName));
    // Compared without regard to case, so changing "new" to "NEW" is not a rename and removes
    // nothing.
    if (!opening.empty() && strcasecmp(opening.c_str(), name.c_str()) != 0)
        SQLRemoveDSNFromIni(opening.c_str());
    return WriteResult::Written;
}

bool removeDataSource(const std::string &dsn) { return !dsn.empty() && SQLRemoveDSNFromIni(dsn.c_str()); }

void prepareRecord(SetupRecord &record, void *window, unsigned short request, const char *driver,
                   const char *attributes) {
    // Zeroing clears every value and given flag, and keeps the strncpy copies below terminated
    // because each copies at most one byte less than its array.
    std::memset(&record, 0, sizeof record);
    parseAttributes(attributes, record);
    const std::string name = record.get(kDsn);
    std::strncpy(record.openingName, name.c_str(), sizeof record.openingName - 1);
    record.parentWindow = window;
    if (driver)
        std::strncpy(record.driver, driver, sizeof record.driver - 1);
    record.addFlag = request == kAddDsn;
    // Matches "default" as well as "Default", but not "defaults".
    record.defaultFlag = strcasecmp(name.c_str(), "Default") == 0;
    record.setupMode = 1;
}

bool configureWithoutWindow(SetupRecord &record, unsigned short request) {
    // Remove needs a DSN attribute; without one nothing is removed and the call fails.
    if (request == kRemoveDsn)
        return record.isGiven(kDsn) && removeDataSource(record.get(kDsn));
    // Any request code other than add, configure or remove fails.
    if (request != kAddDsn && request != kConfigDsn)
        return false;
    if (!record.isGiven(kDsn))
        return false;
    // Configuring must not wipe what the attributes leave out.
    if (request == kConfigDsn)
        loadMissingSlots(record, record.get(kDsn));
    return writeDataSource(record) == WriteResult::Written;
}

bool installDriver(const std::string &driverPath, const std::string &setupPath) {
    if (driverPath.empty())
        return false;
    std::vector<char> list;
    auto add = [&](const std::string &s) {
        list.insert(list.end(), s.begin(), s.end());
        list.push_back('\0');
    };
    add(kDriverDescription);
    add("Driver=" + driverPath);
    if (!setupPath.empty())
        add("Setup=" + setupPath);
    add("ExFetchMapping=0");
    // The extra zero closes the list, e.g. "<description>\0Driver=/d.so\0ExFetchMapping=0\0\0"
    // when no setup path is given.
    list.push_back('\0');
    // unixODBC's SQLInstallDriver insists on an installation file; the Ex form takes the list alone.
    char path[292] = {};
    WORD pathLength = 0;
    DWORD usage = 0;
    return SQLInstallDriverEx(list.data(), nullptr, path, sizeof path, &pathLength, ODBC_INSTALL_COMPLETE, &usage);
}

bool validTimeout(const std::string &field) {
    // More than 20 characters fails: "00000000000000000001" (20 characters) passes, the same with
    // one more zero does not.
    if (field.size() > 20)
        return false;
    bool digit = false;
    for (char c : field) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c != ' ')
            return false;
    }
    // An empty or all-blank field has no digit and fails; "-1" fails at '-' and "1.5" at '.'.
    return digit;
}

} // namespace qn::setup
