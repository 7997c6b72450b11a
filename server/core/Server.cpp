#include "Server.h"

#include "Connection.h"
#include "Encryption.h"
#include "Log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "driver/session/Protocol.h"

namespace qn::server {
namespace {

bool resolveListenAddress(const std::string& name, in_addr& out) {
    if (inet_pton(AF_INET, name.c_str(), &out) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string secondsText(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(ms) / 1000.0);
    return text;
}

constexpr int kWatchIntervalMs = 250;      // longest the listener sleeps: busy clients leaving
constexpr int kAcceptPauseMs = 100;        // after an accept failure
constexpr std::int64_t kLingerMs = 500;    // a refused client's last input is read this long
constexpr std::size_t kMaxLingering = 64;  // beyond this refused sockets close at once
constexpr int kRefusalLinesPerSecond = 10;
constexpr std::int64_t kPendingGraceMs = 100;  // before a silent socket may be evicted

}  // namespace

Server::Server(ServerConfig config, std::unique_ptr<RequestHandlerFactory> factory)
    : config_(std::move(config)), factory_(std::move(factory)) {}

Server::~Server() {
    stop();
    reapFinished(true);
    for (const auto& l : lingering_) close(l.fd);
    if (canceller_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(cancelMutex_);
            cancelStop_ = true;
        }
        cancelWake_.notify_all();
        canceller_.join();
    }
    if (refusalReady_) msgDestroy(&refusal_);
    if (listenFd_ >= 0) close(listenFd_);
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

bool Server::start(std::string& error) {
    encryption_ = std::make_unique<Encryption>();
    if (!config_.encryption.empty() &&
        !encryption_->load(config_.encryption, config_.pluginDir, error)) {
        return false;
    }
    if (msgInitialize(&refusal_) != 1) {
        error = "out of memory";
        return false;
    }
    refusalReady_ = true;
    encryption_->attach(refusal_);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = errnoText("pipe");
        return false;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];

    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(config_.port);
    if (!resolveListenAddress(config_.listenAddress, addr.sin_addr)) {
        error = "cannot resolve listen address " + config_.listenAddress;
        return false;
    }
    // Non-blocking, so that accepting a batch ends when the queue is empty.
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) {
        error = errnoText("socket");
        return false;
    }
    const int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = errnoText(("bind " + config_.listenAddress + ":" + std::to_string(config_.port)).c_str());
        return false;
    }
    if (listen(listenFd_, 128) != 0) {
        error = errnoText("listen");
        return false;
    }
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &len);
    port_ = ntohs(bound.sin_port);

    if (!config_.portFile.empty()) {
        // Written to a temporary name and renamed, so a reader never sees half a number.
        const std::string tmp = config_.portFile + ".tmp";
        {
            std::ofstream out(tmp, std::ios::trunc);
            out << port_ << "\n";
            if (!out) {
                error = "cannot write port file " + tmp;
                return false;
            }
        }
        if (std::rename(tmp.c_str(), config_.portFile.c_str()) != 0) {
            error = errnoText("rename port file");
            return false;
        }
    }
    logLine("listening on " + config_.listenAddress + ":" + std::to_string(port_) +
            (encryption_->active() ? " with encryption " + config_.encryption : std::string()));
    logExposure();
    return true;
}

void Server::logExposure() const {
    std::string names;
    for (const auto& name : config_.exposedNames()) names += (names.empty() ? "" : ", ") + name;
    if (names.empty()) {
        logLine("no data source is exposed (Expose in the configuration): every connect is refused");
    } else {
        logLine("exposed data sources: " + names);
    }
    for (const auto& d : config_.dataSources) {
        if (!d.exposed) logLine("data source " + d.name + " has settings but is not in Expose");
    }
}

void Server::stop() {
    if (stopping_.exchange(true)) force_.store(true);
    if (wakeWrite_ >= 0) {
        const char c = 1;
        // Only async-signal-safe calls here; a full pipe already wakes the loop.
        [[maybe_unused]] const ssize_t n = write(wakeWrite_, &c, 1);
    }
}

