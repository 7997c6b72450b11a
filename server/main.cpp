// quillnet-server: serves Quill Net driver connections on a TCP port.

#include "core/Log.h"
#include "core/Server.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#ifdef QN_HAVE_EXEC
#include "core/RequestHandler.h"
#endif

int main(int argc, char** argv) {
    using namespace qn::server;
    ServerConfig config;
    std::string error;
    bool help = false;
    if (!parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), config, error, help)) {
        std::fprintf(stderr, "quillnet-server: %s\n%s", error.c_str(), usageText());
        return 2;
    }
    if (help) {
        std::fputs(usageText(), stdout);
        return 0;
    }

    setLogLevel(config.logLevel);

    // Signals go to one waiting thread only, so no connection's read is interrupted.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<RequestHandlerFactory> factory;
#ifdef QN_HAVE_EXEC
    factory = makeRequestHandlerFactory(config);
#endif
    if (!factory) logWarning("no request executor: requests get an error reply");
    Server server(config, std::move(factory));
    if (!server.start(error)) {
        logError(error);
        return 1;
    }
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        // The first signal starts the stop; a second one cuts the grace period short.
        while (!done.load()) {
            int sig = 0;
            if (sigwait(&signals, &sig) == 0 && !done.load()) server.stop();
        }
    });
    const bool finished = server.run();
    done.store(true);
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    if (!finished) {
        // Threads are stuck in back-end calls: leave without waiting for them (nor for
        // the destructors that would).
        std::fflush(stderr);
        _exit(3);
    }
    return 0;
}
