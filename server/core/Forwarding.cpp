#include "Forwarding.h"

#include <algorithm>
#include <cctype>

namespace qn::server {

bool neverForwarded(const std::string& keyword) {
    std::string k;
    for (unsigned char c : keyword)
        if (!std::isspace(c)) k += static_cast<char>(std::tolower(c));
    // By name: other drivers and data sources, file databases, and keywords known to
    // write logs or load code.
    static const char* const names[] = {"driver", "dsn",   "filedsn", "savefile", "setup", "database",
                                        "dbq",    "debug", "commlog", "pqopt",    "sslkey", "sslcrl",
                                        "loadext"};
    for (const char* n : names)
        if (k == n) return true;
    // By kind, for drivers not known here.
    static const char* const parts[] = {"file", "dir", "path", "lib", "dll", "trace", "cert"};
    return std::any_of(std::begin(parts), std::end(parts),
                       [&](const char* p) { return k.find(p) != std::string::npos; });
}

}  // namespace qn::server
