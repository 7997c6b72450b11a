/*
 * Decides whether a client may reach a data source. The source's policy must exist and be exposed,
 * and when the policy lists AllowFrom networks, the client's IPv4 address must fall inside one of
 * them.
 */
#include "Access.h"

#include "ServerConfig.h"

#include <arpa/inet.h>

namespace qn::server {

bool isExposed(const ServerConfig& config, const std::string& dataSource,
               const std::string& clientAddress) {
    const DataSourcePolicy* policy = config.dataSource(dataSource);
    if (!policy || !policy->exposed) return false;
    if (policy->allowFrom.empty()) return true;
    in_addr a{};
    if (inet_pton(AF_INET, clientAddress.c_str(), &a) != 1) return false;
    const std::uint32_t address = ntohl(a.s_addr);
    for (const Network& n : policy->allowFrom) {
        if (n.contains(address)) return true;
    }
    return false;
}

}  // namespace qn::server
