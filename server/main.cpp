// quillnet-server: serves Quill Net driver connections on a TCP port.

#include "core/Log.h"
#include "core/Server.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "core/Encryption.h"
#ifdef QN_HAVE_EXEC
#include "ConfigCheck.h"
#include "core/RequestHandler.h"
#endif

namespace {

// --check-config: the file parsed; now what it names must exist. 0 when all is well.
int checkConfiguration(const qn::server::ServerConfig& config) {
    using namespace qn::server;
    std::string report = "configuration valid; listening on " + config.listenAddress + ":" +
                         std::to_string(config.port) + "\n";
    int result = 0;
    if (!config.encryption.empty()) {
        Encryption encryption;
        std::string error;
        if (encryption.load(config.encryption, config.pluginDir, error)) {
            report += "encryption plug-in " + config.encryption + " loads\n";
        } else {
            report += "encryption plug-in: " + error + "\n";
            result = 1;
        }
    }
#ifdef QN_HAVE_EXEC
    if (qn::exec::checkDataSources(config, report) != 0) result = 1;
#else
    for (const auto& name : config.exposedNames()) report += "data source " + name + ": exposed (not checked)\n";
#endif
    std::fputs(report.c_str(), result == 0 ? stdout : stderr);
    return result;
}

}  // namespace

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
    if (config.checkOnly) return checkConfiguration(config);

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
