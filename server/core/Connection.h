#pragma once
// The conversation with one client: probe, handshake, then requests.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace qn {
struct MessageBuffer;
}

namespace qn::server {

class Encryption;
class RequestHandler;
class RequestHandlerFactory;
struct ConnectionContext;
struct ServerConfig;

std::int64_t steadyMs();

// What the listener knows of a connection while its thread serves it: where it stands
// (for the time-outs), and the handler to cancel when the client is gone.
class ConnectionState {
public:
    enum Phase : int { Handshake, Idle, Busy };
    enum Reason : int {
        ClientLeft,
        HandshakeTimeout,
        IdleTimeout,
        Evicted,
        Stopping,
        ClientGoneWhileBusy,
    };

    ConnectionState() : since_(steadyMs()) {}

    void setPhase(Phase p, std::int32_t request = 0) {
        request_.store(request);
        since_.store(steadyMs());
        phase_.store(p);
    }
    Phase phase() const { return static_cast<Phase>(phase_.load()); }
    std::int64_t since() const { return since_.load(); }
    std::int32_t request() const { return request_.load(); }

    // The first reason to end the connection wins; false when one was already given.
    bool end(Reason why) {
        int expected = -1;
        return reason_.compare_exchange_strong(expected, why);
    }
    bool ending() const { return reason_.load() >= 0; }
    Reason reason() const {
        const int r = reason_.load();
        return r < 0 ? ClientLeft : static_cast<Reason>(r);
    }

    // The connection's thread registers its handler while it has one.
    void attach(RequestHandler* handler, ConnectionContext* context);
    void detach();
    // From any thread: RequestHandler::cancel, if a handler is attached.
    void cancel();

private:
    std::atomic<int> phase_{Handshake};
    std::atomic<std::int64_t> since_;
    std::atomic<std::int32_t> request_{0};
    std::atomic<int> reason_{-1};
    std::mutex mutex_;
    RequestHandler* handler_ = nullptr;
    ConnectionContext* context_ = nullptr;
};

const char* reasonText(ConnectionState::Reason why);

struct ConnectionSetup {
    int fd = -1;
    std::uint64_t id = 0;
    std::string peer;
    const ServerConfig* config = nullptr;
    RequestHandlerFactory* factory = nullptr;  // null: requests get an error reply
    const Encryption* encryption = nullptr;
    ConnectionState* state = nullptr;          // shared with the listener
};

// A handshake refusal with the given code (a body when encrypting, so that it is sealed).
void buildRefusal(qn::MessageBuffer& out, std::uint32_t code, bool encrypting);

// Serves until the client goes away, the stream loses its framing or the socket is shut
// down. Never closes the socket (the listener does, after this returns).
void serveConnection(const ConnectionSetup& setup);

}  // namespace qn::server
