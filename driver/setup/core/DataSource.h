// Data sources in ODBC.INI and the driver's registration, through the ODBC installer.
#pragma once

#include "SetupRecord.h"

#include <functional>
#include <string>

namespace qn::setup {

inline constexpr const char *kDriverDescription = "Quill Net Internet Driver";

// A key of a data source's section; `fallback` when missing.
std::string dataSourceKey(const std::string &dsn, const char *key, const char *fallback = "");

// Fills every slot not given from the data source's keys (the opening of the dialog).
void loadMissingSlots(SetupRecord &record, const std::string &dsn);

enum class WriteResult { Written, EmptyName, RegisterFailed };

// Registers the name with its driver, writes the thirteen keys in order and, when the
// data source was renamed, removes the section of the opening name.
WriteResult writeDataSource(const SetupRecord &record);

bool removeDataSource(const std::string &dsn);

// ConfigDSN's request codes.
enum Request : unsigned short { kAddDsn = 1, kConfigDsn = 2, kRemoveDsn = 3 };

// A zeroed record filled from the attributes, with the opening name and flags set.
void prepareRecord(SetupRecord &record, void *window, unsigned short request, const char *driver,
                   const char *attributes);

// ConfigDSN without a window: remove, or write the attributes. A data source that is
// configured keeps the keys the attributes do not name.
bool configureWithoutWindow(SetupRecord &record, unsigned short request);

// Registers the driver with the installer: description, driver file, setup file and
// ExFetchMapping = 0. Returns the installer's result.
bool installDriver(const std::string &driverPath, const std::string &setupPath);

// The time-out field: digits and blanks, at most 20 characters, at least one digit.
bool validTimeout(const std::string &field);

} // namespace qn::setup
