/*
 * Turns the settings text and the command line into a ServerConfig. loadConfigFile reads a whole
 * file and hands it to loadConfigText, which walks it line by line. It tracks whether a
 * "[datasource NAME]" section is open and passes each key/value pair either to applyConfigValue
 * for top-level keys or to applyDataSourceValue for that data source's entry. parseCommandLine
 * collects its options, loads every --config file first, then applies the other options through
 * applyConfigValue so they override the file. Small parsers in the anonymous namespace check
 * numbers, durations, lists and IPv4 networks, and the first bad line stops loading with its
 * message in error.
 */
#include "ServerConfig.h"

#include "Forwarding.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace qn::server {
namespace {

// Strips spaces, tabs, CR and LF from both ends; an all-blank string returns empty before any
// substr with npos.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Lower-cases byte by byte; the cast to unsigned char keeps tolower defined for bytes above 127.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Decimal or 0x-prefixed hexadecimal, within [low, high]; nothing else on the line.
bool parseNumber(const std::string& text, std::uint64_t low, std::uint64_t high,
                 std::uint64_t& out) {
    const std::string t = trim(text);
    // Signs are refused up front because stoull accepts a leading minus and wraps it, so "-1"
    // would come back as 18446744073709551615.
    if (t.empty() || t[0] == '-' || t[0] == '+') return false;
    std::size_t used = 0;
    unsigned long long v = 0;
    try {
        // Base 16 is chosen only when something follows "0x"; stoull in base 16 skips the prefix
        // itself, so "0x1F" gives 31. A bare "0x" is read as decimal, stops after the "0" and
        // fails the length check below.
        const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
        v = std::stoull(t, &used, hex ? 16 : 10);
    } catch (...) {
        return false;
    }
    // used must cover the whole text, so "12abc" or "8 8" fails; only then is the value
    // range-checked.
    if (used != t.size() || v < low || v > high) return false;
    out = v;
    return true;
}

// Seconds with an optional fraction ("0.5"), within [low, high], as milliseconds.
bool parseSeconds(const std::string& text, double low, double high, std::uint32_t& ms) {
    const std::string t = trim(text);
    // Only digits and at most one dot pass, so signs, exponents, "inf" and "nan" never reach
    // strtod; "." alone is refused, while ".5" and "5." read as 0.5 and 5.
    if (t.empty() || t.find_first_not_of("0123456789.") != std::string::npos ||
        std::count(t.begin(), t.end(), '.') > 1 || t == ".") {
        return false;
    }
    const double seconds = std::strtod(t.c_str(), nullptr);
    if (!(seconds >= low && seconds <= high)) return false;
    // Rounds to a whole millisecond: "2.25" gives 2250.5, truncated to 2250; the largest value,
    // 604800 seconds, becomes 604800000 ms, inside uint32.
    ms = static_cast<std::uint32_t>(seconds * 1000.0 + 0.5);
    return true;
}

// Comma-separated items, trimmed; empty items are dropped.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    // "a, ,b," gives {"a","b"}; an empty or all-comma text gives an empty vector.
    while (std::getline(in, item, ',')) {
        item = trim(item);
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

bool sameName(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

}  // namespace

std::string Network::text() const {
    int bits = 0;
    // Counts the prefix length by shifting the mask left until it is empty: a contiguous
    // 0xFFFFFF00 takes 24 shifts and prints "/24"; mask 0 prints "/0".
    for (std::uint32_t m = mask; m; m <<= 1) ++bits;
    char buffer[32];
    // address is in host order, so its top byte prints first: 0x0A000000 prints as 10.0.0.0.
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u/%d", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF, bits);
    return buffer;
}

bool parseNetwork(const std::string& text, Network& out) {
    const std::string t = trim(text);
    const auto slash = t.find('/');
    // With no slash, substr(0, npos) keeps the whole text as the host part.
    const std::string host = t.substr(0, slash);
    in_addr a{};
    if (host.empty() || inet_pton(AF_INET, host.c_str(), &a) != 1) return false;
    // No prefix means a single host, /32.
    std::uint64_t bits = 32;
    if (slash != std::string::npos && !parseNumber(t.substr(slash + 1), 0, 32, bits)) return false;
    // parseNumber would also take "0x10" or blanks after the slash, so this second check insists
    // on plain decimal digits.
    if (slash != std::string::npos && t.substr(slash + 1).find_first_not_of("0123456789") !=
                                          std::string::npos) {
        return false;
    }
    // Prefix 0 is special-cased because shifting a 32-bit value by 32 is undefined; /24 gives ~0
    // << 8 = 0xFFFFFF00.
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t(0) << (32 - bits);
    // inet_pton wrote network byte order; the mask test and contains() work on host-order numbers.
    const std::uint32_t address = ntohl(a.s_addr);
    // 10.0.0.1/8 is more likely a typing slip than a wish for all of 10/8.
    if ((address & ~mask) != 0) return false;
    out.address = address;
    out.mask = mask;
    return true;
}

std::optional<std::string> ServerConfig::value(const std::string& key) const {
    // Keys are stored lower-cased by applyConfigValue, so "Port" and "PORT" find the same entry.
    const auto it = values.find(lower(key));
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// The returned pointer points into dataSources and, like any vector element, may move when a later
// addDataSource appends.
const DataSourcePolicy* ServerConfig::dataSource(const std::string& name) const {
    for (const auto& d : dataSources) {
        if (sameName(d.name, name)) return &d;
    }
    return nullptr;
}

// Returns the existing entry for a name in any case, so "[datasource Sales]" and "Expose = sales"
// share one policy that keeps the first spelling; otherwise appends a new one.
DataSourcePolicy& ServerConfig::addDataSource(const std::string& name) {
    for (auto& d : dataSources) {
        if (sameName(d.name, name)) return d;
    }
    dataSources.push_back(DataSourcePolicy{});
    dataSources.back().name = name;
    return dataSources.back();
}

// Follows dataSources order, the order of first mention, which may differ from the order within
// Expose lines.
std::vector<std::string> ServerConfig::exposedNames() const {
    std::vector<std::string> out;
    for (const auto& d : dataSources) {
        if (d.exposed) out.push_back(d.name);
    }
    return out;
}

bool applyDataSourceValue(const std::string& key, const std::string& value,
                          DataSourcePolicy& policy, std::string& error) {
    const std::string k = lower(trim(key));
    const std::string v = trim(value);
    if (k == "allowfrom") {
        // Repeated AllowFrom lines keep appending, so networks add up across lines.
        const auto items = splitList(v);
        if (items.empty()) {
            // An empty list would read as "anyone" to some and "no one" to others.
            error = "AllowFrom needs at least one network";
            return false;
        }
        // Networks appended before a failing item stay in the policy, but the failure stops the
        // whole load.
        for (const auto& item : items) {
            Network n;
            if (!parseNetwork(item, n)) {
                error = "invalid network in AllowFrom: '" + item +
                        "' (expected a.b.c.d or a.b.c.d/bits, no host bits)";
                return false;
            }
            policy.allowFrom.push_back(n);
        }
        return true;
    }
    if (k == "forwardkeywords") {
        // An empty ForwardKeywords value is accepted and adds nothing; each item is checked with
        // neverForwarded before it is appended.
        for (const auto& item : splitList(v)) {
            if (neverForwarded(item)) {
                error = "ForwardKeywords may not name '" + item +
                        "': keywords that name files, libraries, drivers or trace and log output are "
                        "never forwarded";
                return false;
            }
            policy.forwardKeywords.push_back(item);
        }
        return true;
    }
    // A mistyped AllowFrom must not silently leave a data source open to everyone.
    error = "unknown key in [datasource " + policy.name + "]: " + trim(key);
    return false;
}

bool applyConfigValue(const std::string& key, const std::string& value, ServerConfig& config,
                      std::string& error) {
    const std::string k = lower(trim(key));
    const std::string v = trim(value);
    std::uint64_t n = 0;
    // Shared range check for integer keys: it writes the value into n or sets an error naming the
    // range, e.g. "invalid value for Port: '70000' (expected 0..65535)".
    auto number = [&](std::uint64_t low, std::uint64_t high) {
        if (parseNumber(v, low, high, n)) return true;
        error = "invalid value for " + key + ": '" + v + "' (expected " + std::to_string(low) +
                ".." + std::to_string(high) + ")";
        return false;
    };
    if (k == "listen") {
        if (v.empty()) {
            error = "empty listen address";
            return false;
        }
        config.listenAddress = v;
    } else if (k == "port") {
        if (!number(0, 65535)) return false;
        config.port = static_cast<std::uint16_t>(n);
    } else if (k == "portfile" || k == "port-file") {
        config.portFile = v;
    } else if (k == "plugindir" || k == "plugin-dir") {
        config.pluginDir = v;
    } else if (k == "encryption") {
        // "none" in any case turns encryption off by storing an empty name; any other value is
        // stored as written.
        config.encryption = lower(v) == "none" ? std::string() : v;
    } else if (k == "options") {
        // Accepts 0 through 31, the five low option bits.
        if (!number(0, 0x1F)) return false;
        config.grantableOptions = static_cast<std::uint32_t>(n);
    } else if (k == "maxmessagesize") {
        // Below 1024 even a handshake reply would not fit comfortably; the cap keeps a
        // client from making the server reserve absurd buffers.
        if (!number(1024, 64u * 1024 * 1024)) return false;
        config.maxMessageSize = static_cast<std::uint32_t>(n);
    } else if (k == "maxstatements") {
        if (!number(0, std::numeric_limits<std::uint32_t>::max())) return false;
        config.maxStatements = static_cast<std::uint32_t>(n);
    } else if (k == "maxconnections") {
        if (!number(1, 100000)) return false;
        config.maxConnections = static_cast<std::uint32_t>(n);
    } else if (k == "maxpendinghandshakes") {
        if (!number(1, 100000)) return false;
        config.maxPendingHandshakes = static_cast<std::uint32_t>(n);
    } else if (k == "handshaketimeout" || k == "idletimeout" || k == "graceperiod") {
        std::uint32_t ms = 0;
        // The handshake needs some time even on a slow link; 0 means "none" only for idle.
        const double low = k == "idletimeout" ? 0 : 0.05;
        if (!parseSeconds(v, low, 86400.0 * 7, ms)) {
            error = "invalid value for " + trim(key) + ": '" + v + "' (expected seconds, " +
                    (low == 0 ? std::string("0") : std::string("0.05")) + "..604800)";
            return false;
        }
        (k == "handshaketimeout" ? config.handshakeTimeoutMs
                                 : k == "idletimeout" ? config.idleTimeoutMs
                                                      : config.gracePeriodMs) = ms;
    } else if (k == "loglevel" || k == "log-level") {
        if (!parseLogLevel(v, config.logLevel)) {
            error = "invalid value for " + trim(key) + ": '" + v +
                    "' (expected error, warning, info or debug)";
            return false;
        }
    } else if (k == "expose") {
        // Lines add up, so a long list can be split.
        for (const auto& name : splitList(v)) config.addDataSource(name).exposed = true;
    }
    // Every key that gets here is stored under its lower-cased name, known or not, and a repeated
    // key overwrites the earlier value; values that fail return before this.
    config.values[k] = v;
    return true;
}

bool loadConfigText(const std::string& text, ServerConfig& config, std::string& error) {
    std::istringstream in(text);
    std::string line;
    // Counts every line, blank and comment lines too, so messages point at the real line of the
    // file.
    int lineNo = 0;
    std::string section;  // data source of the current section; empty at top level
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string t = trim(line);
        // Comment markers count only as the first non-blank character; a '#' after a value stays
        // part of the value.
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        if (t[0] == '[') {
            // "[" alone fails here too, since its last character is the opening bracket.
            if (t.back() != ']') {
                error = "line " + std::to_string(lineNo) + ": expected [section]";
                return false;
            }
            const std::string inner = trim(t.substr(1, t.size() - 2));
            const auto space = inner.find_first_of(" \t");
            // Any section header first returns to top level, so "[other]" after a data source
            // section ends it.
            section.clear();
            // Only the first word is compared, in any case; "[DataSource  Sales ]" names "Sales"
            // after trimming.
            if (lower(inner.substr(0, space)) == "datasource") {
                section = space == std::string::npos ? std::string() : trim(inner.substr(space));
                if (section.empty()) {
                    error = "line " + std::to_string(lineNo) + ": [datasource] needs a name";
                    return false;
                }
                // Creating the entry at the header lists a data source even when its section has
                // no keys, and checkDataSources then reports it if Expose never names it.
                config.addDataSource(section);
            }
            continue;
        }
        // The split is at the first '=', so a value may itself contain '='.
        const auto eq = t.find('=');
        if (eq == std::string::npos || trim(t.substr(0, eq)).empty()) {
            error = "line " + std::to_string(lineNo) + ": expected key = value";
            return false;
        }
        std::string why;
        // In a section each line looks the entry up by name again; addDataSource finds the one
        // created at the header.
        const bool applied =
            section.empty()
                ? applyConfigValue(t.substr(0, eq), t.substr(eq + 1), config, why)
                : applyDataSourceValue(t.substr(0, eq), t.substr(eq + 1),
                                       config.addDataSource(section), why);
        if (!applied) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
    }
    return true;
}

bool loadConfigFile(const std::string& path, ServerConfig& config, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read configuration file " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!loadConfigText(text.str(), config, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

const char* usageText() {
    return "usage: quillnet-server [--config FILE] [--listen ADDRESS] [--port N]\n"
           "                       [--port-file PATH] [--plugin-dir DIR] [--encryption PLUGIN]\n"
           "                       [--log-level error|warning|info|debug] [--check-config]\n";
}

bool parseCommandLine(const std::vector<std::string>& args, ServerConfig& config,
                      std::string& error, bool& help) {
    help = false;
    // The file first, wherever --config stands, so that other options override it.
    std::vector<std::pair<std::string, std::string>> options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --help ends parsing at once with success; later arguments are not checked and no
        // collected option is applied.
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        }
        if (a == "--check-config") {
            config.checkOnly = true;
            continue;
        }
        static const char* const known[] = {"--config",     "--listen",     "--port",
                                            "--port-file",  "--plugin-dir", "--encryption",
                                            "--log-level"};
        // Every other argument must be one of these options, and each takes the next argument as
        // its value, even one that starts with "--".
        if (std::find(std::begin(known), std::end(known), a) == std::end(known)) {
            error = "unknown argument: " + a;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        // Stores the name without its dashes, the form applyConfigValue's keys expect.
        options.emplace_back(a.substr(2), args[++i]);
    }
    for (const auto& [name, value] : options) {
        // Several --config files load in command-line order, later files overriding earlier ones
        // for the same key.
        if (name == "config" && !loadConfigFile(value, config, error)) return false;
    }
    for (const auto& [name, value] : options) {
        // The other options apply in their order, so a repeated --port keeps its last value.
        if (name != "config" && !applyConfigValue(name, value, config, error)) return false;
    }
    return true;
}

}  // namespace qn::server
