// The configuration reader on arbitrary text, with the access check on what it accepted.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Access.h"
#include "core/ServerConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qn::server;
  ServerConfig config;
  std::string error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!loadConfigText(text, config, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  for (const DataSourcePolicy& d : config.dataSources) {
    if (d.name.empty() || config.dataSource(d.name) != &d) std::abort();
    for (const Network& n : d.allowFrom) {
      Network again;
      if (!parseNetwork(n.text(), again) || again.address != n.address || again.mask != n.mask) std::abort();
    }
    for (const char* client : {"127.0.0.1", "10.1.2.3", "0.0.0.0", "x"}) {
      if (isExposed(config, d.name, client) && !d.exposed) std::abort();
    }
  }
  return 0;
}
