/*
 * Checks one Quill Net server from the command line: parseArguments fills Options (target,
 * time-out, option bits, encryption plug-in), and run then works in two timed steps. The probe
 * comes first and yields the peer address that answered. The handshake then opens a Channel to
 * that same address, applies the time-out and any plug-in, and reports the options and limits
 * granted. Each step appends one line to the report, and the returned Outcome tells which step
 * stopped it.
 */
#include "Ping.h"

#include "driver/session/Probe.h"
#include "driver/session/Session.h"
#include "driver/wire/Channel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qn::ping {
namespace {

// Elapsed time in fractional milliseconds on the steady clock, so wall-clock changes cannot skew
// the figures.
double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// snprintf writes into a fixed 64-byte buffer; longer output is truncated rather than overflowing.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Digits only and at most nine of them, so the value stays below 10^9 and strtoul cannot overflow.
// Signs, spaces and empty text fail. Leading zeros pass: "0080" checked against 1..65535 gives 80.
bool parseUnsigned(const std::string& text, unsigned long low, unsigned long high, unsigned long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) {
        return false;
    }
    out = std::strtoul(text.c_str(), nullptr, 10);
    return out >= low && out <= high;
}

const char* const kUsage =
    "usage: quillnet-ping [--timeout SECONDS] [--options BITS] [--encryption PLUGIN] HOST[:PORT]\n";

}  // namespace

bool parseTarget(const std::string& text, Target& out) {
    // The last colon splits host from port; without one, substr(0, npos) keeps the whole text as
    // the host.
    const auto colon = text.rfind(':');
    out.host = text.substr(0, colon);
    // A colon left in the host rejects IPv6 literals such as "::1", and ":5000" fails on its empty
    // host.
    if (out.host.empty() || out.host.find(':') != std::string::npos) return false;
    out.port = 4545;
    if (colon == std::string::npos) return true;
    unsigned long port = 0;
    // An empty port, as in "db:", fails in parseUnsigned.
    if (!parseUnsigned(text.substr(colon + 1), 1, 65535, port)) return false;
    out.port = static_cast<int>(port);
    return true;
}

int parseArguments(int argc, char** argv, Options& options, std::string& report) {
    bool haveTarget = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // These flags consume the next argument, so the count is checked first and argv[++i] never
        // reads past argc.
        const bool valued = a == "--timeout" || a == "--options" || a == "--encryption";
        if (valued && i + 1 >= argc) {
            report = a + " needs a value\n" + kUsage;
            return Usage;
        }
        unsigned long n = 0;
        if (a == "--timeout") {
            if (!parseUnsigned(argv[++i], 1, 3600, n)) {
                report = std::string("invalid time-out\n") + kUsage;
                return Usage;
            }
            options.timeoutSeconds = static_cast<std::uint32_t>(n);
        } else if (a == "--options") {
            if (!parseUnsigned(argv[++i], 0, 31, n)) {
                report = std::string("invalid option bits (0..31)\n") + kUsage;
                return Usage;
            }
            options.requestedOptions = static_cast<std::uint32_t>(n);
        } else if (a == "--encryption") {
            options.encryption = argv[++i];
        } else if (!haveTarget && !a.empty() && a[0] != '-' && parseTarget(a, options.target)) {
            haveTarget = true;
        } else {
            report = "unexpected argument: " + a + "\n" + kUsage;
            return Usage;
        }
    }
    if (!haveTarget) {
        report = kUsage;
        return Usage;
    }
    return Ok;
}

int run(const Options& options, std::string& report) {
    const Target& t = options.target;
    const std::string where = t.host + ":" + std::to_string(t.port);
    auto start = std::chrono::steady_clock::now();
    bool connected = false;
    std::string peer;
    // The connected flag tells a refused TCP connection apart from a socket that opened but got no
    // valid reply.
    if (!session::probe(t.host, t.port, options.timeoutSeconds, &connected, &peer)) {
        report += "probe " + where + ": " +
                  (connected ? "connected, but no Quill Net server answered" : "no connection") + "\n";
        return NoServer;
    }
    report += "probe " + where + " (" + peer + "): answered in " + format("%.2f ms", msSince(start)) + "\n";

    Channel channel;
    // The clock is restarted so the handshake time excludes the probe.
    start = std::chrono::steady_clock::now();
    // Connects to the peer address the probe reported, so the handshake reaches the same host that
    // answered.
    if (!session::connectToAddress(channel, peer, t.port)) {
        report += "handshake " + where + ": no connection\n";
        return NoServer;
    }
    channel.setReceiveTimeout(options.timeoutSeconds);
    // A plug-in that will not load is reported as a usage problem (exit 64), not as a server
    // failure.
    if (!options.encryption.empty() && !channel.loadEncryption(options.encryption)) {
        report += "cannot load encryption plug-in " + options.encryption + "\n";
        channel.detach();
        return Usage;
    }
    session::SessionState state;
    session::SessionFailure failure;
    const int rc = session::handshake(channel, options.requestedOptions, state, failure);
    const double took = msSince(start);
    channel.detach();
    if (rc != 0) {
        report += "handshake " + where + ": refused or failed (SQL state " + failure.sqlState +
                  ", message " + std::to_string(failure.messageNumber) + ", native " +
                  std::to_string(failure.nativeCode) + ")\n";
        return Refused;
    }
    const auto& r = state.result;
    // Bit n of grantedOptions names kNames[n]: grantedOptions 5 (bits 0 and 2) lists "describe
    // cache, function bitmap". Higher bits still show in the number but get no name.
    static const char* const kNames[] = {"describe cache", "GetData cache", "function bitmap",
                                         "info block", "dictionary cache"};
    std::string names;
    for (int bit = 0; bit < 5; ++bit) {
        if (r.grantedOptions & (1u << bit)) names += (names.empty() ? "" : ", ") + std::string(kNames[bit]);
    }
    // A maxStatements of 0 is printed as unlimited.
    report += "handshake " + where + ": granted in " + format("%.2f ms", took) + "; options " +
              std::to_string(r.grantedOptions) + " (" + (names.empty() ? "none" : names) + "), maximum message " +
              std::to_string(r.maxMessageSize) + " bytes, maximum statements " +
              (r.maxStatements ? std::to_string(r.maxStatements) : std::string("unlimited")) + "\n";
    return Ok;
}

}  // namespace qn::ping
