/*
 * Serves one client socket on its own thread. serveConnection builds a Conversation, which loops
 * reading one message and sending one reply until the client leaves, framing is lost or a send
 * fails. Probes are answered at any time without a session. The handshake grants options, creates
 * the request handler and registers it in the ConnectionState shared with the listener. Only after
 * that are negative-typed requests passed to the handler. On destruction the handler is detached
 * before it hears of the disconnect, and one summary line is logged.
 */
#include "Connection.h"

#include "Encryption.h"
#include "Log.h"
#include "RequestHandler.h"
#include "ServerConfig.h"
#include "driver/session/Protocol.h"
#include "driver/wire/Items.h"
#include "driver/wire/MessageBuffer.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace qn::server {
namespace {

namespace proto = qn::protocol;


// Owns the two buffers of a connection: requests are read into one and replies built in
// the other, so a handler can read the request while it writes the reply.
struct Buffers {
    qn::MessageBuffer in;
    qn::MessageBuffer out;
    bool ok = false;
    // Both buffers get the configured size limit and, when encryption is set, the same encryption
    // attached, so every message in either direction passes through it; ok stays false if either
    // initialisation fails, and run then ends at once.
    Buffers(const ServerConfig& config, const Encryption* encryption) {
        ok = msgInitialize(&in) == 1 && msgInitialize(&out) == 1;
        if (!ok) return;
        qn::setMaxSize(in, config.maxMessageSize);
        qn::setMaxSize(out, config.maxMessageSize);
        if (encryption) {
            encryption->attach(in);
            encryption->attach(out);
        }
    }
    ~Buffers() {
        msgDestroy(&in);
        msgDestroy(&out);
    }
    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;
};

class Conversation {
public:
    // started_ is taken here so the summary's elapsed time covers the whole conversation,
    // including the handshake.
    explicit Conversation(const ConnectionSetup& setup)
        : setup_(setup), state_(*setup.state), buffers_(*setup.config, setup.encryption),
          started_(steadyMs()) {
        context_.id = setup.id;
        context_.peerAddress = setup.peer;
        context_.config = setup.config;
    }

    // Detaching under the state's mutex first means a cancel from the listener can no longer reach
    // handler_, which is destroyed after this body.
    ~Conversation() {
        state_.detach();
        if (handler_) handler_->disconnected(context_);
        logSummary();
    }

    void run() {
        if (!buffers_.ok) {
            logError(tag() + "out of memory");
            return;
        }
        while (step()) {
        }
    }

private:
    std::string tag() const { return "client " + std::to_string(setup_.id) + " (" + setup_.peer + "): "; }
    bool encrypting() const { return setup_.encryption && setup_.encryption->active(); }

    // One message in, one reply out. False ends the conversation.
    bool step() {
        qn::MessageBuffer& in = buffers_.in;
        const std::uint32_t status = msgReceive(setup_.fd, &in, nullptr);
        // The count covers header plus body, including a body that could not be decrypted.
        if (status == qn::MESSAGE_OK || status == qn::MESSAGE_DECRYPT_FAILED) {
            bytesIn_ += qn::kHeaderSize + msgGetSize(&in);
        }
        if (status == qn::MESSAGE_DECRYPT_FAILED) {
            // The body was read whole, so the stream is still in step.
            logWarning(tag() + "message could not be decrypted");
            // Before the handshake a decryption failure refuses and ends the conversation;
            // afterwards it only gets an error reply and the loop goes on.
            if (!handshakeDone_) return refuse(proto::REFUSE_DECRYPT_FAILED);
            return reply(msgGetType(&in), proto::kReplyError);
        }
        if (status == qn::MESSAGE_INVALID_FORMAT || status == qn::MESSAGE_SIZE_TOO_BIG) {
            // Framing is lost: nothing after this header can be trusted.
            logWarning(tag() + (status == qn::MESSAGE_SIZE_TOO_BIG ? "message too large"
                                                                 : "malformed message") +
                    ", closing");
            // The gentle close happens only if the error reply went out; the conversation ends
            // either way.
            if (reply(0, proto::kReplyError)) closeGently();
            return false;
        }
        if (status != qn::MESSAGE_OK) return false;  // gone, reset or shut down

        const std::int32_t type = msgGetType(&in);
        // A probe is answered before or after the handshake and needs no handler.
        if (type == qn::kProbeType) {
            msgClean(&buffers_.out);
            msgSetType(&buffers_.out, qn::kProbeReplyType);
            msgSetExtraData(&buffers_.out, qn::kProbeExtra);
            return send();
        }
        if (type == qn::kHandshakeType) return handshake();
        // Requests carry negative types; a non-negative unknown type, or any request before the
        // handshake, gets an error reply but keeps the conversation open.
        if (type >= 0 || !handshakeDone_) {
            logWarning(tag() + "unexpected message type " + std::to_string(type));
            return reply(type, proto::kReplyError);
        }
        return request(type);
    }

