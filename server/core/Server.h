#pragma once
// Listener and connection threads of the server. One thread serves one client; the
// listener also watches the time-outs and notices clients that leave during a call.

#include "Connection.h"
#include "RequestHandler.h"
#include "ServerConfig.h"

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <climits>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/wire/MessageBuffer.h"

namespace qn::server {

class Encryption;

class Server {
public:
    // `factory` may be null: every request after the handshake then gets an error reply.
    Server(ServerConfig config, std::unique_ptr<RequestHandlerFactory> factory);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Loads the plug-in, binds and listens, writes the port file. False with `error`.
    bool start(std::string& error);
    std::uint16_t port() const { return port_; }

    // Accepts until stop(); then stops accepting, ends every session (cancelling calls in
    // progress) and waits up to the grace period for their threads. False when some were
    // still running at the end of it (or at a second stop()): they are logged, and the
    // caller should exit without waiting for them.
    bool run();

    // Safe from a signal handler and from any thread. A second call cuts the grace short.
    void stop();

    std::size_t activeConnections() const { return active_.load(); }

private:
    struct Connection {
        int fd = -1;
        std::uint64_t id = 0;
        std::string peer;
        ConnectionState state;
        std::thread thread;
        std::atomic<bool> finished{false};
        bool cancelQueued = false;  // listener only
    };
    // A refused client: our reply is sent, its remaining input is read until it closes.
    struct Lingering {
        int fd;
        std::int64_t deadline;
    };

    void acceptReady();
    void admit(int fd, const std::string& peer);
    void refuseAtOnce(int fd, const std::string& peer, const char* why);
    struct Occupancy {
        std::size_t occupied = 0;  // connections that count against MaxConnections
        std::size_t pending = 0;   // of those, before their handshake
        std::shared_ptr<Connection> oldest;     // the oldest pending one
        std::shared_ptr<Connection> evictable;  // the same, if it is past the grace
        std::int64_t nextEvictable = INT64_MAX;  // when the next pending one will be
    };
    Occupancy occupancy() const;
    int watch(std::vector<::pollfd>& fds, std::vector<std::shared_ptr<Connection>>& busy);
    void endSession(const std::shared_ptr<Connection>& c, ConnectionState::Reason why);
    void drainLingering(const std::vector<::pollfd>& fds, std::size_t first);
    void reapFinished(bool all);
    bool finishAll();
    void logExposure() const;
    void cancelLoop();
    void queueCancel(const std::shared_ptr<Connection>& c);

    ServerConfig config_;
    std::unique_ptr<RequestHandlerFactory> factory_;
    std::unique_ptr<Encryption> encryption_;
    qn::MessageBuffer refusal_{};
    bool refusalReady_ = false;
    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> force_{false};
    std::atomic<std::size_t> active_{0};
    std::uint64_t nextId_ = 1;
    std::mutex mutex_;
    std::list<std::shared_ptr<Connection>> connections_;
    std::vector<Lingering> lingering_;
    // Accept failures (descriptors exhausted): one log line per episode.
    std::int64_t acceptPausedUntil_ = 0;
    std::uint64_t acceptFailures_ = 0;
    std::int64_t acceptEpisodeStart_ = 0;
    std::uint64_t refusedQuietly_ = 0;
    std::int64_t refusalLogSecond_ = 0;
    int refusalsThisSecond_ = 0;
    // Cancels run on their own thread: a back end that blocks in SQLCancel must not
    // stop the listener.
    std::thread canceller_;
    std::mutex cancelMutex_;
    std::condition_variable cancelWake_;
    std::deque<std::shared_ptr<Connection>> cancelQueue_;
    bool cancelStop_ = false;
};

}  // namespace qn::server