bool Server::run() {
    canceller_ = std::thread([this] { cancelLoop(); });
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<Connection>> busy;
    while (!stopping_.load()) {
        const int timeout = watch(fds, busy);
        const int n = poll(fds.data(), fds.size(), timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            logError(errnoText("poll"));
            break;
        }
        if (fds[0].revents) break;
        if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) acceptReady();
        drainLingering(fds, 2);
        const std::size_t firstBusy = fds.size() - busy.size();
        for (std::size_t i = 0; i < busy.size(); ++i) {
            if (fds[firstBusy + i].revents & (POLLRDHUP | POLLHUP | POLLERR)) {
                endSession(busy[i], ConnectionState::ClientGoneWhileBusy);
            }
        }
        busy.clear();
        reapFinished(false);
    }
    return finishAll();
}

// Builds the poll set (wake pipe, listening socket, lingering refusals, connections in a
// call) and ends the sessions whose time ran out. Returns the poll time-out.
int Server::watch(std::vector<pollfd>& fds, std::vector<std::shared_ptr<Connection>>& busy) {
    fds.clear();
    busy.clear();
    const std::int64_t now = steadyMs();
    std::int64_t wait = kWatchIntervalMs;
    fds.push_back({wakeRead_, POLLIN, 0});
    const bool paused = now < acceptPausedUntil_;
    // A negative descriptor is skipped by poll().
    fds.push_back({paused ? -1 : listenFd_, POLLIN, 0});
    if (paused) wait = std::min(wait, acceptPausedUntil_ - now);
    for (const auto& l : lingering_) {
        fds.push_back({l.fd, POLLIN, 0});
        wait = std::min(wait, l.deadline - now);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& c : connections_) {
        if (c->finished.load() || c->state.ending()) continue;
        const std::int64_t age = now - c->state.since();
        switch (c->state.phase()) {
            case ConnectionState::Handshake:
                if (age >= config_.handshakeTimeoutMs) {
                    endSession(c, ConnectionState::HandshakeTimeout);
                } else {
                    wait = std::min(wait, config_.handshakeTimeoutMs - age);
                }
                break;
            case ConnectionState::Idle:
                if (config_.idleTimeoutMs == 0) break;
                if (age >= config_.idleTimeoutMs) {
                    endSession(c, ConnectionState::IdleTimeout);
                } else {
                    wait = std::min(wait, config_.idleTimeoutMs - age);
                }
                break;
            case ConnectionState::Busy:
                // Only the end of the stream: input a client sends early is not ours to read.
                fds.push_back({c->fd, POLLRDHUP, 0});
                busy.push_back(c);
                break;
        }
    }
    // Silent sockets beyond MaxPendingHandshakes lose their thread once past the grace.
    for (Occupancy o = occupancy(); o.pending > config_.maxPendingHandshakes; o = occupancy()) {
        if (!o.evictable) {
            wait = std::min(wait, o.nextEvictable - now);
            break;
        }
        endSession(o.evictable, ConnectionState::Evicted);
    }
    return static_cast<int>(std::max<std::int64_t>(wait, 1));
}

// Ends a session from the listener's side: the socket is shut down (which ends a waiting
// read) and a call in progress is cancelled.
void Server::endSession(const std::shared_ptr<Connection>& c, ConnectionState::Reason why) {
    if (!c->state.end(why)) return;
    if (why != ConnectionState::Stopping) {
        logDebug("client " + std::to_string(c->id) + " (" + c->peer + "): " + reasonText(why));
    }
    shutdown(c->fd, SHUT_RDWR);
    if (c->state.phase() == ConnectionState::Busy) queueCancel(c);
}

void Server::queueCancel(const std::shared_ptr<Connection>& c) {
    c->cancelQueued = true;
    {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        cancelQueue_.push_back(c);
    }
    cancelWake_.notify_one();
}

void Server::cancelLoop() {
    for (;;) {
        std::shared_ptr<Connection> c;
        {
            std::unique_lock<std::mutex> lock(cancelMutex_);
            cancelWake_.wait(lock, [this] { return cancelStop_ || !cancelQueue_.empty(); });
            if (cancelQueue_.empty()) return;
            c = std::move(cancelQueue_.front());
            cancelQueue_.pop_front();
        }
        logLine("client " + std::to_string(c->id) + " (" + c->peer + "): cancelling request " +
                std::to_string(c->state.request()) + " (" + reasonText(c->state.reason()) + ")");
        c->state.cancel();
    }
}

