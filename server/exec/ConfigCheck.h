#pragma once
// quillnet-server --check-config: what the configuration exposes, checked against the
// data sources unixODBC knows in this environment.
#include <string>

namespace qn::server {
struct ServerConfig;
}

namespace qn::exec {

// Appends one line per exposed data source (found, with its driver, or missing) and per
// data source with settings that is not exposed. Returns 0 when every exposed data source
// is defined, 1 otherwise.
int checkDataSources(const server::ServerConfig& config, std::string& report);

}  // namespace qn::exec