    bool handshake() {
        qn::MessageBuffer& in = buffers_.in;
        if (msgGetExtraData(&in) != qn::kHandshakeExtra) {
            logWarning(tag() + "handshake of another protocol version");
            return refuse(proto::REFUSE_BAD_SERVER_LIBRARY);
        }
        std::uint32_t requested = 0;
        if (!readFirstLong(requested)) {
            logWarning(tag() + "malformed handshake");
            return refuse(proto::REFUSE_INIT_FAILED);
        }
        const ServerConfig& config = *setup_.config;
        context_.requestedOptions = requested;
        // Only options the configuration allows are granted, e.g. requested 0b0111 with grantable
        // 0b0101 gives 0b0101.
        context_.grantedOptions = requested & config.grantableOptions;
        context_.maxMessageSize = config.maxMessageSize;
        context_.maxStatements = config.maxStatements;
        // A repeated handshake refreshes options and limits but keeps the existing handler.
        if (!handshakeDone_ && setup_.factory) {
            handler_ = setup_.factory->create(context_);
            if (!handler_) {
                logWarning(tag() + "no request handler");
                return refuse(proto::REFUSE_NO_THREAD);
            }
            state_.attach(handler_.get(), &context_);
        }
        handshakeDone_ = true;
        state_.setPhase(ConnectionState::Idle);

        qn::MessageBuffer& out = buffers_.out;
        msgClean(&out);
        msgSetType(&out, qn::kHandshakeType);
        msgSetExtraData(&out, qn::kHandshakeExtra);
        // One item: a 12-byte header whose type and length words sit at offsets 4 and 8, then the
        // granted options, maximum message size and maximum statements.
        unsigned char item[12 + proto::kSessionResultSize];
        qn::writeU32(item, 1);
        qn::writeU32(item + 4, qn::ITEM_BINARY);
        qn::writeU32(item + 8, proto::kSessionResultSize);
        qn::writeU32(item + 12, context_.grantedOptions);
        qn::writeU32(item + 16, context_.maxMessageSize);
        qn::writeU32(item + 20, context_.maxStatements);
        if (msgSetSize(&out, sizeof item) != 1) return false;
        msgPutDataItem(&out, 0, item, sizeof item);
        logDebug(tag() + "session opened, options " + std::to_string(context_.grantedOptions));
        return send();
    }

    bool request(std::int32_t type) {
        if (!handler_) return reply(type, proto::kReplyError);
        qn::MessageBuffer& out = buffers_.out;
        msgClean(&out);
        // Masking the high bit turns a request type into its reply type, e.g. 0x80000005 gives 5.
        msgSetType(&out, type & 0x7FFFFFFF);
        ++requests_;
        // Busy with the request type lets the listener's time-outs see a call in progress.
        state_.setPhase(ConnectionState::Busy, type & 0x7FFFFFFF);
        handler_->handle(context_, buffers_.in, out);
        state_.setPhase(ConnectionState::Idle);
        // Replies never carry a negative type, whatever the handler left there.
        msgSetType(&out, msgGetType(&out) & 0x7FFFFFFF);
        if (!send()) return false;
        // afterReply runs only when the reply was actually sent.
        handler_->afterReply(context_);
        return true;
    }

    // The handshake request's first item, which must be a 32-bit integer.
    bool readFirstLong(std::uint32_t& value) {
        qn::MessageBuffer& in = buffers_.in;
        // 16 bytes is the 12-byte item header plus a 4-byte value; the item is read from the start
        // of the body.
        if (msgGetSize(&in) < 16) return false;
        const unsigned char* item = in.data;
        if (qn::readU32(item + 4) != qn::ITEM_LONG || qn::readU32(item + 8) != 4) return false;
        value = qn::readU32(item + 12);
        return true;
    }

    // Closing with unread input would reset the connection, and a reset may destroy the
    // reply before the client reads it: end our side first, then read briefly what the
    // client still sends.
    void closeGently() {
        shutdown(setup_.fd, SHUT_WR);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        std::size_t drained = 0;
        unsigned char sink[4096];
        // Draining stops after 1 MiB, at the 200 ms deadline, on end of stream or on a receive
        // error.
        while (drained < (1u << 20)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{setup_.fd, POLLIN, 0};
            // The wait is recomputed each pass so all polls together stay within the deadline.
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            const ssize_t n = recv(setup_.fd, sink, sizeof sink, 0);
            if (n <= 0) break;
            drained += static_cast<std::size_t>(n);
        }
    }

