/*
 * Supports the configuration check. It lists the data sources the unixODBC driver manager knows
 * and compares each configured data source with that list. It writes one readable line per entry
 * into the report and returns 1 when an exposed one is missing.
 */
#include "ConfigCheck.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "backend/Backend.h"
#include "core/ServerConfig.h"

namespace qn::exec {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Every data source of the unixODBC configuration (user and system), by lower-case name,
// with its driver description.
std::map<std::string, std::string> odbcDataSources() {
  std::map<std::string, std::string> out;
  backend::Handle env;
  if (!backend::succeeded(env.allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE))) return out;
  // Declares ODBC 3 behaviour on the environment before SQLDataSources uses it.
  SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {};
    SQLCHAR driver[256] = {};
    SQLSMALLINT nameLength = 0, driverLength = 0;
    // SQL_FETCH_FIRST starts the list and SQL_FETCH_NEXT continues; SQL_NO_DATA or any error ends
    // the loop with what was read so far. A failed allocation gives an empty map, so every exposed
    // name then reports as missing.
    SQLRETURN rc = SQLDataSources(env.get(), direction, name, sizeof name, &nameLength, driver,
                                  sizeof driver, &driverLength);
    if (!backend::succeeded(rc)) break;
    direction = SQL_FETCH_NEXT;
    // Lower-cased keys let configuration names match in any case.
    out[lower(reinterpret_cast<char*>(name))] = reinterpret_cast<char*>(driver);
  }
  return out;
}

}  // namespace

int checkDataSources(const server::ServerConfig& config, std::string& report) {
  const auto known = odbcDataSources();
  int result = 0;
  const auto exposed = config.exposedNames();
  // Only a warning: the result stays 0.
  if (exposed.empty()) report += "no data source is exposed: every connect will be refused\n";
  for (const auto& d : config.dataSources) {
    std::string line = "data source " + d.name + ": ";
    // Settings without Expose are reported but never fail the check.
    if (!d.exposed) {
      report += line + "has settings but is not in Expose\n";
      continue;
    }
    auto found = known.find(lower(d.name));
    if (found == known.end()) {
      report += line + "exposed, but NOT DEFINED in the unixODBC configuration\n";
      result = 1;
      continue;
    }
    line += "exposed, driver " + found->second;
    if (d.allowFrom.empty()) {
      line += ", clients from any address";
    } else {
      line += ", clients from";
      for (const auto& n : d.allowFrom) line += " " + n.text();
    }
    report += line + "\n";
  }
  return result;
}

}  // namespace qn::exec
