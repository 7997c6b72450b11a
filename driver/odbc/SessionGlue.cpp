/*
 * Connects a driver Connection to the session layer. openServerSession copies the connection's
 * address, port, timeout, encryption and option fields into a SessionRequest and SessionState,
 * runs the session open over the connection's channel link, and copies the outcome back. A failed
 * open records a diagnostic and clears connected, handshakeDone and optionsApplied, so the next
 * open starts from scratch. A successful open marks the connection up and applies pending options.
 * closeServerSession calls loseAskedAhead before detaching the link.
 */
#include "SessionGlue.h"

#include "Errors.h"
#include "Options.h"

#include "driver/session/Protocol.h"
#include "driver/session/Session.h"

namespace qn::odbc {

// OPTION_WIDE_TYPES is requested only when this is set and the connection also asks for a wide
// connect.
bool gWideTypes = false;

SQLRETURN openServerSession(Connection &conn) {
    if (!conn.link)
        conn.link = makeChannelLink();
    qn::session::SessionState state;
    // A recorded handshake counts only while the link is still open, so a dropped link forces a
    // fresh one.
    state.handshakeDone = conn.handshakeDone && conn.link->isOpen();
    state.result.grantedOptions = conn.grantedOptions;
    state.result.maxStatements = conn.maxStatements;
    qn::session::SessionRequest request;
    request.dataSource = conn.dsn;
    request.serverName = &conn.serverName;
    request.networkAddress = conn.networkAddr;
    request.storedAddress = conn.storedIp;
    request.portText = conn.port;
    request.encryption = conn.encryption;
    request.timeoutText = conn.timeout;
    request.tryStoredAddress = conn.tryIp;
    request.requestedOptions =
        conn.requestedOptions | (conn.wideConnect ? std::uint32_t(qn::protocol::OPTION_WIDE_CONNECT) : 0u) |
        (conn.wideConnect && gWideTypes ? std::uint32_t(qn::protocol::OPTION_WIDE_TYPES) : 0u);
    qn::session::SessionFailure failure;
    // Taken before the call, because granted options and the statement limit are copied back only
    // when this open did the handshake itself.
    const bool hadHandshake = state.handshakeDone;
    if (qn::session::openServerSession(conn.link->channel(), state, request, failure) != 0) {
        // Communication failures keep their native code and status; other failures use the
        // reported SQLSTATE, or 08S01 when none was given.
        if (failure.kind == qn::session::SessionFailure::Kind::Communication)
            recordCommErrorCode(conn, conn.error, failure.nativeCode, failure.sqlState.c_str(), failure.status);
        else
            recordError(conn.error, failure.sqlState.empty() ? "08S01" : failure.sqlState.c_str(),
                        failure.messageNumber);
        conn.connected = false;
        conn.handshakeDone = false;
        conn.optionsApplied = false;
        return SQL_ERROR;
    }
    conn.connected = true;
    conn.handshakeDone = true;
    if (!hadHandshake) {
        conn.grantedOptions = state.result.grantedOptions;
        conn.maxStatements = state.result.maxStatements;
    }
    conn.link->setLastReplyCode(0);
    // Pending options are applied once per successful open; a failed open clears the flag so they
    // are applied again after reconnecting.
    if (!conn.optionsApplied) {
        applyPendingOptions(conn);
        conn.optionsApplied = true;
    }
    return SQL_SUCCESS;
}

void closeServerSession(Connection &conn) {
    loseAskedAhead(conn);
    if (conn.link)
        conn.link->detach();
}

} // namespace qn::odbc
