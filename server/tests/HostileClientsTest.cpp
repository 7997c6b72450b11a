// The server program against silent, slow and greedy peers, with short time-outs.
#include "ServerProcess.h"
#include "SessionClient.h"
#include "driver/session/Probe.h"
#include "driver/session/SessionSockets.h"
#include "driver/wire/MessageBuffer.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

namespace qn::server {
namespace {

using namespace std::chrono_literals;
using Client = test::SessionClient;

// A TCP connection that says nothing, or only the bytes it is given.
struct SilentSocket {
    int fd = -1;
    explicit SilentSocket(int port, std::size_t halfHeader = 0) {
        uint32_t status = 0;
        cltBeginSessionByPort("127.0.0.1", port, &fd, &status);
        const unsigned char bytes[20] = {0xBA, 0xDC, 0x0F, 0xFE, 0x51};
        if (fd >= 0 && halfHeader) ::send(fd, bytes, std::min<std::size_t>(halfHeader, 20), MSG_NOSIGNAL);
    }
    ~SilentSocket() {
        if (fd >= 0) ::close(fd);
    }
    // True when the server closed the connection within `limit` (whatever it sent first).
    bool closedWithin(std::chrono::milliseconds limit, std::vector<unsigned char>* sent = nullptr) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return false;
            unsigned char buf[256];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return true;
            if (sent) sent->insert(sent->end(), buf, buf + n);
        }
    }
};

std::vector<std::unique_ptr<SilentSocket>> openSilent(int port, int count) {
    std::vector<std::unique_ptr<SilentSocket>> out;
    for (int i = 0; i < count; ++i) out.push_back(std::make_unique<SilentSocket>(port, i % 3 == 1 ? 7 : 0));
    return out;
}

TEST(HostileClients, SilentSocketsNeitherLockOutRealClientsNorCostAThreadEach) {
    test::ServerProcess server("HandshakeTimeout = 1\nMaxPendingHandshakes = 4\nMaxConnections = 16\n");
    ASSERT_TRUE(server.started()) << server.log();
    const int before = server.threads();
    auto silent = openSilent(server.port(), 60);
    // Evicted connections end their threads as they notice; then only the pending remain.
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 100 && server.threads() > before + 4; ++i) std::this_thread::sleep_for(20ms);
    EXPECT_LE(server.threads(), before + 4) << "only MaxPendingHandshakes silent sockets hold a thread";
    // A real client gets through at once, silent sockets or not.
    const auto start = std::chrono::steady_clock::now();
    Client real;
    ASSERT_EQ(real.open(server.port()), 0) << server.log();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
    // Every silent socket is closed by the server: evicted, refused or timed out.
    for (const auto& s : silent) EXPECT_TRUE(s->closedWithin(3s));
    EXPECT_NE(real.roundTrip(23), 1000) << "the real session outlives the silent ones";
    EXPECT_TRUE(session::probe("127.0.0.1", server.port(), 5));
}

