#pragma once
// quillnet-ping: the probe, then the handshake, against one server; for operators and
// balancer health checks.

#include <cstdint>
#include <string>

namespace qn::ping {

struct Target {
    std::string host;
    int port = 4545;
};

// "HOST" or "HOST:PORT" (port 1..65535). False for anything else.
bool parseTarget(const std::string& text, Target& out);

struct Options {
    Target target;
    std::uint32_t timeoutSeconds = 5;
    std::uint32_t requestedOptions = 0x1F;
    std::string encryption;  // plug-in path; empty = none
};

// Exit codes.
enum Outcome : int { Ok = 0, NoServer = 1, Refused = 2, Usage = 64 };

// Runs the probe and the handshake and writes one line per step to `report`.
int run(const Options& options, std::string& report);

// Parses the command line; Usage with a message in `report` when it is wrong.
int parseArguments(int argc, char** argv, Options& options, std::string& report);

}  // namespace qn::ping
