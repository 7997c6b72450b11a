#pragma once
// Settings of one server run: the configuration file, then the command line on top.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Log.h"

namespace qn::server {

// An IPv4 network such as 10.0.0.0/8 (a bare address is a /32). Host byte order.
struct Network {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    bool contains(std::uint32_t hostOrderAddress) const {
        return (hostOrderAddress & mask) == address;
    }
    std::string text() const;
};

// "a.b.c.d" or "a.b.c.d/n" with no bits set below the mask; false otherwise.
bool parseNetwork(const std::string& text, Network& out);

// Settings of one server data source: a "[datasource NAME]" section, its name in Expose,
// or both.
struct DataSourcePolicy {
    std::string name;                          // as first written
    bool exposed = false;                      // listed in Expose
    std::vector<Network> allowFrom;            // empty: clients from any address
    std::vector<std::string> forwardKeywords;  // connection-string keywords passed through
};

struct ServerConfig {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t port = 4545;               // 0 = any free port
    std::string portFile;                    // written once listening (tests read it)
    std::string pluginDir;                   // where relative plug-in names are looked up
    std::string encryption;                  // plug-in library; empty = no encryption
    std::uint32_t grantableOptions = 0x1F;   // option bits the server may grant
    std::uint32_t maxMessageSize = 1048576;  // body limit announced in the handshake
    std::uint32_t maxStatements = 0;         // per connection; 0 = no limit
    std::uint32_t maxConnections = 256;      // beyond this a client is refused at once
    std::uint32_t maxPendingHandshakes = 32; // connections still before their handshake
    std::uint32_t handshakeTimeoutMs = 10000;
    std::uint32_t idleTimeoutMs = 30 * 60 * 1000;  // 0 = none
    std::uint32_t gracePeriodMs = 10000;     // after SIGTERM, for running calls to end
    LogLevel logLevel = LogLevel::Info;
    bool checkOnly = false;                  // --check-config: validate, report, exit
    // Every top-level key of the file, lower-cased, so request executors can read their own.
    std::map<std::string, std::string> values;
    // Every data source named by Expose or by a section, in order of first mention.
    std::vector<DataSourcePolicy> dataSources;

    // The value of a top-level key of the file (any case), if present.
    std::optional<std::string> value(const std::string& key) const;
    // The settings of a data source (name in any case), or null when it is never named.
    const DataSourcePolicy* dataSource(const std::string& name) const;
    DataSourcePolicy& addDataSource(const std::string& name);
    // The names listed in Expose, in order.
    std::vector<std::string> exposedNames() const;
};

// Reads "key = value" lines into `config`. Blank lines and lines starting with '#' or ';'
// are ignored. "[datasource NAME]" starts the settings of one data source (AllowFrom,
// ForwardKeywords); any other "[section]" line returns to top-level keys. Returns false
// with a message in `error` for an unreadable file, a line without '=', an invalid value
// of a known key or an unknown key in a data source section.
bool loadConfigText(const std::string& text, ServerConfig& config, std::string& error);
bool loadConfigFile(const std::string& path, ServerConfig& config, std::string& error);

// Applies one known key (case-insensitive) to `config`; unknown keys are only stored.
bool applyConfigValue(const std::string& key, const std::string& value, ServerConfig& config,
                      std::string& error);
// Applies one key of a "[datasource NAME]" section.
bool applyDataSourceValue(const std::string& key, const std::string& value,
                          DataSourcePolicy& policy, std::string& error);

// Command line: --config <file> --listen <address> --port <n> --port-file <path>
// --plugin-dir <dir> --encryption <plug-in> --log-level <level> --check-config. Values on
// the command line win over the file.
// Returns false with `error` set on a bad argument; `help` is set for --help.
bool parseCommandLine(const std::vector<std::string>& args, ServerConfig& config,
                      std::string& error, bool& help);

const char* usageText();

}  // namespace qn::server