void Server::acceptReady() {
    for (int batch = 0; batch < 64; ++batch) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            if (e == EAGAIN || e == EWOULDBLOCK) return;
            if (e == EINTR || e == ECONNABORTED || e == EPROTO) continue;
            // Out of descriptors or memory: the client stays queued and the listening
            // socket readable, so retrying at once would spin. Pause, and say so once.
            const std::int64_t now = steadyMs();
            if (acceptFailures_++ == 0) {
                acceptEpisodeStart_ = now;
                logError(std::string("accept: ") + std::strerror(e) + "; pausing accepts, " +
                         "retrying every " + std::to_string(kAcceptPauseMs) +
                         " ms (not logged again until it succeeds)");
            }
            acceptPausedUntil_ = now + kAcceptPauseMs;
            return;
        }
        if (acceptFailures_ > 0) {
            logLine("accepting again after " + std::to_string(acceptFailures_) +
                    " failed attempts in " + secondsText(steadyMs() - acceptEpisodeStart_) + " s");
            acceptFailures_ = 0;
        }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        admit(fd, text);
    }
}

void Server::admit(int fd, const std::string& peer) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Occupancy now = occupancy();
    // The limit comes before any per-client resource: no thread, no buffers. A socket
    // that has stayed silent past the grace gives up its place to the newcomer.
    if (now.occupied >= config_.maxConnections) {
        // Pending connections past their cap give way even when young.
        auto victim = now.evictable ? now.evictable
                      : now.pending >= config_.maxPendingHandshakes ? now.oldest
                                                                    : nullptr;
        if (!victim) {
            refuseAtOnce(fd, peer, "too many connections");
            return;
        }
        endSession(victim, ConnectionState::Evicted);
    } else if (now.pending >= config_.maxPendingHandshakes && now.evictable) {
        endSession(now.evictable, ConnectionState::Evicted);
    }

    auto conn = std::make_shared<Connection>();
    conn->fd = fd;
    conn->id = nextId_++;
    conn->peer = peer;
    Connection* raw = conn.get();
    ConnectionSetup setup;
    setup.fd = fd;
    setup.id = conn->id;
    setup.peer = peer;
    setup.config = &config_;
    setup.factory = factory_.get();
    setup.encryption = encryption_.get();
    setup.state = &conn->state;
    ++active_;
    try {
        conn->thread = std::thread([this, raw, setup] {
            serveConnection(setup);
            // The client sees the end now; the descriptor itself is closed when reaped.
            shutdown(setup.fd, SHUT_RDWR);
            --active_;
            raw->finished.store(true);
        });
    } catch (const std::system_error&) {
        --active_;
        refuseAtOnce(fd, peer, "cannot start a thread");
        return;
    }
    connections_.push_back(std::move(conn));
}

// Counts under mutex_. A connection ended before its handshake holds nothing but a thread
// leaving a read: counting it would let a burst of silent sockets lock real clients out.
Server::Occupancy Server::occupancy() const {
    Occupancy o;
    const std::int64_t now = steadyMs();
    // Young pending connections are spared: a burst of real clients arrives in one
    // accept batch, before any of them could send its handshake.
    const std::int64_t grace = std::min<std::int64_t>(kPendingGraceMs, config_.handshakeTimeoutMs / 2);
    for (const auto& c : connections_) {
        if (c->finished.load()) continue;
        const bool beforeHandshake = c->state.phase() == ConnectionState::Handshake;
        const bool ending = c->state.ending();
        if (ending && beforeHandshake) continue;
        ++o.occupied;
        if (!beforeHandshake || ending) continue;
        ++o.pending;
        if (!o.oldest || c->state.since() < o.oldest->state.since()) o.oldest = c;
        if (now - c->state.since() < grace) {
            o.nextEvictable = std::min(o.nextEvictable, c->state.since() + grace);
        } else if (!o.evictable || c->state.since() < o.evictable->state.since()) {
            o.evictable = c;
        }
    }
    return o;
}

