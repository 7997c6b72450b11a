#pragma once
// Which server data sources a client may reach.

#include <string>

namespace qn::server {

struct ServerConfig;

// True when `dataSource` is listed in Expose (name in any case) and, if its section names
// AllowFrom networks, `clientAddress` (dotted IPv4) lies in one of them.
bool isExposed(const ServerConfig& config, const std::string& dataSource,
               const std::string& clientAddress);

}  // namespace qn::server