    // A handshake refusal ends the conversation once it is sent.
    bool refuse(std::uint32_t code) {
        buildRefusal(buffers_.out, code, encrypting());
        send();
        return false;
    }

    bool reply(std::int32_t type, std::uint32_t extra) {
        qn::MessageBuffer& out = buffers_.out;
        msgClean(&out);
        // Type -1 would mask to 0x7FFFFFFF, so it is mapped to 0 instead.
        msgSetType(&out, type == -1 ? 0 : (type & 0x7FFFFFFF));
        msgSetExtraData(&out, extra);
        return send();
    }

    bool send() {
        qn::MessageBuffer& out = buffers_.out;
        // The size is taken before msgSend, so bytesOut_ counts the message as built.
        const std::uint64_t size = qn::kHeaderSize + msgGetSize(&out);  // before sealing
        const std::uint32_t status = msgSend(setup_.fd, &out);
        if (status != qn::MESSAGE_OK) {
            // Ending the session ourselves makes every later send fail; that is no news.
            if (!state_.ending()) logDebug(tag() + "send failed with status " + std::to_string(status));
            return false;
        }
        bytesOut_ += size;
        return true;
    }

    // One line per connection for the operator; probes and balancer checks (no
    // handshake, closed by the client) only at debug level.
    void logSummary() {
        const auto why = state_.reason();
        // Info level unless the client never completed a handshake and left on its own.
        const LogLevel level =
            handshakeDone_ || why != ConnectionState::ClientLeft ? LogLevel::Info : LogLevel::Debug;
        if (!logEnabled(level)) return;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", double(steadyMs() - started_) / 1000.0);
        logAt(level, tag() + "closed (" + reasonText(why) + ") after " + seconds +
                         " s; data source " +
                         (context_.dataSource.empty() ? std::string("-") : context_.dataSource) +
                         "; " + std::to_string(requests_) + " requests, " +
                         std::to_string(context_.statements) + " statements; " +
                         std::to_string(bytesIn_) + " bytes in, " + std::to_string(bytesOut_) +
                         " bytes out");
    }

    const ConnectionSetup& setup_;
    ConnectionState& state_;
    Buffers buffers_;
    std::int64_t started_;
    std::uint64_t requests_ = 0;
    std::uint64_t bytesIn_ = 0;
    std::uint64_t bytesOut_ = 0;
    ConnectionContext context_;
    std::unique_ptr<RequestHandler> handler_;
    bool handshakeDone_ = false;
};

}  // namespace

// A refusal is a handshake-type message whose extra data holds the code; when encrypting, a
// 12-byte null item is added.
void buildRefusal(qn::MessageBuffer& out, std::uint32_t code, bool encrypting) {
    msgClean(&out);
    msgSetType(&out, qn::kHandshakeType);
    msgSetExtraData(&out, code);
    if (encrypting) {
        // A body gets enciphered, so a client without the plug-in learns that it
        // cannot follow this server instead of reading a bare refusal code.
        unsigned char item[12] = {};
        qn::writeU32(item, 1);
        qn::writeU32(item + 4, qn::ITEM_NULL);
        if (msgSetSize(&out, sizeof item) == 1) msgPutDataItem(&out, 0, item, sizeof item);
    }
}

// The steady clock is not moved by wall-clock changes, so time-outs and durations stay consistent.
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ConnectionState::attach(RequestHandler* handler, ConnectionContext* context) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = handler;
    context_ = context;
}

void ConnectionState::detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = nullptr;
    context_ = nullptr;
}

// Holding the mutex through cancel makes detach wait for a running cancel before the handler can
// be destroyed.
void ConnectionState::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handler_) handler_->cancel(*context_);
}

const char* reasonText(ConnectionState::Reason why) {
    switch (why) {
        case ConnectionState::ClientLeft: return "client left";
        case ConnectionState::HandshakeTimeout: return "handshake time-out";
        case ConnectionState::IdleTimeout: return "idle time-out";
        case ConnectionState::Evicted: return "too many pending handshakes";
        case ConnectionState::Stopping: return "server stopping";
        case ConnectionState::ClientGoneWhileBusy: return "client gone during a call";
    }
    // Reached only for a value outside the enum.
    return "?";
}

void serveConnection(const ConnectionSetup& setup) {
    // An exception from construction or run unwinds the Conversation, so its destructor still
    // detaches, notifies and logs before the catch.
    try {
        Conversation conversation(setup);
        conversation.run();
    } catch (const std::exception& e) {
        // A handler's failure ends this client only, never the server.
        logError("client " + std::to_string(setup.id) + ": " + e.what());
    }
}

}  // namespace qn::server
