#pragma once
// Connection-string keywords a client may forward to a server data source's driver.

#include <string>

namespace qn::server {

// Keywords that name files, libraries, extensions, certificates or trace and log
// output, or that pick another driver or data source: no configuration may forward
// them, since a client could then make the server load or write files of its choosing.
bool neverForwarded(const std::string& keyword);

}  // namespace qn::server