TEST(HostileClients, SilentAndHalfHeaderSocketsAreClosedAtTheHandshakeTimeOut) {
    test::ServerProcess server("HandshakeTimeout = 0.6\n");
    ASSERT_TRUE(server.started()) << server.log();
    const auto start = std::chrono::steady_clock::now();
    SilentSocket silent(server.port()), half(server.port(), 7);
    EXPECT_FALSE(silent.closedWithin(400ms)) << "not before the time-out";
    EXPECT_TRUE(silent.closedWithin(2s));
    EXPECT_TRUE(half.closedWithin(1s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 550ms);
    Client real;
    EXPECT_EQ(real.open(server.port()), 0);
    for (int i = 0; i < 50 && server.log().find("closed (handshake time-out)") == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_NE(server.log().find("closed (handshake time-out)"), std::string::npos) << server.log();
}

TEST(HostileClients, ClientsBeyondMaxConnectionsAreRefusedAtOnce) {
    test::ServerProcess server("MaxConnections = 2\n");
    ASSERT_TRUE(server.started()) << server.log();
    Client first, second;
    ASSERT_EQ(first.open(server.port()), 0);
    ASSERT_EQ(second.open(server.port()), 0);
    const int threads = server.threads();
    // Without a word from the client: the refusal ("no thread") comes at once.
    std::vector<std::unique_ptr<SilentSocket>> beyond;
    for (int i = 0; i < 50; ++i) beyond.push_back(std::make_unique<SilentSocket>(server.port()));
    std::vector<unsigned char> sent;
    EXPECT_TRUE(beyond.front()->closedWithin(1s, &sent));
    ASSERT_GE(sent.size(), qn::kHeaderSize);
    EXPECT_EQ(int32_t(readU32(sent.data() + 4)), qn::kHandshakeType);
    EXPECT_EQ(readU32(sent.data() + 12), 2u);
    for (const auto& s : beyond) EXPECT_TRUE(s->closedWithin(2s));
    EXPECT_EQ(server.threads(), threads) << "refused clients cost no thread";
    // A driver beyond the limit reads the refusal as message 41.
    Client third;
    EXPECT_EQ(third.open(server.port()), -1);
    EXPECT_EQ(third.failure.messageNumber, 41);
    EXPECT_NE(first.roundTrip(23), 1000);
}

TEST(HostileClients, IdleSessionsEndAfterTheIdleTimeOut) {
    test::ServerProcess server("IdleTimeout = 0.5\n");
    ASSERT_TRUE(server.started()) << server.log();
    Client idle, active;
    ASSERT_EQ(idle.open(server.port()), 0);
    ASSERT_EQ(active.open(server.port()), 0);
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(150ms);
        EXPECT_NE(active.roundTrip(23), 1000) << "a session in use is not idle";
    }
    EXPECT_EQ(idle.roundTrip(23), 1000);
    EXPECT_NE(server.log().find("closed (idle time-out)"), std::string::npos) << server.log();
}

TEST(HostileClients, RunningOutOfDescriptorsPausesAcceptingQuietly) {
#ifdef __SANITIZE_ADDRESS__
    // The undefined-behaviour checker opens a pipe to test memory when a thread starts;
    // with no descriptor left it reports a false error and aborts the server.
    GTEST_SKIP() << "not meaningful under the sanitizers";
#endif
    // Few descriptors and many clients: accept() fails with EMFILE while they wait.
    test::ServerProcess server("HandshakeTimeout = 30\nMaxPendingHandshakes = 1000\nMaxConnections = 1000\n", {},
                               {}, [] {
                                   rlimit limit{24, 24};
                                   setrlimit(RLIMIT_NOFILE, &limit);
                               });
    ASSERT_TRUE(server.started()) << server.log();
    std::vector<std::unique_ptr<SilentSocket>> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(std::make_unique<SilentSocket>(server.port()));
    std::this_thread::sleep_for(200ms);
    const long cpuBefore = server.cpuTicks();
    std::this_thread::sleep_for(1500ms);
    const long cpu = server.cpuTicks() - cpuBefore;
    EXPECT_LT(cpu, sysconf(_SC_CLK_TCK) / 4) << "the listener must not spin while descriptors are exhausted";
    const std::string log = server.log();
    EXPECT_LT(log.size(), 4000u) << log.substr(0, 2000);
    std::size_t failures = 0;
    for (std::size_t at = log.find("accept:"); at != std::string::npos; at = log.find("accept:", at + 1)) ++failures;
    EXPECT_EQ(failures, 1u) << "one line per episode\n" << log;
    crowd.clear();
    // Room again: the waiting clients and new ones are served.
    bool served = false;
    for (int i = 0; i < 50 && !served; ++i) {
        Client c;
        served = c.open(server.port()) == 0;
        if (!served) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(served) << server.log();
    EXPECT_NE(server.log().find("accepting again"), std::string::npos) << server.log();
}

}  // namespace
}  // namespace qn::server
