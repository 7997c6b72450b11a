// The server-changed check and the server data source list: the parts of the setup
// dialogs that need no window.
#pragma once

#include "SetupRecord.h"

#include "driver/session/ServerList.h"

#include <string>
#include <vector>

namespace qn::setup {

// The data source's own idea of its server, as its record holds it.
qn::session::ServerDefinition recordServer(const SetupRecord &record);

// True when the list's definition of `server` still has the data source's address,
// port and the first character of its TryIP.
bool serverUnchanged(const qn::session::ServerList &list, const std::string &server, const SetupRecord &record);

// `server` + "_" + the smallest n from 1 whose section has no Port.
std::string newServerName(const qn::session::ServerList &list, const std::string &server);

// Adds `name` at the end of the list with the data source's address, TryIP, port and
// stored address.
bool addServerFromRecord(qn::session::ServerList &list, const std::string &name, const SetupRecord &record);

// Where the server data source list connects.
struct ServerTarget {
    std::string serverName, networkAddr, storedIp, port, encryption, user, password;
};

// Opens a temporary session and asks for the server's data source names (request 57).
// On failure `error` holds the pending error text, or is empty when there is none.
bool serverDataSources(const ServerTarget &target, std::vector<std::string> &names, std::string &error);

} // namespace qn::setup