// The "no thread" refusal without a thread: sent now, then the client's last input is
// read for a moment so that closing does not reset the connection before it reads it.
void Server::refuseAtOnce(int fd, const std::string& peer, const char* why) {
    const std::int64_t second = steadyMs() / 1000;
    if (second != refusalLogSecond_) {
        if (refusedQuietly_ > 0) {
            logWarning(std::to_string(refusedQuietly_) + " more clients refused without a log line");
        }
        refusalLogSecond_ = second;
        refusalsThisSecond_ = 0;
        refusedQuietly_ = 0;
    }
    if (++refusalsThisSecond_ <= kRefusalLinesPerSecond) {
        logWarning("client (" + peer + "): refused: " + why);
    } else {
        ++refusedQuietly_;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (refusalReady_) {
        buildRefusal(refusal_, qn::protocol::REFUSE_NO_THREAD, encryption_->active());
        msgSend(fd, &refusal_);
    }
    shutdown(fd, SHUT_WR);
    if (lingering_.size() >= kMaxLingering) {
        close(fd);
        return;
    }
    lingering_.push_back({fd, steadyMs() + kLingerMs});
}

void Server::drainLingering(const std::vector<pollfd>& fds, std::size_t first) {
    const std::int64_t now = steadyMs();
    for (std::size_t i = 0; i < lingering_.size(); ++i) {
        Lingering& l = lingering_[i];
        bool done = now >= l.deadline;
        if (!done && first + i < fds.size() && fds[first + i].fd == l.fd && fds[first + i].revents) {
            unsigned char sink[4096];
            const ssize_t n = recv(l.fd, sink, sizeof sink, 0);
            done = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
        }
        if (done) {
            close(l.fd);
            l.fd = -1;
        }
    }
    lingering_.erase(std::remove_if(lingering_.begin(), lingering_.end(),
                                    [](const Lingering& l) { return l.fd < 0; }),
                     lingering_.end());
}

bool Server::finishAll() {
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
    }
    for (const auto& l : lingering_) close(l.fd);
    lingering_.clear();
    reapFinished(false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        logLine("stopping: ending " + std::to_string(connections_.size()) +
                " sessions, grace period " + secondsText(config_.gracePeriodMs) + " s");
        for (const auto& c : connections_) endSession(c, ConnectionState::Stopping);
    }
    const std::int64_t deadline = steadyMs() + config_.gracePeriodMs;
    for (;;) {
        reapFinished(false);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (connections_.empty()) break;
            // A request that arrived just before its socket was shut down is cancelled too.
            for (const auto& c : connections_) {
                if (!c->cancelQueued && c->state.phase() == ConnectionState::Busy) queueCancel(c);
            }
            if (force_.load() || steadyMs() >= deadline) {
                std::string running;
                const std::int64_t now = steadyMs();
                for (const auto& c : connections_) {
                    if (c->finished.load()) continue;
                    running += "; client " + std::to_string(c->id) + " (" + c->peer + ") ";
                    running += c->state.phase() == ConnectionState::Busy
                                   ? "request " + std::to_string(c->state.request())
                                   : std::string("waiting");
                    running += " for " + secondsText(now - c->state.since()) + " s";
                }
                logError(std::string(force_.load() ? "second stop signal" : "grace period over") +
                         ", exiting with calls still running" + running);
                return false;
            }
        }
        pollfd p{wakeRead_, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char sink[64];
            while (read(wakeRead_, sink, sizeof sink) > 0) {
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        cancelStop_ = true;
    }
    cancelWake_.notify_all();
    canceller_.join();
    logLine("stopped");
    return true;
}

void Server::reapFinished(bool all) {
    std::list<std::shared_ptr<Connection>> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (all || (*it)->finished.load()) {
                done.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The socket is closed only after its thread ended, so shutdown() above never hits
    // a descriptor number that was already reused.
    for (auto& c : done) {
        if (c->thread.joinable()) c->thread.join();
        close(c->fd);
    }
}

}  // namespace qn::server
