// The protocol core in-process, with request handlers of the test's own.

#include "SessionClient.h"
#include "core/Server.h"
#include "driver/session/Session.h"
#include "driver/wire/Channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qn::server {
namespace {

// Records what reaches it and answers with the request's first long + 1.
struct Journal {
    // Guards types, grantedSeen and peerSeen, which handler threads write and the test reads. The
    // counters are atomics and are read without it.
    std::mutex mutex;
    std::vector<std::int32_t> types;
    std::atomic<int> created{0};
    std::atomic<int> disconnected{0};
    std::uint32_t grantedSeen = 0;
    std::string peerSeen;
};

// Reads the request's first item as four 32-bit words and answers in the same layout: a leading 1,
// ITEM_LONG, length 4 and the value plus one. A request under 16 bytes is treated as value 0, so
// the reply carries 1.
class EchoHandler : public RequestHandler {
public:
    explicit EchoHandler(Journal& j) : journal_(j) {}
    void handle(ConnectionContext& context, const MessageBuffer& request,
                MessageBuffer& reply) override {
        // The msg accessors take a non-const pointer; nothing below writes to the request.
        auto& in = const_cast<MessageBuffer&>(request);
        {
            std::lock_guard<std::mutex> lock(journal_.mutex);
            journal_.types.push_back(msgGetType(&in));
            journal_.grantedSeen = context.grantedOptions;
            journal_.peerSeen = context.peerAddress;
        }
        std::uint32_t value = 0;
        // Offset 12 is the fourth word, the value, in the layout this handler also writes. 41
        // becomes 42, and -7, wrapping as unsigned, comes back as -6.
        if (msgGetSize(&in) >= 16) value = readU32(in.data + 12);
        unsigned char item[16];
        writeU32(item, 1);
        writeU32(item + 4, ITEM_LONG);
        writeU32(item + 8, 4);
        writeU32(item + 12, value + 1);
        msgSetSize(&reply, sizeof item);
        msgPutDataItem(&reply, 0, item, sizeof item);
        msgSetExtraData(&reply, 1);  // SQL_SUCCESS_WITH_INFO
        msgSetType(&reply, -5);      // the core must not send this negative type
    }
    void disconnected(ConnectionContext&) override { ++journal_.disconnected; }

private:
    Journal& journal_;
};

class EchoFactory : public RequestHandlerFactory {
public:
    EchoFactory(Journal& j, bool refuse) : journal_(j), refuse_(refuse) {}
    // Counts every call, refused ones included. Returning nullptr makes the core refuse the
    // session, which the client sees as message 41.
    std::unique_ptr<RequestHandler> create(ConnectionContext&) override {
        ++journal_.created;
        if (refuse_) return nullptr;
        return std::make_unique<EchoHandler>(journal_);
    }

private:
    Journal& journal_;
    bool refuse_;
};

// A server on a thread of this process.
struct RunningServer {
    Server server;
    std::thread thread;
    explicit RunningServer(std::unique_ptr<RequestHandlerFactory> factory, ServerConfig config = {})
        : server([&] {
              config.port = 0;
              return config;
          }(),
                 std::move(factory)) {
        std::string error;
        if (!server.start(error)) throw std::runtime_error(error);
        thread = std::thread([this] { server.run(); });
    }
    // stop() must come before join(), or run() would never return and join would block.
    ~RunningServer() {
        server.stop();
        thread.join();
    }
};

using Client = test::SessionClient;

TEST(CoreTest, RequestsReachTheHandlerAndItsRepliesTheClient) {
    Journal journal;
    ServerConfig config;
    // Only bits 0 and 1 can be granted, so the expected grant (0x10 | 0xD) & 0x3 works out to 0x1.
    config.grantableOptions = 0x3;
    RunningServer running(std::make_unique<EchoFactory>(journal, false), config);
    {
        Client client;
        ASSERT_EQ(client.open(running.server.port(), 0x10), 0);
        EXPECT_EQ(journal.created.load(), 1);
        for (const std::int32_t value : {0, 41, -7}) {
            ASSERT_TRUE(client.channel.beginRequest(requestType(50)));
            ASSERT_TRUE(client.channel.putLong(value));
            ASSERT_TRUE(client.channel.send());
            ASSERT_TRUE(client.channel.receive());
            // The reply code is the handler's extra value, 1.
            EXPECT_EQ(client.channel.replyCode(), 1);
            // The handler set type -5, yet the client must see a non-negative type.
            EXPECT_GE(client.channel.type(), 0);
            std::int32_t echoed = 0;
            ASSERT_TRUE(client.channel.getLong(&echoed));
            EXPECT_EQ(echoed, value + 1);
        }
        std::lock_guard<std::mutex> lock(journal.mutex);
        EXPECT_EQ(journal.types, std::vector<std::int32_t>(3, requestType(50)));
        EXPECT_EQ(journal.grantedSeen, (0x10u | 0xDu) & 0x3u);
        EXPECT_EQ(journal.peerSeen, "127.0.0.1");
    }
    // The client went away: its handler hears of it exactly once.
    for (int i = 0; i < 200 && journal.disconnected.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(journal.disconnected.load(), 1);
}

TEST(CoreTest, WithoutAHandlerEveryRequestGetsAnErrorReply) {
    // With a null factory, the core answers each function number with code -1 and an empty body.
    RunningServer running(nullptr);
    Client client;
    ASSERT_EQ(client.open(running.server.port()), 0);
    for (const std::uint32_t function : {3u, 9u, 13u, 124u}) {
        ASSERT_TRUE(client.channel.beginRequest(requestType(function)) && client.channel.send() &&
                    client.channel.receive());
        EXPECT_EQ(client.channel.replyCode(), -1) << function;
        EXPECT_EQ(client.channel.size(), 0u) << function;
    }
}

TEST(CoreTest, AFactoryThatCannotServeRefusesTheSession) {
    Journal journal;
    RunningServer running(std::make_unique<EchoFactory>(journal, true));
    Client client;
    // The handshake fails, yet create was still called once.
    EXPECT_EQ(client.open(running.server.port()), -1);
    EXPECT_EQ(client.failure.messageNumber, 41);
    EXPECT_EQ(journal.created.load(), 1);
}

TEST(CoreTest, StopEndsEveryConnectionAndTellsItsHandler) {
    Journal journal;
    auto running = std::make_unique<RunningServer>(std::make_unique<EchoFactory>(journal, false));
    Client a, b;
    ASSERT_EQ(a.open(running->server.port()), 0);
    ASSERT_EQ(b.open(running->server.port()), 0);
    EXPECT_EQ(running->server.activeConnections(), 2u);
    running.reset();  // stop() and wait
    // Both handlers have been told by the time the destructor's join returns, so no polling is
    // needed.
    EXPECT_EQ(journal.disconnected.load(), 2);
}

// A handler whose call blocks until it is cancelled, or for good when it ignores cancels
// (until the test releases it).
struct Blocker {
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    bool released = false;
    std::atomic<int> cancels{0};
    // Set before the handler locks the mutex, so startCall can see the call began without taking
    // the lock.
    std::atomic<bool> inCall{false};
    // When false, only release() wakes the handler, and cancel() merely records the attempt.
    bool honourCancel = true;
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        wake.notify_all();
    }
};

class BlockingHandler : public RequestHandler {
public:
    explicit BlockingHandler(Blocker& b) : b_(b) {}
    void handle(ConnectionContext&, const MessageBuffer&, MessageBuffer&) override {
        b_.inCall = true;
        std::unique_lock<std::mutex> lock(b_.mutex);
        // The predicate absorbs spurious wake-ups; a cancel ends the wait only when honourCancel
        // is set.
        b_.wake.wait(lock, [&] { return b_.released || (b_.honourCancel && b_.cancelled); });
    }
    void disconnected(ConnectionContext&) override {}
    void cancel(ConnectionContext&) override {
        // Counts every cancel, so the tests can check that exactly one arrives.
        ++b_.cancels;
        std::lock_guard<std::mutex> lock(b_.mutex);
        b_.cancelled = true;
        b_.wake.notify_all();
    }

private:
    Blocker& b_;
};

class BlockingFactory : public RequestHandlerFactory {
public:
    explicit BlockingFactory(Blocker& b) : b_(b) {}
    std::unique_ptr<RequestHandler> create(ConnectionContext&) override {
        return std::make_unique<BlockingHandler>(b_);
    }

private:
    Blocker& b_;
};

bool startCall(Client& client, Blocker& blocker) {
    // Sends request 11 with no items; the handler ignores the body and blocks.
    if (!client.channel.beginRequest(requestType(11)) || !client.channel.send()) return false;
    // Polls for up to 200 × 5 ms = 1 s for the server thread to enter handle().
    for (int i = 0; i < 200 && !blocker.inCall; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return blocker.inCall;
}

TEST(CoreTest, ACallWhoseClientLeftIsCancelled) {
    Blocker blocker;
    RunningServer running(std::make_unique<BlockingFactory>(blocker));
    {
        Client client;
        ASSERT_EQ(client.open(running.server.port()), 0);
        ASSERT_TRUE(startCall(client, blocker));
    }  // the client leaves during the call
    // The cancel follows the server noticing the closed socket; the test polls for up to 2 s.
    for (int i = 0; i < 200 && blocker.cancels.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(blocker.cancels.load(), 1);
    // Once the cancelled handler returns, the connection count must fall to zero.
    for (int i = 0; i < 200 && running.server.activeConnections() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(running.server.activeConnections(), 0u);
}

struct StoppableServer {
    Server server;
    // finished is set after run() returns, and result holds run()'s return value.
    std::atomic<bool> finished{false};
    std::atomic<bool> result{true};
    std::thread thread;
    StoppableServer(std::unique_ptr<RequestHandlerFactory> factory, std::uint32_t graceMs)
        : server(
              [&] {
                  ServerConfig c;
                  c.port = 0;
                  c.gracePeriodMs = graceMs;
                  return c;
              }(),
              std::move(factory)) {
        std::string error;
        if (!server.start(error)) throw std::runtime_error(error);
        thread = std::thread([this] {
            result = server.run();
            finished = true;
        });
    }
    // Joins without stopping: stopAndTime must already have called stop(), or the join waits on
    // run().
    ~StoppableServer() { thread.join(); }
    // Milliseconds until run() returned after the first stop(), or -1 after `limit`.
    long stopAndTime(long limitMs) {
        const auto start = std::chrono::steady_clock::now();
        server.stop();
        while (!finished) {
            const auto took = std::chrono::steady_clock::now() - start;
            // Gives up after limitMs and returns -1; run() may still be going, and the destructor
            // will wait for it.
            if (took > std::chrono::milliseconds(limitMs)) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count());
    }
};

TEST(CoreTest, StopCancelsCallsAndEndsWithinTheGracePeriod) {
    // With an 800 ms grace period, an honoured cancel stops well under 500 ms. An ignored cancel
    // holds run() until the grace period lapses (700 to 2000 ms), and run() returns false. A stop
    // issued before timing makes the timed stop the second one, which does not wait.
    struct Case {
        bool honourCancel;
        bool secondStop;
        bool expectFinished;
        long atLeastMs, atMostMs;
    } cases[] = {
        {true, false, true, 0, 500},    // cancelled at once: a clean stop
        {false, false, false, 700, 2000},  // ignores the cancel: the grace period ends it
        {false, true, false, 0, 500},   // a second stop does not wait
    };
    for (const Case& c : cases) {
        Blocker blocker;
        blocker.honourCancel = c.honourCancel;
        auto running = std::make_unique<StoppableServer>(std::make_unique<BlockingFactory>(blocker), 800);
        Client client;
        ASSERT_EQ(client.open(running->server.port()), 0);
        ASSERT_TRUE(startCall(client, blocker));
        // This is the first stop; the one inside stopAndTime is then the second.
        if (c.secondStop) running->server.stop();
        const long took = running->stopAndTime(3000);
        EXPECT_GE(took, c.atLeastMs) << c.honourCancel << c.secondStop;
        EXPECT_LE(took, c.atMostMs) << c.honourCancel << c.secondStop;
        // In the cases where a call was still stuck when the server gave up, run() returns false.
        EXPECT_EQ(running->result.load(), c.expectFinished);
        // After a forced stop the cancel may still be on its way.
        for (int i = 0; i < 200 && blocker.cancels.load() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Exactly one cancel arrives in every case, the forced stops included.
        EXPECT_EQ(blocker.cancels.load(), 1);
        blocker.release();  // lets the stuck thread go so the test can clean up
    }
}

}  // namespace
}  // namespace qn::server
