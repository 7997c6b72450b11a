/*
 * Supports the setup dialog's server handling and its server data source list without a window.
 * recordServer, serverUnchanged, newServerName and addServerFromRecord compare the data source's
 * address, port and TryIP with a ServerList entry and, when they differ, make a numbered copy of
 * the server from the record. serverDataSources opens its own session on a local Channel, sends
 * request 57 with the user and password, and collects names from the reply; failures become text
 * from the driver's string table.
 */
#include "ServerCheck.h"

#include "driver/odbc/StringTable.h"
#include "driver/session/Session.h"
#include "driver/wire/Channel.h"
#include "driver/wire/Items.h"

#include <cstring>

namespace qn::setup {

using qn::session::ServerDefinition;
using qn::session::ServerList;

ServerDefinition recordServer(const SetupRecord &record) {
    return {record.get(kNetworkAddr), record.get(kPort), record.get(kTryIp), record.get(kStoredIp)};
}

bool serverUnchanged(const ServerList &list, const std::string &server, const SetupRecord &record) {
    const ServerDefinition def = list.definition(server);
    const std::string tryIp = record.get(kTryIp);
    // Only the first character of TryIP counts, so "Y" matches "Yes" while "No" does not.
    return def.ip == record.get(kNetworkAddr) && def.port == record.get(kPort) &&
           def.tryIP.substr(0, 1) == tryIp.substr(0, 1);
}

std::string newServerName(const ServerList &list, const std::string &server) {
    // The loop has no upper bound and ends at the first section without a Port key: with server_1
    // holding a Port and server_2 only an IP, it returns server_2.
    for (int n = 1;; ++n) {
        const std::string name = server + "_" + std::to_string(n);
        if (list.readKey(name, "Port").empty())
            return name;
    }
}

bool addServerFromRecord(ServerList &list, const std::string &name, const SetupRecord &record) {
    // A name already in the list keeps its place and has its definition overwritten; add returning
    // 0 is a failure.
    if (list.positionOf(name) == 0 && list.add(name) == 0)
        return false;
    return list.writeDefinition(name, recordServer(record));
}

namespace {

constexpr std::uint32_t kAllOptions = 1u | 2u | 4u | 8u | 16u;

std::string failureText(const qn::session::SessionFailure &f) {
    if (f.kind == qn::session::SessionFailure::Kind::Message)
        return qn::odbc::stringEntry(f.messageNumber);
    const std::string detail = qn::odbc::communicationText(f.status);
    // A communication status with no text gives an empty string, which the caller reports as no
    // pending error.
    return detail.empty() ? std::string() : qn::odbc::stringEntry(15) + detail;
}

std::string channelText(qn::Channel &channel) {
    const std::string detail = qn::odbc::communicationText(channel.errorCode());
    return detail.empty() ? std::string() : qn::odbc::stringEntry(15) + detail;
}

} // namespace

bool serverDataSources(const ServerTarget &target, std::vector<std::string> &names, std::string &error) {
    names.clear();
    error.clear();
    qn::Channel channel;
    qn::session::SessionState state;
    qn::session::SessionFailure failure;
    std::string serverName = target.serverName;
    qn::session::SessionRequest request;
    // The request points at this local copy, so it has to outlive the session call below.
    request.serverName = &serverName;
    request.networkAddress = target.networkAddr;
    request.storedAddress = target.storedIp;
    request.portText = target.port;
    request.encryption = target.encryption;
    request.timeoutText = "30";
    request.tryStoredAddress = false;
    request.requestedOptions = kAllOptions;
    // Any nonzero result is a failed open; `failure` says whether it carries a message number or a
    // communication status.
    if (qn::session::openServerSession(channel, state, request, failure) != 0) {
        error = failureText(failure);
        return false;
    }
    const bool sent = channel.beginRequest(qn::requestType(57)) && channel.putString(target.user.c_str()) &&
                      channel.putString(target.password.c_str()) && channel.send() && channel.receive();
    if (!sent) {
        error = channelText(channel);
        return false;
    }
    // A nonzero reply code fails with an empty error text.
    if (channel.replyCode() != 0) {
        error.clear();
        return false;
    }
    // Blocks of ten 36-byte names; the list ends at the first empty name.
    for (;;) {
        char block[360] = {};
        std::uint32_t got = 0;
        // Reading stops when peekIndex reports 0 or getBinary fails; either way the names gathered
        // so far count as success.
        if (channel.peekIndex() == 0 || !channel.getBinary(block, sizeof block, &got))
            break;
        for (std::uint32_t at = 0; at + 36 <= got; at += 36) {
            if (block[at] == 0)
                return true;
            // A name that fills all 36 bytes has no terminator, so strnlen caps it at 36.
            names.emplace_back(block + at, strnlen(block + at, 36));
        }
    }
    return true;
}

} // namespace qn::setup
